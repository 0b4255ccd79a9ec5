/*
 * Reduces degrees to one turn, -30 becoming 330, and takes sines of degrees.
 */
#include "helixor/core/astro/angles.h"

#include <cmath>

namespace tide {

namespace trig {

double reduce360(double x) {
  return x - std::floor(x / 360.0) * 360.0;
}

double sinDeg(double x) {
  return std::sin(x * kRadiansPerDegree);
}

}  // namespace trig

}  // namespace tide
