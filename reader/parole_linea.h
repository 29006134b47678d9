// The keyword tests of the line description, in one place: the loader and any
// tool that checks a line description for its author use exactly these. A
// keyword field is never compared for equality: each test asks whether the
// field contains given words. The general records are recognised with exact
// case, except the route length; the data records ignore case.
#pragma once

#include <string_view>

#include "reader/parole.h"

// The field that closes the general section: holds "[" and "]" and, leading
// blanks removed, does not begin with "-".
inline bool e_fine_generale(std::string_view riga) {
  const size_t primo = riga.find_first_not_of(' ');
  const bool trattino = primo != std::string_view::npos && riga[primo] == '-';
  return contiene_esatto(riga, "[") && contiene_esatto(riga, "]") && !trattino;
}

// General records.
inline bool e_lunghezza_percorso(std::string_view riga) {
  return contiene(riga, "percorso") && contiene(riga, "lunghezza");
}
inline bool e_progressiva_tre(std::string_view riga) {
  return contiene_esatto(riga, "tre") && contiene_esatto(riga, "progressiva");
}
inline bool e_progressiva_due(std::string_view riga) {
  return contiene_esatto(riga, "due") && contiene_esatto(riga, "progressiva");
}
inline bool e_progressiva_uno(std::string_view riga) {
  return contiene_esatto(riga, "uno") && contiene_esatto(riga, "progressiva");
}
inline bool e_sfondo_uno(std::string_view riga) {
  return contiene_esatto(riga, "sfondo") && contiene_esatto(riga, "uno");
}
inline bool e_sfondo_due(std::string_view riga) {
  return contiene_esatto(riga, "sfondo") && contiene_esatto(riga, "due");
}
inline bool e_sfondo_tre(std::string_view riga) {
  return contiene_esatto(riga, "sfondo") && contiene_esatto(riga, "tre");
}
inline bool e_ripetizione_segnali(std::string_view riga) {
  return contiene_esatto(riga, "segnali") && contiene_esatto(riga, "ripetizione");
}
// Number of codes named by a signal repetition keyword: 4, else 9, else 0
// (none named).
inline int numero_codici(std::string_view riga) {
  if (contiene_esatto(riga, "4")) return 4;
  if (contiene_esatto(riga, "9")) return 9;
  return 0;
}

// Data records.
inline bool e_pendenza(std::string_view riga) { return contiene(riga, "pendenza"); }
inline bool e_curva(std::string_view riga) { return contiene(riga, "curva"); }
inline bool e_montagna(std::string_view riga) { return contiene(riga, "montagna"); }
inline bool e_indicatori_v_max(std::string_view riga) { return contiene(riga, "indicatori_v"); }
inline bool e_cartello(std::string_view riga) { return contiene(riga, "cartello") && contiene(riga, "indicat"); }

// Class of a curve keyword: the first of the digits 1 to 6, tested in that
// order, that the field contains; 0 when it contains none.
inline int classe_curva(std::string_view riga) {
  for (char c = '1'; c <= '6'; ++c)
    if (riga.find(c) != std::string_view::npos) return c - '0';
  return 0;
}
// A curve keyword holding an "s" of either case turns left; any other right.
inline bool curva_sinistra(std::string_view riga) { return contiene(riga, "s"); }
