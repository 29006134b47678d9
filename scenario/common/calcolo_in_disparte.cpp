#include "scenario/common/calcolo_in_disparte.h"

#include <system_error>

#include "core/blocco_azzerato.h"

namespace {

// Metres of a batch: a few tenths of a millisecond of work for the thread.
constexpr int64_t metri_per_lotto = 1 << 16;

// Slots below this size are not worth a third thread.
constexpr size_t byte_minimi_in_disparte = size_t{4} << 20;

}  // namespace

calcolo_in_disparte::calcolo_in_disparte() : filo_([this] { lavora(); }) {}

calcolo_in_disparte::~calcolo_in_disparte() {
  attendi();
  if (filo_.joinable()) filo_.join();
  if (filo_pagine_.joinable()) filo_pagine_.join();
}

void calcolo_in_disparte::calcola(const tratto_tracciato& r) {
  lotto_.push_back(r);
  metri_lotto_ += r.metri;
  if (metri_lotto_ >= metri_per_lotto) consegna(false);
}

void calcolo_in_disparte::consegna(bool ultima) {
  {
    const std::lock_guard<std::mutex> l(guardia_);
    if (!lotto_.empty()) coda_.push_back(std::move(lotto_));
    chiuso_ = chiuso_ || ultima;
  }
  segnale_.notify_all();
  lotto_.clear();  // moved from, or empty
  metri_lotto_ = 0;
}

void calcolo_in_disparte::posti_nuovi(char* posti, size_t byte) {
  if (byte < byte_minimi_in_disparte || filo_pagine_.joinable()) return;
  const size_t colonna = byte / 2;
  try {
    filo_pagine_ = std::thread([posti, colonna] {
      rendi_presenti(posti + colonna / 2, colonna - colonna / 2);
      rendi_presenti(posti + colonna + colonna / 2, colonna - colonna / 2);
    });
  } catch (const std::system_error&) {
    // The second thread takes those pages too.
  }
}

// The next batch, when no other thread is computing one: each run reads the
// last two metres of the one before, which the lock hands over.
bool calcolo_in_disparte::prendi_e_calcola(std::unique_lock<std::mutex>& l) {
  if (coda_.empty() || in_calcolo_) return false;
  const std::vector<tratto_tracciato> lotto = std::move(coda_.front());
  coda_.pop_front();
  in_calcolo_ = true;
  l.unlock();
  for (const tratto_tracciato& r : lotto) calcola_tratto(r);
  l.lock();
  in_calcolo_ = false;
  segnale_.notify_all();
  return true;
}

void calcolo_in_disparte::attendi() {
  consegna(true);
  std::unique_lock<std::mutex> l(guardia_);
  for (;;) {
    if (prendi_e_calcola(l)) continue;
    if (coda_.empty() && !in_calcolo_) return;
    segnale_.wait(l);
  }
}

void calcolo_in_disparte::lavora() {
  std::unique_lock<std::mutex> l(guardia_);
  for (;;) {
    if (prendi_e_calcola(l)) continue;
    if (chiuso_ && coda_.empty()) return;
    segnale_.wait(l);
  }
}

std::unique_ptr<calcolo_in_disparte> avvia_calcolo_in_disparte() {
  try {
    return std::make_unique<calcolo_in_disparte>();
  } catch (const std::system_error&) {
    return nullptr;
  }
}
