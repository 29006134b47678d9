// The stations of the service description: their extent along the route and
// their marks in the track cells.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"

struct estremi_stazione {
  int32_t inizio = 0;  // m
  int32_t fine = 0;    // m
};

// Start and end of a station at `posizione` of length `lunghezza`, by kind:
// 5 and 6 run from p - g to p + 150, 7 and 8 from p - g to p + g, every other
// kind is centred on p and a non-zero `campo_6` takes its end 50 m farther.
// Throws `guasto_dati` (code 25) when a result falls outside the 32-bit range.
estremi_stazione calcola_estremi(uint8_t categoria, int32_t posizione, int32_t lunghezza, uint8_t campo_6);

// Marks station number `r` ending at `fine`: for kinds below 25 other than 5
// and 6, approach markers 81 to 84 in `avvicinamento` of cells
// round(fine / 50 - k - 1) above 1; for kinds below 25, kind 10 with `r` in
// cell round(fine / 50 - 1). The cells are written without looking at them.
// Returns false when it refuses the station, with the code recorded:
// - 15, nothing written, when the station cell would lie beyond cell P;
// - 24, markers already written, when fine / 50 - 1 is 1 or less.
bool segna_stazione(stato_scenario& s, int32_t r, uint8_t categoria, int32_t fine);
