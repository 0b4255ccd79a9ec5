// A data file's 16-bit integer fields (multipliers, counts, coefficients) from the numbers
// read out of them: the nearest integer, halves to even; outside -32768..32767 a field
// overflows. Internal to the core.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "helixor/core/errors.h"

namespace tide::detail {

inline int16_t toInt16(double v) {
  double r = std::nearbyint(v);  // default rounding mode: halves to even
  if (!(r >= -32768.0 && r <= 32767.0))
    throw ArithmeticOverflow("a data file field does not fit a 16-bit integer");
  return static_cast<int16_t>(r);
}

// The same for the field `field` of line `line` of `file`, which the overflow names.
inline int16_t toInt16(double v, const std::string& file, long line, const char* field) {
  double r = std::nearbyint(v);
  if (!(r >= -32768.0 && r <= 32767.0))
    throw ArithmeticOverflow("a data file field does not fit a 16-bit integer",
                             ErrorPlace{file, line, field});
  return static_cast<int16_t>(r);
}

}  // namespace tide::detail
