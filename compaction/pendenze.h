// The gradient profile: every cell of `celle` gets the gradient in force in
// it, in per mille plus 100, from the gradient records of the line description.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"
#include "compaction/caricamento.h"

// Gradients that `pendenza_cella` can hold: -100 to 155 per mille.
inline bool pendenza_ammessa(int32_t pendenza) { return pendenza >= -100 && pendenza <= 155; }

// A gradient record at `posizione`: writes the current gradient into the cells
// from the gradient cursor up to the one before round(posizione / 50), at
// least one cell when that is above 0, then makes `pendenza` (which must be
// `pendenza_ammessa`) the current gradient. Moves `v.cursore_pendenza`; never
// writes or moves it past cell P, so records out of order stop at the last
// cell.
void memo_pendenza(stato_scenario& s, variabili_caricamento& v, int32_t posizione, int32_t pendenza);

// After the last record: the current gradient from the cursor up to cell
// P - 3, at least one cell. Cells P - 2 to P keep what they hold.
void completa_pendenze(stato_scenario& s, variabili_caricamento& v);
