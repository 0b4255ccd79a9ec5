#include "astro/lunar_quantities.h"

#include <cmath>

#include "lib/trigfnct.h"

namespace astro {

namespace {

// Mean eccentricity of the lunar orbit (dimensionless), the value of Schureman (1958),
// table 1, from Brown's lunar theory.
constexpr double kMoonEccentricity = 0.054900489;
// Eccentricity of the Earth's orbit (dimensionless) at 1900, 0.01675104 of Newcomb's Tables
// of the Sun (1895), as the single-precision value widened to double.
constexpr double kEarthEccentricity = 0.016751039773225784;
// The lunar and solar parts of the K1 and K2 node factors (Schureman 1958, the combined
// lunar and solar terms of K1 and K2): the Moon's coefficient 1/2 + 3/4 e^2 of its
// mean-distance term, and the Sun's (1/2 + 3/4 e1^2) S'/M with the ratio of the solar to the
// lunar tide-generating force S'/M = 0.4602 (0.2301 = 0.4602 / 2, 0.34515 = 0.4602 * 3/4).
constexpr double kLunarCoefficient = 0.5 + 0.75 * (kMoonEccentricity * kMoonEccentricity);
constexpr double kSolarCoefficient = 0.2301 + 0.34515 * (kEarthEccentricity * kEarthEccentricity);

}  // namespace

double perigeeArgument(const ElementsRecord& e, CaseInstants when) {
  return (when.middleJd - when.startJd) * e.pRate * 24 - e.xi + e.p;
}

OrbitPlaneTerms orbitPlaneTerms(const ElementsRecord& e) {
  OrbitPlaneTerms p{std::sin(e.w),    std::cos(e.w), std::sin(e.i), std::cos(e.i), 0, 0,
                    std::sin(2 * e.w)};
  p.cosWCosSmallI = p.cosW * p.cosSmallI;
  p.sinWSinSmallI = p.sinW * p.sinSmallI;
  return p;
}

namespace {

// deriveOrbitQuantities with the angles wanted fixed at compile time, so that the full
// derivation carries no tests of them.
template <bool wantI, bool wantNu, bool wantXi>
[[gnu::always_inline]] inline LunarTerms orbitQuantities(ElementsRecord& e,
                                                         const OrbitPlaneTerms& plane) {
  using lib::trig::atan2Rad;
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

}  // namespace

LunarTerms deriveOrbitQuantities(ElementsRecord& e, const OrbitPlaneTerms& plane) {
  return orbitQuantities<true, true, true>(e, plane);
}

LunarTerms deriveOrbitQuantities(ElementsRecord& e, const OrbitPlaneTerms& plane,
                                 OrbitAngles wanted) {
  switch (wanted.I * 4 + wanted.nu * 2 + wanted.xi) {
    case 0:
      return orbitQuantities<false, false, false>(e, plane);
    case 1:
      return orbitQuantities<false, false, true>(e, plane);
    case 2:
      return orbitQuantities<false, true, false>(e, plane);
    case 3:
      return orbitQuantities<false, true, true>(e, plane);
    case 4:
      return orbitQuantities<true, false, false>(e, plane);
    case 5:
      return orbitQuantities<true, false, true>(e, plane);
    case 6:
      return orbitQuantities<true, true, false>(e, plane);
    default:
      return orbitQuantities<true, true, true>(e, plane);
  }
}

void deriveK1Terms(ElementsRecord& e, const LunarTerms& t) {
  const double L = kLunarCoefficient;
  const double S = kSolarCoefficient;
  const double A = std::sin(2 * e.I) * L;
  const double B = t.plane->sin2W * S;
  e.nuPrime = lib::trig::atan2Rad(A * t.sinNu, A * t.cosNu + B);
  e.k1Amp = std::sqrt(A * A + 2 * A * B * t.cosNu + B * B);
  e.k1Mean = t.plane->sin2W * ((1 - 1.5 * (t.plane->sinSmallI * t.plane->sinSmallI)) * L + S);
}

void deriveK2Terms(ElementsRecord& e, const LunarTerms& t) {
  const double L = kLunarCoefficient;
  const double S = kSolarCoefficient;
  const double C = e.sinI * e.sinI * L;
  const double D = t.plane->sinW * t.plane->sinW * S;
  e.nuDoublePrime = 0.5 * lib::trig::atan2Rad(C * std::sin(2 * e.nu), C * std::cos(2 * e.nu) + D);
  e.k2Amp = std::sqrt(C * C + 2 * C * D * std::cos(2 * e.nu) + D * D);
  e.k2Mean = t.plane->sinW * t.plane->sinW *
             ((1 - 1.5 * (t.plane->sinSmallI * t.plane->sinSmallI)) * L + S);
}

PerigeeTerms perigeeTerms(const ElementsRecord& e, CaseInstants when) {
  PerigeeTerms p;
  const double P = perigeeArgument(e, when);
  p.sinHalfI = std::sin(e.I / 2);
  p.cosHalfI = std::cos(e.I / 2);
  p.sin2P = std::sin(2 * P);
  p.cos2P = std::cos(2 * P);
  p.cosHalfI2 = p.cosHalfI * p.cosHalfI;
  return p;
}

void deriveL2Terms(ElementsRecord& e, const PerigeeTerms& p) {
  const double sinHalfI2 = p.sinHalfI * p.sinHalfI;
  e.R = lib::trig::atan2Rad(6 * sinHalfI2 * p.sin2P, p.cosHalfI2 - 6 * sinHalfI2 * p.cos2P);
  const double t = p.sinHalfI / p.cosHalfI;
  const double t2 = t * t;
  e.invRa = std::sqrt(1 - 12 * t2 * p.cos2P + 36 * (t2 * t2));
}

void deriveM1Terms(ElementsRecord& e, const LunarTerms& lt, const PerigeeTerms& p) {
  const double c = lt.cosI / p.cosHalfI2;
  e.invQa = std::sqrt(0.25 + 1.5 * c * p.cos2P + 2.25 * (c * c));
  e.QU = lib::trig::atan2Rad(p.sin2P, p.cos2P + 3 * c);
}

void derivePerigeeTerms(ElementsRecord& e, const LunarTerms& t, CaseInstants when) {
  const PerigeeTerms p = perigeeTerms(e, when);
  deriveL2Terms(e, p);
  deriveM1Terms(e, t, p);
}

void deriveLunarQuantities(ElementsRecord& e, CaseInstants when) {
  const OrbitPlaneTerms plane = orbitPlaneTerms(e);
  const LunarTerms t = deriveOrbitQuantities(e, plane);
  deriveK1Terms(e, t);
  deriveK2Terms(e, t);
  derivePerigeeTerms(e, t, when);
}

}  // namespace astro
