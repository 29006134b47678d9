// The track consistency pass: adds abbattimento markers of value 180 around
// the speed restrictions. May record codes 11, 12 and 13 and goes on.
#pragma once

#include "core/stato_scenario.h"

// Runs once over cells 1 to P - 2 of `celle`: a marker before every signal in
// the 20 cells before a restriction warning; three before every restriction
// start; one every 8 cells inside a restriction slower than 110 km/h and one
// before the first signal within the end cell and the 12 cells after it. Writes
// only free cells (kind 12, `valore_1` 180) or lowers an existing marker to
// 180. Where no cell serves it sets `codice_errore` to 11, 12 or 13 and
// `posizione_errore` to the cell index × 50, and goes on. Leaves the walk's
// inner index in `indice_interno`. Reads and writes nothing outside cells 0
// to P. Absent cells throw `guasto_esecuzione`.
void controllo_coerenza(stato_scenario& s);
