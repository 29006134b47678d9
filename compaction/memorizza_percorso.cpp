#include "compaction/memorizza_percorso.h"

#include "compaction/codici_gara.h"
#include "compaction/controllo_coerenza.h"
#include "format/file_binari.h"
#include "compaction/memorizza_dati.h"
#include "documents/documenti.h"

void imposta_identita(stato_scenario& s) {
  s.nome_linea = nome_linea_scenario;
  s.numero_treno = numero_treno_scenario;
}

void scrivi_documenti(const stato_scenario& s) {
  dati_linea(s);
  dati_treno(s);
  dati_note(s);
  dati_rallentamenti(s);
  dati_scheda(s);
}

void memorizza_percorso(stato_scenario& s, int32_t j) {
  s.scrivi_tracciato = j;
  s.codice_errore = 0;
  s.voci.fill(voce{});
  memorizza_dati(s);
  controllo_coerenza(s);
  memorizza_codici(s);
  if (s.scrivi_tracciato != 0) scrivi_file_allineamento(s);
  scrivi_file_scenario(s);
  scrivi_file_celle(s);
}
