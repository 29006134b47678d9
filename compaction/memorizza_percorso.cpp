#include "compaction/memorizza_percorso.h"

#include <optional>
#include <utility>

#include "compaction/codici_gara.h"
#include "compaction/controllo_coerenza.h"
#include "compaction/fonti.h"
#include "compaction/memorizza_dati.h"
#include "core/nomi_file.h"
#include "documents/documenti.h"
#include "format/file_binari.h"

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

meta_linea compila_linea(stato_scenario& s, fonte_sorgenti& f, int32_t j, calcolo_tracciato* calcolo) {
  s.scrivi_tracciato = j;
  s.codice_errore = 0;
  s.codici_registrati.clear();
  s.voci.fill(voce{});
  meta_linea m;
  m.v.calcolo = calcolo;
  m.servizio = memorizza_dati_linea(s, m.v, f);
  return m;
}

void compila_servizio(stato_scenario& s, const meta_linea& m, fonte_sorgenti& f) {
  if (m.servizio) memorizza_dati_servizio(s, m.v, f);
  controllo_coerenza(s);
  memorizza_codici(s);
}

stato_scenario stato_senza_tracciato(stato_scenario& linea) {
  // Moved out for the copy and back: the slots stay where they are, so a
  // computation still filling them is not disturbed.
  std::optional<tracciato_metri> tracciato = std::move(linea.tracciato);
  linea.tracciato.reset();
  stato_scenario s = linea;
  linea.tracciato = std::move(tracciato);
  return s;
}

stato_scenario stato_del_treno(const stato_scenario& senza_tracciato, const std::string& numero_treno) {
  stato_scenario s = senza_tracciato;
  s.numero_treno = numero_treno;
  s.voci[record_voce::treno].testo = numero_treno;
  return s;
}

void compila(stato_scenario& s, fonte_sorgenti& f, int32_t j, calcolo_tracciato* calcolo) {
  const meta_linea m = compila_linea(s, f, j, calcolo);
  compila_servizio(s, m, f);
}

void memorizza_percorso(stato_scenario& s, int32_t j) {
  fonte_cartella f(s);
  compila(s, f, j);
  scrivi_file_binari(s);
}
