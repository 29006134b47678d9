#include "documents/scrivi_documento.h"

#include "core/codifica_testo.h"
#include "core/file_nuovo.h"
#include "core/guasti.h"
#include "core/nomi_file.h"

namespace {

// Appends the UTF-8 line `riga` to `out` in Windows-1252. The bytes that
// Windows-1252 leaves undefined have no place in a document.
void codifica_riga(std::string& out, std::string_view riga) {
  const testo_1252 t = converti_in_1252(riga, byte_non_definiti::rifiutati);
  switch (t.ostacolo) {
    case ostacolo_1252::nessuno: break;
    case ostacolo_1252::utf8_non_valido:
      throw guasto_esecuzione("testo UTF-8 non valido nella riga: " + std::string(riga));
    case ostacolo_1252::carattere_assente:
      throw guasto_esecuzione("carattere non rappresentabile in Windows-1252 nella riga: " + std::string(riga));
  }
  out += t.byte;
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
