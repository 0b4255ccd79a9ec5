#include "lib/trigfnct.h"

#include <cmath>

namespace trig {

namespace {
double sgn(double v) {
  return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}
}  // namespace

double reduce360(double x) {
  return x - std::floor(x / 360.0) * 360.0;
}

double reduce2Pi(double x) {
  return x - std::floor(x / kTwoPi) * kTwoPi;
}

double asinDeg(double x) {
  // At |x| >= 1 the arctangent form divides by zero; the sign of x then picks +-90.
  if (std::fabs(x) >= 1.0) return reduce360(sgn(x) * 90.0);
  return reduce360(std::atan(x / std::sqrt(1.0 - x * x)) * kDegreesPerRadian);
}

double atan2Rad(double y, double x) {
  if (x > 0) return std::atan(y / x);
  if (x < 0) return std::atan(y / x) + kPi;
  return sgn(y) * kPi / 2.0;
}

double atan2Deg(double y, double x) {
  if (x > 0) return std::atan(y / x) * kDegreesPerRadian;
  if (x < 0) return std::atan(y / x) * kDegreesPerRadian + 180.0;
  return sgn(y) * 90.0;
}

double cosDeg(double x) {
  return std::cos(x * kRadiansPerDegree);
}

double sinDeg(double x) {
  return std::sin(x * kRadiansPerDegree);
}

}  // namespace trig
