// Quantities of the lunar orbit against the equator (I, nu, xi), the argument terms of
// K1, K2, M1 and L2, and the amplitude terms of their node factors, all derived from the
// mean elements N, w, i, p and pRate of an ElementsRecord. The spherical-triangle formulas
// and the K1, K2, L2 and M1 terms follow Schureman (1958), Manual of Harmonic Analysis and
// Prediction of Tides, with the Moon's eccentricity 0.0549 and the Earth's 0.01675.
#pragma once

#include "astro/elements.h"

// Given the elements and the start and middle instants (Julian days), returns the
// longitude of the lunar perigee carried from startJd to middleJd at pRate, less xi
// (radians, not reduced): P of the L2 and M1 terms.
double perigeeArgument(const ElementsRecord& e, double startJd, double middleJd);

// Given the mean elements (radians) and the two instants, overwrites I, nu, xi, nuPrime,
// nuDoublePrime, QU, R (radians) and the dimensionless sinI, k1Amp, k1Mean, k2Amp,
// k2Mean, invRa and invQa; reads only N, w, i, p and pRate. I is in [0, pi], nu in
// [-pi/2, pi/2]; xi is N less an angle in [-pi/2, 3pi/2) and is not reduced.
void deriveLunarQuantities(ElementsRecord& e, double startJd, double middleJd);

// The steps of deriveLunarQuantities, for a caller that needs only some of the quantities
// (the node sweep of one constituent). Run in this order on the same record, they give
// every quantity bit for bit as deriveLunarQuantities does: the same operations on the
// same values.
struct LunarTerms {  // sines and cosines shared by the steps (dimensionless)
  double sinN, cosN, sinW, cosW, sinSmallI, cosSmallI, sin2W, cosI, sinNu, cosNu;
};
// sinI, I, nu and xi from N, w and i.
LunarTerms deriveOrbitQuantities(ElementsRecord& e);
// The sines and cosines of w and i, which a sweep over the node shares at every step.
struct OrbitPlaneTerms {
  double sinW, cosW, sinSmallI, cosSmallI;
  double cosWCosSmallI, sinWSinSmallI;  // the products cos I is made of
  double sin2W;                         // of the K1 terms
};
OrbitPlaneTerms orbitPlaneTerms(const ElementsRecord& e);
// The same as deriveOrbitQuantities(e), given orbitPlaneTerms of e's own w and i.
LunarTerms deriveOrbitQuantities(ElementsRecord& e, const OrbitPlaneTerms& plane);
// nuPrime, k1Amp and k1Mean (the K1 terms), after deriveOrbitQuantities.
void deriveK1Terms(ElementsRecord& e, const LunarTerms& t);
// nuDoublePrime, k2Amp and k2Mean (the K2 terms), after deriveOrbitQuantities.
void deriveK2Terms(ElementsRecord& e, const LunarTerms& t);
// R, invRa, invQa and QU (the L2 and M1 terms) from the perigee argument at the two
// instants, after deriveOrbitQuantities.
void derivePerigeeTerms(ElementsRecord& e, const LunarTerms& t, double startJd, double middleJd);
