#include "bench/contatore_memoria.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> in_uso{0};
std::atomic<size_t> picco{0};

void* prendi(size_t n) noexcept {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) return nullptr;
  const size_t blocco = malloc_usable_size(p);
  const size_t ora = in_uso.fetch_add(blocco, std::memory_order_relaxed) + blocco;
  size_t visto = picco.load(std::memory_order_relaxed);
  while (ora > visto && !picco.compare_exchange_weak(visto, ora, std::memory_order_relaxed)) {
  }
  return p;
}

void* prendi_o_lancia(size_t n) {
  void* p = prendi(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void rendi(void* p) noexcept {
  if (p == nullptr) return;
  in_uso.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

size_t memoria_in_uso() { return in_uso.load(std::memory_order_relaxed); }
size_t picco_memoria() { return picco.load(std::memory_order_relaxed); }
void azzera_picco() { picco.store(in_uso.load(std::memory_order_relaxed), std::memory_order_relaxed); }

// The replaceable forms without alignment; the aligned forms keep the
// library's own, which the build does not use.
void* operator new(size_t n) { return prendi_o_lancia(n); }
void* operator new[](size_t n) { return prendi_o_lancia(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return prendi(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return prendi(n); }
void operator delete(void* p) noexcept { rendi(p); }
void operator delete[](void* p) noexcept { rendi(p); }
void operator delete(void* p, size_t) noexcept { rendi(p); }
void operator delete[](void* p, size_t) noexcept { rendi(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { rendi(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { rendi(p); }
