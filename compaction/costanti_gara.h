// Constants of the build that the simulator shares: the two fixed markers of
// the reserved places and the pad string of the scenario codes. Both programs
// must use these very values; they never change between runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

// Stored in `intero_1` of record 85 of the scenario file.
inline constexpr int16_t marcatore_voce = 0x5A17;
// Stored in `valore_1` of cell 1 of the track file.
inline constexpr int16_t marcatore_cella = 0x2C63;

// Appended to the lower-cased identity before the codes are summed.
inline constexpr std::string_view stringa_riempimento = "vqhmtzrkbwnlcxjdpyfsgoeuia";

// Non-zero, since a zero marker cannot be told from an empty place.
static_assert(marcatore_voce != 0 && marcatore_cella != 0);
static_assert(stringa_riempimento.size() == 26 &&
              std::ranges::all_of(stringa_riempimento, [](char c) { return c >= 'a' && c <= 'z'; }));
