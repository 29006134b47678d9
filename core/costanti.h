// The route's fixed measures and the places of the scenario records, named
// once for every stage: the loader, the pass, the writers and the decoders.
#pragma once

#include <cstdint>

#include "core/arrotonda.h"

// Length of one cell of the track model, in metres.
inline constexpr int32_t metri_cella = 50;
// Metres of track beyond the end of the route: the route length plus this
// margin is the last metre L of the alignment.
inline constexpr int32_t margine_metri = 7000;
// The longest route the loader accepts, in metres; beyond this metre a curve
// is also a runaway alignment.
inline constexpr int32_t lunghezza_massima = 1000000;

// A route position in cells, not rounded: metri / 50, in floating point.
inline double celle_di_metri(double metri) { return metri / double{metri_cella}; }
// Where a point feature at `metri` falls, not rounded: metri / 50 + 1. A
// signal, a board or the start, end or warning of a restriction takes the
// cell round(metri / 50 + 1), one beyond the cell that holds its metre.
inline double punto_in_celle(double metri) { return celle_di_metri(metri) + 1.0; }

// L from the route length.
inline int32_t ultimo_metro_di(int32_t lunghezza) { return lunghezza + margine_metri; }
// P from L: L / 50 rounded to the nearest cell, ties to even.
inline int32_t ultima_cella_di(int32_t ultimo_metro) { return arrotonda_32(celle_di_metri(ultimo_metro)); }

// Records of the scenario file that hold fixed things.
namespace record_voce {
inline constexpr int primo_cartello = 80;  // board texts go from here downward
inline constexpr int progressive = 81;     // 81, 82, 83: the kilometric references
inline constexpr int treno_linea = 84;     // braked mass, route length, coaches
inline constexpr int linea = 85;           // backgrounds, route name, marker, long code
inline constexpr int treno = 86;           // signal repetition, train number, sand, clock
}  // namespace record_voce
