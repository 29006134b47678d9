// The field reader of the two text sources. It takes a whole source file held
// in memory and hands out its fields from the beginning to the end, forward
// only. Fields are separated by commas and line ends (CR LF); an integer field
// also ends at a blank. The reader knows nothing of records.
//
// Reading rules, for the characters the sources are written with and for the
// ones they never contain:
// - A blank is a space and only a space. A tab is an ordinary character: it is
//   kept in a text field and makes an integer field non-numeric.
// - A line end is the pair CR LF. A CR or an LF on its own is an ordinary
//   character; in an integer field it makes the field non-numeric.
// - A text field is every character after its leading blanks up to the next
//   comma, line end or the end of the file. Blanks at its end are kept, and a
//   double quote is an ordinary character (there is no quoting). A blank line
//   is one empty field.
// - An integer field is an optional "-" followed by decimal digits. An empty
//   field (a comma or line end after the blanks, or the end of the file) is 0.
//   A "+" sign, a fraction, any other character, a "-" without digits and a
//   number that does not fit the target (however many digits it has) are read
//   failures.
// - Reading a field when `fine_file` is already true is a read failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/guasti.h"

// A failure of the reader: a field read after the end of the file, an integer
// field that is not an integer, a value that does not fit its target. The
// loader turns every such failure into code 25; `campo` is always the byte
// offset of the field being read.
struct errore_lettura : guasto_dati {
  errore_lettura(const std::string& messaggio, size_t inizio) : guasto_dati(messaggio, inizio) {}
};

// Target of an integer field.
enum class larghezza { intero_32, intero_16, naturale_8 };

struct lettore_campi {
  explicit lettore_campi(std::string contenuto);

  // The next field as text: blanks before it passed over, then every character
  // up to the next comma or line end; the delimiter is consumed.
  std::string leggi_testo();

  // The next field as an integer for a target of width `l`: empty field is 0.
  // The blanks after it and a comma or line end behind them are consumed.
  int32_t leggi_intero(larghezza l = larghezza::intero_32);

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
