#include "compaction/profili_servizio.h"

#include "core/arrotonda.h"
#include "core/guasti.h"
#include "compaction/celle_valori.h"

namespace {

// Repeat: stop at a cursor beyond `ultima`; write; advance; until the cursor
// reaches `fino`. The repeat runs at least once.
void riempi(stato_scenario& s, profilo_servizio& p, uint8_t cella::*campo, uint8_t valore, int32_t fino,
            int32_t ultima) {
  do {
    if (p.indice > ultima || !in_celle(s, p.indice)) return;
    s.celle[static_cast<size_t>(p.indice)].*campo = valore;
    ++p.indice;
  } while (p.indice < fino);
}

// Whether a fill from the cursor would write any cell: the step of a speed is
// computed, and may fail, only then.
bool scrive(const stato_scenario& s, const profilo_servizio& p, int32_t ultima) {
  return p.indice <= ultima && in_celle(s, p.indice);
}

// The speed profile stops at the cell before P; the adhesion profile at P.
int32_t ultima_velocita(const stato_scenario& s) { return s.ultima_cella - 1; }

}  // namespace

uint8_t passo_velocita(int32_t velocita) {
  const double passo = arrotonda(velocita / 5.0);
  if (!(passo >= 0.0 && passo <= 255.0)) throw guasto_dati("passo di velocita fuori da 0..255");
  return static_cast<uint8_t>(passo);
}

void avanza_velocita(stato_scenario& s, profilo_servizio& p, int32_t n) {
  if (n <= 0 || !scrive(s, p, ultima_velocita(s))) return;
  riempi(s, p, &cella::limite_velocita, passo_velocita(p.corrente), n, ultima_velocita(s));
}

void avanza_aderenza(stato_scenario& s, profilo_servizio& p, int32_t n) {
  if (n <= 0) return;
  riempi(s, p, &cella::aderenza_cella, bassi_8(p.corrente), n, s.ultima_cella);
}

void completa_velocita(stato_scenario& s, profilo_servizio& p) {
  if (!scrive(s, p, s.ultima_cella)) return;
  riempi(s, p, &cella::limite_velocita, passo_velocita(p.corrente), s.ultima_cella - 2, s.ultima_cella);
}

void completa_aderenza(stato_scenario& s, profilo_servizio& p) {
  riempi(s, p, &cella::aderenza_cella, bassi_8(p.corrente), s.ultima_cella - 2, s.ultima_cella);
}
