#include "scenario/posto_testo.h"

#include <algorithm>

namespace {

// End of the line holding `inizio`: the LF, or the CR of a CR LF pair, or the
// end of the text.
size_t fine_riga(std::string_view t, size_t inizio) {
  size_t fine = std::min(t.find('\n', inizio), t.size());
  if (fine > inizio && fine < t.size() && t[fine - 1] == '\r') --fine;
  return fine;
}

// A number ends at a blank as the field reader reads it; a text at its comma.
size_t larghezza_campo(std::string_view riga, size_t da) {
  const bool numero = da < riga.size() && (riga[da] == '-' || (riga[da] >= '0' && riga[da] <= '9'));
  size_t fine = std::min(riga.find_first_of(numero ? ", " : ",", da), riga.size());
  while (fine > da && riga[fine - 1] == ' ') --fine;
  return std::max<size_t>(fine - da, 1);
}

}  // namespace

posto_testo trova_posto(std::string_view sorgente, size_t scarto) {
  scarto = std::min(scarto, sorgente.size());
  const std::string_view prima = sorgente.substr(0, scarto);
  const size_t inizio = prima.rfind('\n') == std::string_view::npos ? 0 : prima.rfind('\n') + 1;
  posto_testo p;
  p.riga = 1 + static_cast<size_t>(std::count(prima.begin(), prima.end(), '\n'));
  p.colonna = scarto - inizio + 1;
  p.testo_riga = std::string(sorgente.substr(inizio, fine_riga(sorgente, inizio) - inizio));
  p.larghezza = larghezza_campo(p.testo_riga, std::min(scarto - inizio, p.testo_riga.size()));
  return p;
}

size_t inizio_riga_seguente(std::string_view sorgente, size_t scarto) {
  const size_t lf = sorgente.find('\n', std::min(scarto, sorgente.size()));
  return lf == std::string_view::npos ? sorgente.size() : lf + 1;
}

namespace {

// Code points of bytes 80 to 9F of Windows-1252 (0 where the byte is unused).
constexpr char32_t da_80_a_9f[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void accoda_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string in_utf8(std::string_view windows_1252) {
  std::string out;
  for (const char b : windows_1252) {
    const auto u = static_cast<unsigned char>(b);
    char32_t c = u;
    if (u >= 0x80 && u <= 0x9F) c = da_80_a_9f[u - 0x80] != 0 ? da_80_a_9f[u - 0x80] : 0xFFFD;
    accoda_utf8(out, c);
  }
  return out;
}
