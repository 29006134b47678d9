// The field reader of the two text sources. It takes a whole source file held
// in memory and hands out its fields from the beginning to the end, forward
// only. Fields are separated by commas and line ends (CR LF); an integer field
// also ends at a blank. The reader knows nothing of records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A failure of the reader: a field read after the end of the file, an integer
// field that is not an integer, a value that does not fit its target. The
// loader turns every such failure into code 25.
struct errore_lettura : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Target of an integer field.
enum class larghezza { intero_32, intero_16, naturale_8 };

struct lettore_campi {
  explicit lettore_campi(std::string contenuto);

  // The next field as text: blanks before it passed over, then every character
  // up to the next comma or line end; the delimiter is consumed.
  std::string leggi_testo();

  // The next field as an integer for a target of width `l`: empty field is 0.
  int32_t leggi_intero(larghezza l);

  // n fields, one per width given, in order.
  std::vector<int32_t> leggi_interi(std::initializer_list<larghezza> larghezze);
  // n fields, all 32-bit signed.
  std::vector<int32_t> leggi_interi(int n);

  // True when every character of the file has been consumed.
  bool fine_file() const { return posizione >= testo.size(); }

  // Byte offset in the file of the first character of the last field read
  // (after the blanks before it): for diagnostics that point at the field.
  size_t inizio_ultimo_campo() const { return inizio_campo; }

  std::string testo;
  size_t posizione = 0;
  size_t inizio_campo = 0;
};
