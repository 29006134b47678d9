// Conversion of computed numbers to integers: to the nearest integer, ties to
// even, as every placement and profile step of the compaction rounds.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/guasti.h"

// Nearest integer, ties to even (the default IEEE rounding mode).
inline double arrotonda(double v) { return std::nearbyint(v); }

// Rounded into a 32-bit signed integer; a value outside the range (or not a
// number) is a run-time failure, which the loader turns into code 25.
inline int32_t arrotonda_32(double v) {
  const double r = arrotonda(v);
  if (!(r >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
        r <= static_cast<double>(std::numeric_limits<int32_t>::max())))
    throw guasto_dati("valore fuori dall'intervallo a 32 bit");
  return static_cast<int32_t>(r);
}

// Rounded into a 16-bit signed integer; outside the range is a run-time failure.
inline int16_t arrotonda_16(double v) {
  const double r = arrotonda(v);
  if (!(r >= -32768.0 && r <= 32767.0)) throw guasto_dati("valore fuori dall'intervallo a 16 bit");
  return static_cast<int16_t>(r);
}
