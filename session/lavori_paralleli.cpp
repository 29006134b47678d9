#include "session/lavori_paralleli.h"

#ifndef _WIN32
#include <pthread.h>
#endif

#include <algorithm>
#include <atomic>
#include <csignal>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

std::thread avvia_senza_segnali(std::function<void()> f) {
#ifndef _WIN32
  sigset_t segnali, prima;
  sigemptyset(&segnali);
  sigaddset(&segnali, SIGINT);
  sigaddset(&segnali, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &segnali, &prima);
#endif
  std::thread filo;
  try {
    filo = std::thread(std::move(f));
  } catch (const std::system_error&) {
  }
#ifndef _WIN32
  ::pthread_sigmask(SIG_SETMASK, &prima, nullptr);
#endif
  return filo;
}

void lavori_paralleli(size_t n, const std::function<void(size_t)>& lavoro) {
  std::atomic<size_t> prossimo{0};
  std::atomic<bool> fermati{false};
  std::mutex guardia;
  std::exception_ptr errore;
  const auto prendi = [&] {
    for (size_t i = prossimo++; i < n && !fermati; i = prossimo++) {
      try {
        lavoro(i);
      } catch (...) {
        const std::lock_guard<std::mutex> l(guardia);
        if (!errore) errore = std::current_exception();
        fermati = true;
      }
    }
  };
  const size_t processori = std::max(1u, std::thread::hardware_concurrency());
  const size_t aiuti = n == 0 ? 0 : std::min({processori, fili_massimi, n}) - 1;
  std::vector<std::thread> fili;
  try {
    fili.reserve(aiuti);
  } catch (const std::bad_alloc&) {
  }
  for (size_t i = 0; i < aiuti && fili.size() < fili.capacity(); ++i) {
    std::thread filo = avvia_senza_segnali(prendi);
    if (!filo.joinable()) break;
    fili.push_back(std::move(filo));
  }
  prendi();
  for (std::thread& filo : fili) filo.join();
  if (errore) std::rethrow_exception(errore);
}
