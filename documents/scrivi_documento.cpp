#include "documents/scrivi_documento.h"

#include <array>
#include <cstdint>

#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"

namespace {

// Code points of bytes 80 to 9F of Windows-1252 (0 where the byte is unused).
constexpr std::array<char32_t, 32> da_80_a_9f = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char byte_windows_1252(char32_t c, std::string_view riga) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < da_80_a_9f.size(); ++i)
    if (da_80_a_9f[i] == c) return static_cast<char>(0x80 + i);
  throw guasto_esecuzione("carattere non rappresentabile in Windows-1252 nella riga: " + std::string(riga));
}

// Appends the UTF-8 line `riga` to `out` in Windows-1252.
void codifica_riga(std::string& out, std::string_view riga) {
  for (size_t i = 0; i < riga.size();) {
    const auto b = static_cast<unsigned char>(riga[i]);
    int seguito = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (seguito < 0 || i + static_cast<size_t>(seguito) >= riga.size())
      throw guasto_esecuzione("testo UTF-8 non valido nella riga: " + std::string(riga));
    char32_t c = seguito == 0 ? b : b & (0x3F >> seguito);
    for (int k = 1; k <= seguito; ++k) c = (c << 6) | (static_cast<unsigned char>(riga[i + k]) & 0x3F);
    out.push_back(byte_windows_1252(c, riga));
    i += static_cast<size_t>(seguito) + 1;
  }
}

}  // namespace

std::string testo_documento(tabella_righe righe) {
  std::string out;
  for (std::string_view riga : righe) {
    if (riga == fine_documento) return out;
    codifica_riga(out, riga);
    out += "\r\n";
  }
  throw guasto_esecuzione("tabella di righe senza \"riferimento fine del file\"");
}

void scrivi_documento(const stato_scenario& s, const std::string& nome, tabella_righe righe) {
  scrivi_file_nuovo(percorso_in_cartella(s, nome), testo_documento(righe));
}
