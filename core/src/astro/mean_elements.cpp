#include "helixor/core/astro/mean_elements.h"

#include "helixor/core/astro/angles.h"
#include "helixor/core/time/instants.h"

namespace tide {

namespace {

// The mean elements as cubic polynomials a0 + a1 T + a2 T^2 + a3 T^3 in T, days of ephemeris
// time from 1900 January 0.5 (JD 2415020); a0 in degrees, a1 in degrees per day, a2 in
// degrees per day^2, a3 in degrees per day^3. The coefficients are the classical ones of
// the Explanatory Supplement to the Astronomical Ephemeris (1961), there given per Julian
// century and here per day: the Moon's s, p and N from Brown's lunar theory, the Sun's h and
// p1 and the obliquity w from Newcomb's Tables of the Sun (1895). i, the inclination of the
// lunar orbit to the ecliptic, is Brown's constant 5.1453964 degrees (5 deg 08' 43.4").
// Every row runs through the same Horner steps, its missing terms as zeros.
constexpr double kElementRows[7][4] = {
    {270.434164, 13.1763965268, -8.500E-13, +3.90E-20},  // s, Moon's mean longitude
    {279.696678, 0.9856473354, +2.267E-13, +0},          // h, Sun's mean longitude
    {334.329556, 0.1114040803, -7.739E-12, -2.60E-19},   // p, lunar perigee
    {281.220833, 0.0000470684, +3.390E-13, +7.00E-20},   // p1, solar perigee
    {259.183275, -0.0529539222, +1.557E-12, -5.00E-20},  // N, Moon's ascending node
    {23.452294, -0.00000035626, -1.230E-15, +1.03E-20},  // w, obliquity of the ecliptic
    {5.1453964, 0, 0, 0},                                // i, inclination of the Moon's orbit
};

}  // namespace

ElementPolynomials loadElementPolynomials() {
  ElementPolynomials poly{};
  for (int k = 0; k < 7; ++k) {
    for (int j = 0; j < 4; ++j) poly.a[k][j] = kElementRows[k][j];
  }
  return poly;
}

double ephemerisCorrection(double c) {
  // Delta T = ET - UT in seconds as two parabolas in c, Julian centuries from 1900, that
  // meet at c = -11.7495 (about AD 725). Before it, the fit of Stephenson and Morrison
  // (1984, Phil. Trans. R. Soc. A 313) to ancient eclipses, 1360 + 320 t + 44.3 t^2 with t
  // in centuries from 1800, here written in c as (44.3 c - 13.264)(c + 9.52) + 1850 (the
  // same to within 2 s). After it, 25.5 s per century squared (the medieval coefficient of
  // the same fit) about 1820, less 17.2 s. The branch limit and most constants are single-precision
  // values widened to double; the printed digits depend on exactly these widenings.
  double seconds;
  if (c > -11.749500274658203) {
    const double q = c + 0.800000011920929;
    seconds = 25.5 * (q * q) - 17.200000762939453;
  } else {
    seconds = (44.29999923706055 * c - 13.263986984253279) * (c + 9.520000457763672) + 1850;
  }
  return seconds / kSecondsPerDay;
}

double timeArgument(double jd) {
  const double d = jd - 2415020;
  const double c = d / 36525;
  return d + ephemerisCorrection(c);
}

ElementsRecord computeMeanElements(const ElementPolynomials& poly, CaseInstants when) {
  ElementsRecord e;
  const double t1 = timeArgument(when.startJd);
  const double s = tide::trig::reduce360(elementPolynomialAt(poly, kRowS, t1));
  const double h = tide::trig::reduce360(elementPolynomialAt(poly, kRowH, t1));
  const double p = tide::trig::reduce360(elementPolynomialAt(poly, kRowP, t1));
  const double p1 = tide::trig::reduce360(elementPolynomialAt(poly, kRowP1, t1));
  const double pRate = elementRateAt(poly, kRowP, t1);  // degrees per day

  const double t2 = timeArgument(when.middleJd);
  const double N = tide::trig::reduce360(elementPolynomialAt(poly, kRowN, t2));
  const double w = tide::trig::reduce360(elementPolynomialAt(poly, kRowW, t2));
  const double i = tide::trig::reduce360(elementPolynomialAt(poly, kRowI, t2));

  e.s = s * tide::trig::kRadiansPerDegree;
  e.h = h * tide::trig::kRadiansPerDegree;
  e.p = p * tide::trig::kRadiansPerDegree;
  e.p1 = p1 * tide::trig::kRadiansPerDegree;
  e.N = N * tide::trig::kRadiansPerDegree;
  e.w = w * tide::trig::kRadiansPerDegree;
  e.i = i * tide::trig::kRadiansPerDegree;
  e.pRate = pRate * tide::trig::kRadiansPerDegree / 24;
  return e;
}

}  // namespace tide
