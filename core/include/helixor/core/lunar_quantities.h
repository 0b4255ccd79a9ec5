// Quantities of the lunar orbit against the equator (I, nu, xi), the argument terms of
// K1, K2, M1 and L2, and the amplitude terms of their node factors, all derived from the
// mean elements N, w, i, p and pRate of an ElementsRecord. The spherical-triangle formulas
// and the K1, K2, L2 and M1 terms follow Schureman (1958), Manual of Harmonic Analysis and
// Prediction of Tides, with the Moon's eccentricity 0.0549 and the Earth's 0.01675.
#pragma once

#include "helixor/core/elements.h"

namespace tide {

// Given the elements and the instants of the case (Julian days), returns the longitude of
// the lunar perigee carried from startJd to middleJd at pRate, less xi (radians, not
// reduced): P of the L2 and M1 terms.
double perigeeArgument(const ElementsRecord& e, CaseInstants when);

// Given the mean elements (radians) and the two instants, overwrites I, nu, xi, nuPrime,
// nuDoublePrime, QU, R (radians) and the dimensionless sinI, k1Amp, k1Mean, k2Amp,
// k2Mean, invRa and invQa; reads only N, w, i, p and pRate. I is in [0, pi], nu in
// [-pi/2, pi/2]; xi is N less an angle in [-pi/2, 3pi/2) and is not reduced.
void deriveLunarQuantities(ElementsRecord& e, CaseInstants when);

// The terms a derivation shares among its steps. The steps themselves are inline bodies
// (helixor/core/detail/lunar_steps.h), run in the same order by deriveLunarQuantities and by the
// node sweep of one constituent, which needs only some of them: the same operations on the same
// values, bit for bit.
// The sines and cosines of w and i, which a sweep over the node shares at every step.
struct OrbitPlaneTerms {
  double sinW, cosW, sinSmallI, cosSmallI;
  double cosWCosSmallI, sinWSinSmallI;  // the products cos I is made of
  double sin2W;                         // of the K1 terms
};
OrbitPlaneTerms orbitPlaneTerms(const ElementsRecord& e);
// Sines and cosines of one node shared by the steps (dimensionless), with the plane's;
// plane must outlast them.
struct LunarTerms {
  const OrbitPlaneTerms* plane;
  double sinN, cosN, cosI, sinNu, cosNu;
};
// Which of the three arctangents of the orbit step a caller reads: I, nu, and xi (the
// sines and cosines of N, I and nu, and sinI, are always derived).
struct OrbitAngles {
  bool I = true, nu = true, xi = true;
};
// Of I / 2 and of twice the perigee argument P (dimensionless).
struct PerigeeTerms {
  double sinHalfI, cosHalfI, cosHalfI2, sin2P, cos2P;
};

}  // namespace tide
