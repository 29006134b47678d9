// A block of bytes that starts all zero and is taken from the system at once.
//
// The alignment of the longest route is some twenty megabytes that the loader
// writes metre by metre; taken page by page as it is first written, it would
// cost one page fault every 4096 bytes. On Linux a large block is mapped in
// huge pages where the system gives them (one fault every two megabytes), and
// by default with every page already present; elsewhere, for small blocks
// and under AddressSanitizer (which then sees every byte past the end), it
// comes from calloc, which leaves the zeroing to the system too.
#pragma once

#include <cstddef>

// Makes the pages of the `byte` bytes from `inizio`, part of a block above,
// present now where the system can (Linux), so that writing them later costs
// no fault; elsewhere it does nothing. The bytes are left as they are.
void rendi_presenti(char* inizio, size_t byte);

struct blocco_azzerato {
  blocco_azzerato() = default;
  // `n` zero bytes; throws std::bad_alloc when the system has no room. With
  // `presente` false the pages of a mapped block come at their first write,
  // for a block that another thread fills.
  explicit blocco_azzerato(size_t n, bool presente = true);
  ~blocco_azzerato();
  blocco_azzerato(const blocco_azzerato& o);
  blocco_azzerato& operator=(const blocco_azzerato& o);
  blocco_azzerato(blocco_azzerato&& o) noexcept;
  blocco_azzerato& operator=(blocco_azzerato&& o) noexcept;

  char* data() { return dati_; }
  const char* data() const { return dati_; }
  size_t size() const { return dimensione_; }
  char& operator[](size_t i) { return dati_[i]; }
  const char& operator[](size_t i) const { return dati_[i]; }

  // Equal when they hold the same bytes.
  bool operator==(const blocco_azzerato& o) const;

 private:
  char* dati_ = nullptr;
  size_t dimensione_ = 0;
  bool mappato_ = false;  // mapped by the system, not from calloc
};
