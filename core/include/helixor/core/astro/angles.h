// Angle functions of the suite: reduction to one turn, the sine of an angle in degrees,
// and the two-argument arctangent with the quadrant rule the astronomy relies on. The
// conversion constants live here and nowhere else.
#pragma once

#include <cmath>

namespace tide {

namespace trig {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegreesPerRadian = 57.29577951308232;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// x reduced to [0, 360): x - floor(x / 360) 360 (a tiny negative x gives 360 itself).
double reduce360(double x);
// x reduced to [0, 2pi) radians in the same way. Inline: the node sweep calls it at every
// point.
inline double reduce2Pi(double x) {
  return x - std::floor(x / kTwoPi) * kTwoPi;
}
// The angle of the point (x, y) in radians, numerator first: atan(y / x), plus pi for a
// negative x, +-pi/2 or 0 on the y axis by the sign of y; in [-pi/2, 3pi/2), not reduced.
// Inline: the node sweep calls it up to five times at every point.
inline double atan2Rad(double y, double x) {
  if (x > 0) return std::atan(y / x);
  if (x < 0) return std::atan(y / x) + kPi;
  return (y > 0 ? 1.0 : (y < 0 ? -1.0 : 0.0)) * kPi / 2.0;
}
// The sine of an angle in degrees (converted by kRadiansPerDegree).
double sinDeg(double x);

}  // namespace trig

}  // namespace tide
