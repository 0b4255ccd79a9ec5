// Conversion of a double to a 16-bit integer as the PC did it: nearest integer, halves to
// even; a result outside -32768..32767 is the arithmetic overflow error.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/pc_error.h"

namespace lib {

inline int16_t toInt16(double v) {
  double r = std::nearbyint(v);  // default rounding mode: halves to even
  if (!(r >= -32768.0 && r <= 32767.0)) throw pc::RunTimeError(pc::kOverflow);
  return static_cast<int16_t>(r);
}

}  // namespace lib
