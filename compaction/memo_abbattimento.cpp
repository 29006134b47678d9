#include "compaction/memo_abbattimento.h"

#include "core/codici_errore.h"
#include "core/registro_codici.h"
#include "core/arrotonda.h"
#include "core/costanti.h"
#include "compaction/celle_valori.h"

bool memo_abbattimento(stato_scenario& s, int32_t posizione, int32_t valore) {
  const int32_t q = arrotonda_32(celle_di_metri(posizione));
  // A marker before the start of the route (position below -25 m) has no cell.
  if (!in_celle(s, q)) {
    registra_codice(s, codice::fuori_percorso);
    return false;
  }
  cella& c = s.celle[static_cast<size_t>(q)];
  if (!libera(c)) {
    registra_codice(s, codice::abbattimento_occupato);
    return false;
  }
  if (valore > 0) {
    c.tipo_cella = tipo::abbattimento;
    c.valore_1 = bassi_16(valore);
  } else {
    c.tipo_cella = tipo::abbattimento_nullo;
  }
  return true;
}
