// The core's angles (radians) in the degrees that every output shows, in the one form each
// kind of angle has always been converted with: the two forms can differ in the last bit.
#pragma once

#include "helixor/core/angles.h"

namespace tide {

// An angle of the elements record (mean elements and derived lunar-orbit angles) in
// degrees, as the elements report shows it: radians / kRadiansPerDegree.
inline double elementDegrees(double radians) {
  return radians / tide::trig::kRadiansPerDegree;
}

// A longitude of the lunar node in degrees as the node sweep sets it (the explorer's
// longitudes, `orbitron table --node`), in radians: degrees * pi / 180.
inline double nodeRadians(double degrees) {
  return degrees * tide::trig::kPi / 180;
}

// A nodal correction u of the standard constituents (nodeprcs, radians in [0, 2pi]) in
// degrees, 0 to 360: u * kDegreesPerRadian.
inline double standardUDegrees(double radians) {
  return radians * tide::trig::kDegreesPerRadian;
}

}  // namespace tide
