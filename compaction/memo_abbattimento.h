// Placement of one abbattimento marker of the service description.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"

// Marks cell round(posizione / 50): kind 12 with `valore` (low 16 bits) in
// `valore_1` when `valore` is positive, otherwise kind 13 with `valore_1`
// untouched. Refuses, writing nothing: code 7 when the cell is not free, code
// 15 when it lies outside `celle`. Returns whether the marker was placed;
// leaves `posizione_errore` to the caller.
bool memo_abbattimento(stato_scenario& s, int32_t posizione, int32_t valore);
