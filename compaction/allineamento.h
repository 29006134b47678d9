// The alignment: the plan of the track, one point per metre, walked from the
// origin heading along +y and turned at each curve record. Each step computes
// metre i from the two metres before it, with the previous step vector taken
// afresh from the stored coordinates; the order of the double operations is
// fixed, since the alignment file carries their exact bits.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"

// Turn per metre, in radians, of a curve class 1 to 6; negative for a left
// curve.
double curvatura(int classe, bool sinistra);

// Metres 0 and 1 as the 16-bit integers (0, 0) and (0, 1).
void semina_tracciato(tracciato_metri& t);

// A curve at `posizione` of `lunghezza` metres: straight steps while the metre
// cursor is at most `posizione`, then steps turned by `k` while it is at most
// `posizione` + `lunghezza`. Returns false, having computed the metres so far,
// when the cursor passes 1 000 000 after a step or a step would compute a metre
// beyond L (a runaway alignment).
bool memo_curva(tracciato_metri& t, int32_t& cursore, double k, int32_t posizione, int32_t lunghezza);

// After the last record: straight steps while the cursor is at most L - 2.
// Metres L - 1 and L stay empty.
void completa_tracciato(tracciato_metri& t, int32_t& cursore);

// The two steps at metre i (2 <= i <= L).
void passo_dritto(tracciato_metri& t, int32_t i);
void passo_curvo(tracciato_metri& t, int32_t i, double k);
