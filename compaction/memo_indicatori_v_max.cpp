#include "compaction/memo_indicatori_v_max.h"

#include "core/codici_errore.h"
#include "core/registro_codici.h"
#include "core/arrotonda.h"
#include "core/costanti.h"

namespace {

// 20 times the speed of the first group plus the second group's speed / 5.
int16_t parola_velocita(int32_t sinistra, int32_t destra) { return arrotonda_16(destra / 5.0 + sinistra * 20.0); }

int64_t in_16_bit(int64_t v) {
  if (v < -32768 || v > 32767) throw guasto_dati("numero delle strisce oltre i 16 bit");
  return v;
}

// strisces x 10 + strisced, each operand and result a 16-bit integer.
int16_t parola_strisce(int32_t strisces, int32_t strisced) {
  return static_cast<int16_t>(in_16_bit(in_16_bit(in_16_bit(strisces) * 10) + in_16_bit(strisced)));
}

}  // namespace

int64_t cella_cartello(int32_t posizione) { return static_cast<int64_t>(arrotonda(punto_in_celle(posizione))); }

bool memo_indicatori_v_max(stato_scenario& s, int32_t posizione, int32_t vas, int32_t vbs, int32_t vcs,
                           int32_t strisces, int32_t vad, int32_t vbd, int32_t vcd, int32_t strisced) {
  const int64_t i = cella_cartello(posizione);
  if (i < 0) throw guasto_dati("cartello prima dell'inizio del percorso");
  cella& c = s.celle.at(static_cast<size_t>(i));
  if (!libera(c)) {
    registra_codice(s, codice::indicatore_occupato);
    return false;
  }
  c.tipo_cella = tipo::indicatore_v_max;
  c.valore_1 = parola_velocita(vas, vad);
  c.valore_2 = parola_velocita(vbs, vbd);
  c.valore_3 = parola_velocita(vcs, vcd);
  c.valore_4 = parola_strisce(strisces, strisced);
  return true;
}
