// The speed-limit and adhesion profiles of the service description, written
// cell by cell as their records come: each record writes the value in force so
// far up to the cell before its own, and the last value is carried on to the
// end of the route by a completion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stato_scenario.h"

// One profile being written: the first cell not yet written and the value in
// force since the last record.
struct profilo_servizio {
  int32_t indice = 0;
  int32_t corrente = 0;
  size_t campo = 0;  // byte offset of the field that gave `corrente`, for diagnostics
};

// The speed step of `velocita` km/h: velocita / 5 rounded half to even.
// Throws `guasto_dati` (code 25) when it falls outside 0..255.
uint8_t passo_velocita(int32_t velocita);

// A speed-limit record whose cell is n: when n > 0, writes the step of
// `p.corrente` into `limite_velocita` from `p.indice` up to cell n - 1, at least
// the cell at the cursor, and never into cell P. Leaves `p.corrente` alone.
// Throws `guasto_dati` (code 25, before writing) for a step outside 0..255.
void avanza_velocita(stato_scenario& s, profilo_servizio& p, int32_t n);

// An adhesion record whose cell is n: as `avanza_velocita`, with the low 8 bits
// of `p.corrente` into `aderenza_cella`, never past cell P.
void avanza_aderenza(stato_scenario& s, profilo_servizio& p, int32_t n);

// End of the file: carries `p.corrente` from the cursor to cell P - 3, at least
// the cell at the cursor (never past cell P). Cells P - 2 to P keep what they hold.
void completa_velocita(stato_scenario& s, profilo_servizio& p);
void completa_aderenza(stato_scenario& s, profilo_servizio& p);
