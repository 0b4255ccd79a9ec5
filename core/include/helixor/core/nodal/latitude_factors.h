// Latitude factors of the satellite terms: the third-degree satellites of a diurnal or
// semidiurnal main constituent (marked R1 or R2 in TIDE3X.DAT) scale with the station's
// latitude, and each build of the argument program treats them in one of three ways.
#pragma once

#include "helixor/core/nodal/nodal.h"

namespace tide {

// The factors multiplying the amplitude ratio of a satellite marked R1 (diurnal main
// constituents) or R2 (semidiurnal ones). Dimensionless.
struct LatitudeFactors {
  double R1 = 0;
  double R2 = 0;
};

// Constants of the latitude functions, single-precision values widened to double: the
// constant factors of the ratios of the degree-3 to the degree-2 latitude functions of the
// tide-generating potential (normalised associated Legendre functions of orders 1 and 2;
// Cartwright and Tayler 1971, the satellite treatment of Foreman 1977).
inline constexpr double kR1Coefficient = 0.36309000849723816;
inline constexpr double kR2Coefficient = 2.5980799198150635;

// The fixed factors of the fixed-factor treatment (single precision, widened): R1 and R2 at
// latitude 50 degrees north, taken for every station. From the formulas below,
// 0.36309 (1 - 5 sin^2 50) / sin 50 = -0.91674 and 2.59808 sin 50 = 1.99024.
inline constexpr double kFixedR1 = -0.9167400002479553;
inline constexpr double kFixedR2 = 1.9902399778366089;

// Given the station's latitude phi in degrees (north positive), returns
//   R1 = kR1Coefficient (1 - 5 sin^2 phi) / sin phi,   R2 = kR2Coefficient sin phi,
// the ratio of the associated Legendre functions P3^1/P2^1 and P3^2/P2^2 of sin phi up to
// their constant factors. At a latitude whose sine is 0 R1 has no value: throws
// LatitudeAtEquator (a std::domain_error).
LatitudeFactors latitudeFactors(double latitudeDegrees);

// Returns kFixedR1 and kFixedR2 as a record.
inline constexpr LatitudeFactors fixedLatitudeFactors() {
  return LatitudeFactors{kFixedR1, kFixedR2};
}

}  // namespace tide
