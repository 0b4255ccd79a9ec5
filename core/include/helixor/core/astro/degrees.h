// The core's angles (radians) in the degrees that every output shows, in the one form each
// kind of angle has always been converted with: the two forms can differ in the last bit.
#pragma once

#include <cmath>
#include <stdexcept>

#include "helixor/core/astro/angles.h"

namespace tide {

// An angle of the elements record (mean elements and derived lunar-orbit angles) in
// degrees, as the elements report shows it: radians / kRadiansPerDegree.
inline double elementDegrees(double radians) {
  return radians / tide::trig::kRadiansPerDegree;
}

// The largest size of a node longitude, in degrees. Up to it a double keeps the longitude
// to 2^-23 degree (1.2e-7) or better, so that its reduction to one turn still means
// something; beyond it nodeRadians refuses it and the front ends refuse it as bad input.
inline constexpr double kMaxNodeDegrees = 1e9;

// Whether a node longitude (degrees) can be used: finite and within kMaxNodeDegrees.
inline bool isUsableNodeLongitude(double degrees) {
  return std::fabs(degrees) <= kMaxNodeDegrees;
}

// A longitude of the lunar node in degrees as the node sweep sets it, in radians:
// degrees * pi / 180. A longitude more
// than a turn outside 0 to 360 is first reduced to [0, 360) (fmod is exact); one within
// -360 to 720 is converted as it is, so the sweeps keep their bits, the last step of one
// that passes 360 by a rounding error included. Throws std::domain_error for a longitude
// that is not usable (isUsableNodeLongitude).
inline double nodeRadians(double degrees) {
  if (!(degrees >= -360 && degrees <= 720)) {
    if (!isUsableNodeLongitude(degrees))
      throw std::domain_error("a node longitude must be finite and within 1e9 degrees of 0");
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0) degrees += 360;
  }
  return degrees * tide::trig::kPi / 180;
}

// A nodal correction u of the standard constituents (nodeprcs, radians in [0, 2pi]) in
// degrees, 0 to 360: u * kDegreesPerRadian.
inline double standardUDegrees(double radians) {
  return radians * tide::trig::kDegreesPerRadian;
}

}  // namespace tide
