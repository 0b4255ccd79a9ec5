// Quantities of the lunar orbit against the equator (I, nu, xi), the argument terms of
// K1, K2, M1 and L2, and the amplitude terms of their node factors, all derived from the
// mean elements N, w, i, p and pRate of an ElementsRecord. The spherical-triangle formulas
// and the K1, K2, L2 and M1 terms follow Schureman (1958), Manual of Harmonic Analysis and
// Prediction of Tides, with the Moon's eccentricity 0.0549 and the Earth's 0.01675.
#pragma once

#include "astro/elements.h"

namespace astro {

// Given the elements and the instants of the case (Julian days), returns the longitude of
// the lunar perigee carried from startJd to middleJd at pRate, less xi (radians, not
// reduced): P of the L2 and M1 terms.
double perigeeArgument(const ElementsRecord& e, CaseInstants when);

// Given the mean elements (radians) and the two instants, overwrites I, nu, xi, nuPrime,
// nuDoublePrime, QU, R (radians) and the dimensionless sinI, k1Amp, k1Mean, k2Amp,
// k2Mean, invRa and invQa; reads only N, w, i, p and pRate. I is in [0, pi], nu in
// [-pi/2, pi/2]; xi is N less an angle in [-pi/2, 3pi/2) and is not reduced.
void deriveLunarQuantities(ElementsRecord& e, CaseInstants when);

// The steps of deriveLunarQuantities, for a caller that needs only some of the quantities
// (the node sweep of one constituent). Run in this order on the same record, they give
// every quantity bit for bit as deriveLunarQuantities does: the same operations on the
// same values.
// The sines and cosines of w and i, which a sweep over the node shares at every step.
struct OrbitPlaneTerms {
  double sinW, cosW, sinSmallI, cosSmallI;
  double cosWCosSmallI, sinWSinSmallI;  // the products cos I is made of
  double sin2W;                         // of the K1 terms
};
OrbitPlaneTerms orbitPlaneTerms(const ElementsRecord& e);
// Sines and cosines of one node shared by the steps (dimensionless), with the plane's.
struct LunarTerms {
  const OrbitPlaneTerms* plane;
  double sinN, cosN, cosI, sinNu, cosNu;
};
// Which of the three arctangents of deriveOrbitQuantities a caller reads: I, nu, and xi
// (the sines and cosines of N, I and nu, and sinI, are always derived).
struct OrbitAngles {
  bool I = true, nu = true, xi = true;
};
// sinI, I, nu and xi from N, given orbitPlaneTerms of e's own w and i; the terms refer to
// plane, which must outlast them. An angle left out of wanted keeps its old value in e.
LunarTerms deriveOrbitQuantities(ElementsRecord& e, const OrbitPlaneTerms& plane,
                                 OrbitAngles wanted);
// All three angles.
LunarTerms deriveOrbitQuantities(ElementsRecord& e, const OrbitPlaneTerms& plane);
// nuPrime, k1Amp and k1Mean (the K1 terms), after deriveOrbitQuantities.
void deriveK1Terms(ElementsRecord& e, const LunarTerms& t);
// nuDoublePrime, k2Amp and k2Mean (the K2 terms), after deriveOrbitQuantities.
void deriveK2Terms(ElementsRecord& e, const LunarTerms& t);
// R, invRa, invQa and QU (the L2 and M1 terms) from the perigee argument at the two
// instants, after deriveOrbitQuantities: perigeeTerms, then deriveL2Terms and deriveM1Terms.
void derivePerigeeTerms(ElementsRecord& e, const LunarTerms& t, CaseInstants when);
struct PerigeeTerms {  // of I / 2 and of twice the perigee argument P
  double sinHalfI, cosHalfI, cosHalfI2, sin2P, cos2P;
};
PerigeeTerms perigeeTerms(const ElementsRecord& e, CaseInstants when);
// R and invRa (L2).
void deriveL2Terms(ElementsRecord& e, const PerigeeTerms& p);
// invQa and QU (M1).
void deriveM1Terms(ElementsRecord& e, const LunarTerms& t, const PerigeeTerms& p);

}  // namespace astro
