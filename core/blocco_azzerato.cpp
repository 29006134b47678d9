#include "core/blocco_azzerato.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// Under AddressSanitizer every block comes from calloc, so that a read or a
// write past its end is caught.
#if defined(__SANITIZE_ADDRESS__)
#define BLOCCO_DA_CALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOCCO_DA_CALLOC 1
#endif
#endif
#if defined(__linux__) && !defined(BLOCCO_DA_CALLOC)
#define BLOCCO_MAPPATO 1
#endif

namespace {

#ifdef BLOCCO_MAPPATO
// Blocks from this size up are mapped; below it calloc serves them from the heap.
constexpr size_t soglia_mappa = size_t{1} << 20;
constexpr size_t pagina = 4096;
constexpr size_t pagina_grande = size_t{2} << 20;  // a huge page of x86-64 and arm64

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; an older kernel refuses it and the pages come at first write
#endif

size_t arrotonda_su(size_t n, size_t a) { return (n + a - 1) / a * a; }

// Makes the pages from `inizio` (page-aligned) to `fine` present, a huge page
// at a time: the system holds the process's map for the whole of one call, and
// another thread that grows the heap or starts a thread meanwhile would wait
// for all of it.
void popola(uintptr_t inizio, uintptr_t fine) {
  while (inizio < fine) {
    const uintptr_t passo = std::min(fine, (inizio / pagina_grande + 1) * pagina_grande);
    ::madvise(reinterpret_cast<void*>(inizio), passo - inizio, MADV_POPULATE_WRITE);
    inizio = passo;
  }
}

// `n` bytes, rounded up to whole pages, starting at a huge-page boundary so
// that the system can back the block with huge pages, all of them present
// when `presente`.
char* mappa(size_t n, bool presente) {
  const size_t lunghezza = arrotonda_su(n, pagina);
  const size_t con_margine = lunghezza + pagina_grande;
  void* p = ::mmap(nullptr, con_margine, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  char* inizio = static_cast<char*>(p);
  char* allineato = reinterpret_cast<char*>(arrotonda_su(reinterpret_cast<uintptr_t>(inizio), pagina_grande));
  if (allineato != inizio) ::munmap(inizio, static_cast<size_t>(allineato - inizio));
  char* fine = allineato + lunghezza;
  if (fine != inizio + con_margine) ::munmap(fine, static_cast<size_t>(inizio + con_margine - fine));
  ::madvise(allineato, lunghezza, MADV_HUGEPAGE);
  if (presente) popola(reinterpret_cast<uintptr_t>(allineato), reinterpret_cast<uintptr_t>(fine));
  return allineato;
}
#endif

}  // namespace

void rendi_presenti([[maybe_unused]] char* inizio, [[maybe_unused]] size_t byte) {
#ifdef BLOCCO_MAPPATO
  // From the page that holds `inizio`: the system takes whole pages.
  const auto primo = reinterpret_cast<uintptr_t>(inizio) / pagina * pagina;
  const auto fine = reinterpret_cast<uintptr_t>(inizio) + byte;
  popola(primo, fine);
#endif
}

blocco_azzerato::blocco_azzerato(size_t n, [[maybe_unused]] bool presente) : dimensione_(n) {
  if (n == 0) return;
#ifdef BLOCCO_MAPPATO
  if (n >= soglia_mappa) {
    dati_ = mappa(n, presente);
    mappato_ = dati_ != nullptr;
  }
#endif
  if (dati_ == nullptr) dati_ = static_cast<char*>(std::calloc(n, 1));
  if (dati_ == nullptr) throw std::bad_alloc();
}

blocco_azzerato::~blocco_azzerato() {
#ifdef BLOCCO_MAPPATO
  if (mappato_) {
    ::munmap(dati_, arrotonda_su(dimensione_, pagina));
    return;
  }
#endif
  std::free(dati_);
}

blocco_azzerato::blocco_azzerato(const blocco_azzerato& o) : blocco_azzerato(o.dimensione_) {
  if (dimensione_ > 0) std::memcpy(dati_, o.dati_, dimensione_);
}

blocco_azzerato& blocco_azzerato::operator=(const blocco_azzerato& o) {
  if (this != &o) *this = blocco_azzerato(o);
  return *this;
}

blocco_azzerato::blocco_azzerato(blocco_azzerato&& o) noexcept
    : dati_(std::exchange(o.dati_, nullptr)),
      dimensione_(std::exchange(o.dimensione_, 0)),
      mappato_(std::exchange(o.mappato_, false)) {}

blocco_azzerato& blocco_azzerato::operator=(blocco_azzerato&& o) noexcept {
  std::swap(dati_, o.dati_);
  std::swap(dimensione_, o.dimensione_);
  std::swap(mappato_, o.mappato_);
  return *this;
}

bool blocco_azzerato::operator==(const blocco_azzerato& o) const {
  return dimensione_ == o.dimensione_ && (dimensione_ == 0 || std::memcmp(dati_, o.dati_, dimensione_) == 0);
}
