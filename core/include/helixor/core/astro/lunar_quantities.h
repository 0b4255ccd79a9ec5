// Quantities of the lunar orbit against the equator (I, nu, xi), the argument terms of
// K1, K2, M1 and L2, and the amplitude terms of their node factors, all derived from the
// mean elements N, w, i, p and pRate of an ElementsRecord. The spherical-triangle formulas
// and the K1, K2, L2 and M1 terms follow Schureman (1958), Manual of Harmonic Analysis and
// Prediction of Tides, with the Moon's eccentricity 0.0549 and the Earth's 0.01675.
#pragma once

#include "helixor/core/astro/elements.h"

namespace tide {

// Given the elements and the instants of the case (Julian days), returns the longitude of
// the lunar perigee carried from startJd to middleJd at pRate, less xi (radians, not
// reduced): P of the L2 and M1 terms.
double perigeeArgument(const ElementsRecord& e, CaseInstants when);

// Given the mean elements (radians) and the two instants, returns them with I, nu, xi,
// nuPrime, nuDoublePrime, QU, R (radians) and the dimensionless sinI, k1Amp, k1Mean,
// k2Amp, k2Mean, invRa and invQa derived; reads only N, w, i, p and pRate. I is in [0, pi],
// nu in [-pi/2, pi/2]; xi is N less an angle in [-pi/2, 3pi/2) and is not reduced.
ElementsRecord deriveLunarQuantities(ElementsRecord e, CaseInstants when);

}  // namespace tide
