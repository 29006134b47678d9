// Tunnels: a stretch of cells gets a tunnel kind in `galleria` and, on
// request, a tunnel marker (kind 11) in every fourth cell.
#pragma once

#include <cstdint>

#include "core/stato_scenario.h"

// Most tunnels the tunnel lists hold (entries 1 to 80).
inline constexpr int32_t massimo_montagne = 80;

// The tunnel record (inizio, fine, tipo). A `tipo` above 10 means kind
// tipo - 10 with markers. Counts it in `numero_montagne` and stores its ends in
// `inizio_montagne` and `fine_montagne`; a tunnel starting at most 150 m after
// the previous one's end gets kind 3. Writes the low 8 bits of the kind into
// `galleria` of cells round(inizio / 50) to round(fine / 50 - 1) and, with
// markers, kind 11 into every fourth of them (counted from the first) whose
// kind is 0. The parts of the stretch before cell 0 or beyond cell P are not
// written. An 81st tunnel has no room in the lists: it throws
// `guasto_dati` (code 25) and changes nothing.
void memo_montagna(stato_scenario& s, int32_t inizio, int32_t fine, int32_t tipo);

// The cells a tunnel from `inizio` to `fine` covers before the bounds of the
// route: round(inizio / 50) to round(fine / 50 - 1), none when `ultima` is
// below `prima`.
struct celle_montagna {
  int64_t prima = 0;
  int64_t ultima = 0;
};
celle_montagna celle_di_montagna(int32_t inizio, int32_t fine);
