/*
 * Stateless arithmetic on doubles; flooring brings negative angles into the turn as well, so
 * reduce360(-30) gives -30 + 360 = 330.
 */
#include "lib/trigfnct.h"

#include <cmath>

namespace lib {

namespace trig {

namespace {
double sgn(double v) {
  return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}
}  // namespace

double reduce360(double x) {
  return x - std::floor(x / 360.0) * 360.0;
}

double atan2Rad(double y, double x) {
  if (x > 0) return std::atan(y / x);
  if (x < 0) return std::atan(y / x) + kPi;
  // With x at 0 there is no quotient: y = -2 gives -pi/2, y = 0 gives 0.
  return sgn(y) * kPi / 2.0;
}

double sinDeg(double x) {
  return std::sin(x * kRadiansPerDegree);
}

}  // namespace trig

}  // namespace lib
