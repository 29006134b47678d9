#include "compaction/memo_stazione.h"

#include "core/codici_errore.h"
#include "core/registro_codici.h"
#include "core/arrotonda.h"
#include "core/costanti.h"
#include "compaction/celle_valori.h"

namespace {

bool con_cella(uint8_t categoria) { return categoria < 25; }
bool con_marcatori(uint8_t categoria) { return con_cella(categoria) && categoria != 5 && categoria != 6; }

}  // namespace

estremi_stazione calcola_estremi(uint8_t categoria, int32_t posizione, int32_t lunghezza, uint8_t campo_6) {
  const double p = posizione;
  const double g = lunghezza;
  if (categoria == 5 || categoria == 6) return {arrotonda_32(p - g), arrotonda_32(p + 150.0)};
  if (categoria == 7 || categoria == 8) return {arrotonda_32(p - g), arrotonda_32(p + g)};
  const double e = campo_6 != 0 ? 50.0 : 0.0;
  return {arrotonda_32(p - g / 2.0), arrotonda_32(p + g / 2.0 + e)};
}

bool segna_stazione(stato_scenario& s, int32_t r, uint8_t categoria, int32_t fine) {
  if (!con_cella(categoria)) return true;
  const double t = celle_di_metri(fine) - 1.0;
  // A long station may reach beyond the last cell although its position
  // passed the range check: it is refused as lying outside the route, and
  // none of its cells is written.
  const int32_t q = arrotonda_32(t);
  if (t > 1.0 && (q > s.ultima_cella || !in_celle(s, q))) {
    registra_codice(s, codice::fuori_percorso);
    return false;
  }
  if (con_marcatori(categoria)) {
    for (int k = 1; k <= 4; ++k) {
      const double m = t - k;
      if (m > 1.0) s.celle[static_cast<size_t>(arrotonda_32(m))].avvicinamento = static_cast<uint8_t>(80 + k);
    }
  }
  if (t <= 1.0) {
    registra_codice(s, codice::stazione_iniziale);
    return false;
  }
  cella& c = s.celle[static_cast<size_t>(q)];
  c.tipo_cella = tipo::stazione;
  c.valore_1 = bassi_16(r);
  return true;
}
