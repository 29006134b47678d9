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

calcolo_in_disparte::~calcolo_in_disparte() { attendi(); }

void calcolo_in_disparte::calcola(const tratto_tracciato& r) {
  lotto_.push_back(r);
  metri_lotto_ += r.metri;
  if (metri_lotto_ >= metri_per_lotto) consegna(false);
}

void calcolo_in_disparte::consegna(bool ultima) {
  {
    const std::lock_guard<std::mutex> l(guardia_);
    coda_.insert(coda_.end(), lotto_.begin(), lotto_.end());
    chiuso_ = chiuso_ || ultima;
  }
  segnale_.notify_one();
  lotto_.clear();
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

void calcolo_in_disparte::attendi() {
  if (filo_pagine_.joinable()) filo_pagine_.join();
  if (!filo_.joinable()) return;
  consegna(true);
  filo_.join();
}

void calcolo_in_disparte::lavora() {
  for (;;) {
    std::unique_lock<std::mutex> l(guardia_);
    segnale_.wait(l, [this] { return !coda_.empty() || chiuso_; });
    if (coda_.empty()) return;
    const tratto_tracciato r = coda_.front();
    coda_.pop_front();
    l.unlock();
    calcola_tratto(r);
  }
}

std::unique_ptr<calcolo_in_disparte> avvia_calcolo_in_disparte() {
  try {
    return std::make_unique<calcolo_in_disparte>();
  } catch (const std::system_error&) {
    return nullptr;
  }
}
