// Mean orbital elements of Moon and Sun as cubic polynomials in ephemeris time, counted in
// days from 1900 January 0.5 (Julian day 2415020): Brown's lunar and Newcomb's solar
// elements as tabulated in the Explanatory Supplement to the Astronomical Ephemeris (1961).
// Fills the mean-element fields of an ElementsRecord for a start and a middle instant.
#pragma once

#include "helixor/core/astro/elements.h"

namespace tide {

// Row k: a[k][0] + a[k][1] T + a[k][2] T^2 + a[k][3] T^3, in degrees, T in days.
// Rows: s, h, p, p1, N, w, i.
struct ElementPolynomials {
  double a[7][4];
};
inline constexpr int kRowS = 0, kRowH = 1, kRowP = 2, kRowP1 = 3, kRowN = 4, kRowW = 5, kRowI = 6;

// Returns the coefficients of the seven rows (degrees, degrees per day, per day^2, per day^3).
ElementPolynomials loadElementPolynomials();

// Row k of the polynomials at T (degrees, not reduced): a0 + T (a1 + T (a2 + T a3)), the
// Horner steps every evaluation of a row runs.
inline double elementPolynomialAt(const ElementPolynomials& poly, int row, double t) {
  const double(&a)[4] = poly.a[row];
  double v = a[3];
  v = a[2] + v * t;
  v = a[1] + v * t;
  v = a[0] + v * t;
  return v;
}

// The derivative of row k at T (degrees per day): a1 + T (2 a2 + T 3 a3).
inline double elementRateAt(const ElementPolynomials& poly, int row, double t) {
  const double(&a)[4] = poly.a[row];
  double v = 3 * a[3];
  v = 2 * a[2] + v * t;
  v = a[1] + v * t;
  return v;
}

// Given c Julian centuries from JD 2415020, returns ephemeris time less universal time
// (Delta T) in days: 25.5 (c + 0.8)^2 - 17.2 seconds for c above -11.7495 (about AD 725),
// before that (44.3 c - 13.264)(c + 9.52) + 1850 seconds.
double ephemerisCorrection(double c);

// Given a Julian day (UT), returns the days of ephemeris time from JD 2415020.
double timeArgument(double jd);

// Given the polynomials and the start and middle instants of a case (Julian days, UT),
// returns the record of the mean elements: s, h, p, p1 (radians, reduced to one turn) and
// pRate (radians per mean solar hour, the derivative of p) for startJd, and N, w, i
// (radians) for middleJd; the derived quantities are left 0 (deriveLunarQuantities).
ElementsRecord computeMeanElements(const ElementPolynomials& poly, CaseInstants when);

}  // namespace tide
