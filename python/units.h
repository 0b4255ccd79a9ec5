// The library's values in the units the module hands out, converted as the batch commands
// convert them.
#pragma once

#include "astro/elements.h"
#include "astro/elements_at.h"
#include "lib/trigfnct.h"
#include "orbitron/epoch.h"

namespace pyhelixor {

inline constexpr double kElementsEpochJd = kEpoch2000;

// A nodal correction of the standard table (radians) in degrees.
inline double nodalCorrectionDegrees(double uRadians) {
  return uRadians * trig::kDegreesPerRadian;
}

// An angle of the elements record (radians) in degrees.
inline double elementDegrees(double radians) {
  return radians / trig::kRadiansPerDegree;
}

// The elements of orbitron's explorer: everything at the epoch 2000.0.
inline ElementsRecord elementsAtEpoch2000() {
  return elementsAt(kEpoch2000, kEpoch2000);
}

}  // namespace pyhelixor
