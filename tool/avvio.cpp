// The windowed tool: shows "Attendere", builds the scenario into the folder
// of its executable and ends by itself.
#include <cstdio>

#include "tool/esito.h"
#include "tool/finestra.h"
#include "compaction/memorizza_percorso.h"
#include "core/file_nuovo.h"
#include "tool/piattaforma.h"

namespace {

stato_scenario stato;

void Form_Load() {
  pulisci_temporanei_ai_segnali();
  imposta_identita(stato);
  stato.cartella = cartella_eseguibile();

  const bool con_finestra = apri_schermo();
  if (con_finestra) mostra_finestra();

  const esito_costruzione esito = esegui_costruzione(stato);
  if (!esito.messaggio.empty()) {
    std::fprintf(stderr, "%s\n", esito.messaggio.c_str());
    if (con_finestra) mostra_messaggio(esito.messaggio);
  }
  if (con_finestra) chiudi_finestra();
  termina_processo(esito.stato);
}

}  // namespace

int main() { Form_Load(); }
