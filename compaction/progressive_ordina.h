// The order of the three kilometric references of the line description.
#pragma once

#include "core/stato_scenario.h"

// Reorders records 81 to 83 of `voci`, read from the "tre", "due" and "uno"
// lines, by start position, farthest first (strict comparisons; a tie for the
// greatest start clears all nine numbers). When the starts add up to 0 it
// orders by value instead: "uno", "due" or "tre" first, whichever is the first
// with a positive value in that order, or clears all nine. Then adds 100 to
// the value of each reference whose flag is 1. A value that cannot take the
// 100 throws `guasto_dati` (code 25). Touches only `numero_1` to `numero_3`.
void progressive_ordina(stato_scenario& s);
