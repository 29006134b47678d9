// Test support: a scenario state whose track model has cells 0 to P, all
// zero, as the line half leaves it for the placement steps.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"

inline stato_scenario percorso_prova(int32_t ultima_cella) {
  stato_scenario s;
  s.ultima_cella = ultima_cella;
  s.ultimo_metro = ultima_cella * 50;
  s.celle.assign(static_cast<size_t>(ultima_cella) + 1, cella{});
  return s;
}
