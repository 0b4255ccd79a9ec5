// Test support for the elements: the record at the epoch 2000.0 (JD 2451545.0) with the
// obliquity, inclination and node longitude set by hand, and its derived quantities.
#pragma once

#include <cmath>

#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"

namespace testing_support {

// p and pRate as the explorer has them at its epoch; w, i and N as given in degrees.
inline tide::ElementsRecord elementsForNode(double nodeDegrees, double wDegrees = 23.452294,
                                            double iDegrees = 5.1453964) {
  constexpr double kEpoch = 2451545.0;
  tide::ElementsRecord e;
  e = tide::computeMeanElements(tide::loadElementPolynomials(), tide::CaseInstants::at(kEpoch));
  e.w = wDegrees * tide::trig::kRadiansPerDegree;
  e.i = iDegrees * tide::trig::kRadiansPerDegree;
  e.N = nodeDegrees * tide::trig::kRadiansPerDegree;
  e = tide::deriveLunarQuantities(e, tide::CaseInstants::at(kEpoch));
  return e;
}

// The difference of two angles in radians folded into [-pi, pi]: u is kept in [0, 2pi],
// and 2pi itself stands for an angle just below zero.
inline double angleGap(double a, double b) {
  return std::remainder(a - b, tide::trig::kTwoPi);
}

}  // namespace testing_support
