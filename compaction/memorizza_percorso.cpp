#include "compaction/memorizza_percorso.h"

#include <exception>
#include <new>
#include <utility>

#include "compaction/codici_gara.h"
#include "compaction/controllo_coerenza.h"
#include "compaction/fonti.h"
#include "compaction/memorizza_dati.h"
#include "core/guasti.h"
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

void compila(stato_scenario& s, fonte_sorgenti& f, int32_t j, calcolo_tracciato* calcolo) {
  s.scrivi_tracciato = j;
  s.codice_errore = 0;
  s.codici_registrati.clear();
  s.voci.fill(voce{});
  memorizza_dati(s, f, calcolo);
  controllo_coerenza(s);
  memorizza_codici(s);
}

void memorizza_percorso(stato_scenario& s, int32_t j) {
  fonte_cartella f(s);
  compila(s, f, j);
  scrivi_file_binari(s);
}

compilazione compila_in_memoria(std::string linea, std::string servizio, bool con_tracciato,
                                const std::string& nome_linea, const std::string& numero_treno,
                                calcolo_tracciato* calcolo) {
  compilazione x;
  x.s.nome_linea = nome_linea;
  x.s.numero_treno = numero_treno;
  fonte_memoria f(std::move(linea), std::move(servizio));
  try {
    compila(x.s, f, con_tracciato ? 1 : 0, calcolo);
  } catch (const errore_fatale& e) {
    x.fatale = e.numero;
  } catch (const std::bad_alloc&) {
    x.guasto = "memoria esaurita";
  } catch (const std::exception& e) {
    x.guasto = e.what();
  }
  return x;
}
