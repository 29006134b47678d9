// Maximum-speed indicator boards: one cell holds three packed speeds and the
// packed stripe numbers of the board.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"

// Cell of a board at `posizione`: round(posizione / 50 + 1). May lie outside
// the cells for a position outside the route.
int64_t cella_cartello(int32_t posizione);

// The board record. If the board's cell is not free, records code 21, changes
// nothing else and returns false. Otherwise the cell gets kind 6, `valore_1`
// to `valore_3` = round(vXd / 5 + vXs x 20) for the three speeds, and
// `valore_4` = strisces x 10 + strisced, written in this order. A word that
// does not fit 16 bits throws `guasto_dati` (code 25), leaving the words
// before it written; so does a cell before cell 0, writing nothing.
bool memo_indicatori_v_max(stato_scenario& s, int32_t posizione, int32_t vas, int32_t vbs, int32_t vcs,
                           int32_t strisces, int32_t vad, int32_t vbd, int32_t vcd, int32_t strisced);
