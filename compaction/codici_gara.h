// The code step: checks the reserved places, stores the two fixed markers and
// the two scenario codes derived from the route name and the train number.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"

// The step, after the consistency pass. If `intero_1` of record 85 or
// `valore_1` of cell 1 is not 0, calls `errore("1250")` and stores nothing;
// else stores the fixed markers there. Then, if `numero_4` of record 85 or
// `valore_2` of cell 1 is not 0, calls `errore("1251")`; else stores
// `codice_gara_st` and `codice_gara_og` there. Leaves the work string in
// `riga`. Cells absent or without a cell 1 throw `guasto_esecuzione`.
void memorizza_codici(stato_scenario& s);

// The work string: `testo` of record 86 (train number) then of record 85
// (route name) with A to Z lowered, then the pad string. Only its first 25
// characters count. Both codes store it in `riga`.
//
// The long code: the sum over p = 1 to 25 of p × the Windows-1252 code of
// the p-th character.
int32_t codice_gara_st(stato_scenario& s);
// The short code: the sum of the Windows-1252 codes of the first 25 characters.
int16_t codice_gara_og(stato_scenario& s);
