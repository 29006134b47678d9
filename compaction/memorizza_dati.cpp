#include "compaction/memorizza_dati.h"

#include "compaction/fonti.h"
#include "compaction/memorizza_linea.h"
#include "core/codici_errore.h"
#include "core/guasti.h"
#include "core/registro_codici.h"

// The one handler of the failures of the load: code 25 at the field the half
// in hand gave, `posizione_errore` unchanged.
void memorizza_dati(stato_scenario& s, fonte_sorgenti& f, calcolo_tracciato* calcolo) {
  int32_t sorgente = sorgente_linea;
  try {
    variabili_caricamento v;
    v.calcolo = calcolo;
    if (!memorizza_linea(s, v, f)) return;
    sorgente = sorgente_servizio;
    memorizza_servizio(s, v, f);
  } catch (const guasto_dati& g) {
    f.dopo_guasto();
    registra_codice(s, codice::guasto_caricamento);
    localizza_codice(s, sorgente, g.campo.value_or(0));
  }
}

void memorizza_dati(stato_scenario& s) {
  fonte_cartella f(s);
  memorizza_dati(s, f);
}
