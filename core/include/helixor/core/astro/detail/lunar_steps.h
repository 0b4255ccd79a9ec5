// The formulas of the lunar-orbit quantities (lunar_quantities.h), each written once, as
// inline bodies for the two places that run them: the derivation of a whole record
// (lunar_quantities.cpp) and the node sweep of one constituent (nodeprcs.cpp), which runs
// them at every longitude of a plot and so keeps them out of calls of their own. The
// bodies are the very operations of the published functions in the same order, so both
// places give the same bits. Formulas of Schureman (1958), Manual of Harmonic Analysis and
// Prediction of Tides; internal to the computing core.
#pragma once

#include <cmath>
#include <limits>

#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/detail/lunar_terms.h"
#include "helixor/core/astro/lunar_quantities.h"

namespace tide::steps {

// Mean eccentricity of the lunar orbit (dimensionless), the value of Schureman (1958),
// table 1, from Brown's lunar theory.
inline constexpr double kMoonEccentricity = 0.054900489;
// Eccentricity of the Earth's orbit (dimensionless) at 1900, 0.01675104 of Newcomb's Tables
// of the Sun (1895), as the single-precision value widened to double.
inline constexpr double kEarthEccentricity = 0.016751039773225784;
// The lunar and solar parts of the K1 and K2 node factors (Schureman 1958, the combined
// lunar and solar terms of K1 and K2): the Moon's coefficient 1/2 + 3/4 e^2 of its
// mean-distance term, and the Sun's (1/2 + 3/4 e1^2) S'/M with the ratio of the solar to the
// lunar tide-generating force S'/M = 0.4602 (0.2301 = 0.4602 / 2, 0.34515 = 0.4602 * 3/4).
inline constexpr double kLunarCoefficient = 0.5 + 0.75 * (kMoonEccentricity * kMoonEccentricity);
inline constexpr double kSolarCoefficient =
    0.2301 + 0.34515 * (kEarthEccentricity * kEarthEccentricity);

// The perigee's motion from the start to the middle instant, (middleJd - startJd) 24 pRate
// (radians): the part of the perigee argument that does not depend on the node.
[[gnu::always_inline]] inline double perigeeCarry(const ElementsRecord& e, CaseInstants when) {
  return (when.middleJd - when.startJd) * e.pRate * 24;
}

// The perigee argument P = carry - xi + p (radians, not reduced).
[[gnu::always_inline]] inline double perigeeArgument(double carry, const ElementsRecord& e) {
  return carry - e.xi + e.p;
}

// sinI and those of I, nu and xi wanted, from N and the plane terms of e's w and i: the
// spherical triangle of the ecliptic, the equator and the lunar orbit (Schureman's
// formulas for cos I, sin nu and the sine and cosine of N - xi). An angle not wanted keeps
// its old value in e; the terms refer to plane, which must outlast them.
template <bool wantI, bool wantNu, bool wantXi>
[[gnu::always_inline]] inline LunarTerms orbitQuantities(ElementsRecord& e,
                                                         const OrbitPlaneTerms& plane) {
  using tide::trig::atan2Rad;
  LunarTerms t;
  t.plane = &plane;
  t.sinN = std::sin(e.N);
  t.cosN = std::cos(e.N);

  t.cosI = plane.cosWCosSmallI - plane.sinWSinSmallI * t.cosN;
  e.sinI = std::sqrt(1 - t.cosI * t.cosI);
  if constexpr (wantI) e.I = atan2Rad(e.sinI, t.cosI);

  t.sinNu = plane.sinSmallI * t.sinN / e.sinI;
  t.cosNu = std::sqrt(1 - t.sinNu * t.sinNu);
  if constexpr (wantNu) e.nu = atan2Rad(t.sinNu, t.cosNu);

  // a and b are the sine and cosine of N - xi. b turns negative for nodes from about
  // 258 degrees on, and xi then comes out one turn higher; it is deliberately not reduced.
  if constexpr (wantXi) {
    const double a = plane.sinW * t.sinN / e.sinI;
    const double b = t.cosN * t.cosNu + t.sinN * plane.cosW * t.sinNu;
    e.xi = e.N - atan2Rad(a, b);
  }
  return t;
}

// The mean of K1's amplitude terms over a nodal cycle, of w and i alone (dimensionless).
[[gnu::always_inline]] inline double k1Mean(const OrbitPlaneTerms& plane) {
  return plane.sin2W *
         ((1 - 1.5 * (plane.sinSmallI * plane.sinSmallI)) * kLunarCoefficient + kSolarCoefficient);
}

// nuPrime and k1Amp (the K1 terms that depend on the node), sin2I being std::sin(2 * e.I).
[[gnu::always_inline]] inline void k1Terms(ElementsRecord& e, const LunarTerms& t, double sin2I) {
  const double A = sin2I * kLunarCoefficient;
  const double B = t.plane->sin2W * kSolarCoefficient;
  e.nuPrime = tide::trig::atan2Rad(A * t.sinNu, A * t.cosNu + B);
  e.k1Amp = std::sqrt(A * A + 2 * A * B * t.cosNu + B * B);
}
[[gnu::always_inline]] inline void k1Terms(ElementsRecord& e, const LunarTerms& t) {
  k1Terms(e, t, std::sin(2 * e.I));
}

// The mean of K2's amplitude terms over a nodal cycle, of w and i alone (dimensionless).
[[gnu::always_inline]] inline double k2Mean(const OrbitPlaneTerms& plane) {
  return plane.sinW * plane.sinW *
         ((1 - 1.5 * (plane.sinSmallI * plane.sinSmallI)) * kLunarCoefficient + kSolarCoefficient);
}

// nuDoublePrime and k2Amp (the K2 terms that depend on the node).
[[gnu::always_inline]] inline void k2Terms(ElementsRecord& e, const LunarTerms& t) {
  const double C = e.sinI * e.sinI * kLunarCoefficient;
  const double D = t.plane->sinW * t.plane->sinW * kSolarCoefficient;
  e.nuDoublePrime = 0.5 * tide::trig::atan2Rad(C * std::sin(2 * e.nu), C * std::cos(2 * e.nu) + D);
  e.k2Amp = std::sqrt(C * C + 2 * C * D * std::cos(2 * e.nu) + D * D);
}

// The half-angle and perigee terms of the L2 and M1 factors, from I, xi and the carry of
// the perigee. sin(I / 2) only where wanted (L2): M1 reads cos(I / 2) alone; left out, it
// is a NaN.
template <bool wantSinHalfI>
[[gnu::always_inline]] inline PerigeeTerms perigeeTerms(const ElementsRecord& e, double carry) {
  PerigeeTerms p;
  const double P = perigeeArgument(carry, e);
  if constexpr (wantSinHalfI)
    p.sinHalfI = std::sin(e.I / 2);
  else
    p.sinHalfI = std::numeric_limits<double>::quiet_NaN();
  p.cosHalfI = std::cos(e.I / 2);
  p.sin2P = std::sin(2 * P);
  p.cos2P = std::cos(2 * P);
  p.cosHalfI2 = p.cosHalfI * p.cosHalfI;
  return p;
}

// R and invRa (L2): R = atan(sin 2P / (cot^2(I/2) / 6 - cos 2P)) and
// 1/Ra = sqrt(1 - 12 tan^2(I/2) cos 2P + 36 tan^4(I/2)).
[[gnu::always_inline]] inline void l2Terms(ElementsRecord& e, const PerigeeTerms& p) {
  const double sinHalfI2 = p.sinHalfI * p.sinHalfI;
  e.R = tide::trig::atan2Rad(6 * sinHalfI2 * p.sin2P, p.cosHalfI2 - 6 * sinHalfI2 * p.cos2P);
  const double t = p.sinHalfI / p.cosHalfI;
  const double t2 = t * t;
  e.invRa = std::sqrt(1 - 12 * t2 * p.cos2P + 36 * (t2 * t2));
}

// invQa and QU (M1), with c = cos I / cos^2(I/2): 1/Qa = sqrt(1/4 + 3/2 c cos 2P + 9/4 c^2)
// and Q = atan(sin 2P / (cos 2P + 3c)).
[[gnu::always_inline]] inline void m1Terms(ElementsRecord& e, const LunarTerms& lt,
                                           const PerigeeTerms& p) {
  const double c = lt.cosI / p.cosHalfI2;
  e.invQa = std::sqrt(0.25 + 1.5 * c * p.cos2P + 2.25 * (c * c));
  e.QU = tide::trig::atan2Rad(p.sin2P, p.cos2P + 3 * c);
}

}  // namespace tide::steps
