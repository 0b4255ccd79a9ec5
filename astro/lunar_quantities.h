// Quantities of the lunar orbit against the equator (I, nu, xi), the argument terms of
// K1, K2, M1 and L2, and the amplitude terms of their node factors, all derived from the
// mean elements N, w, i, p and pRate of an ElementsRecord.
#pragma once

#include "astro/elements.h"

// Longitude of the lunar perigee carried from startJd to middleJd, less xi (radians).
double perigeeArgument(const ElementsRecord& e, double startJd, double middleJd);

// Overwrites I, nu, xi, nuPrime, nuDoublePrime, QU, R, sinI, k1Amp, k1Mean, k2Amp,
// k2Mean, invRa and invQa; reads only N, w, i, p and pRate.
void deriveLunarQuantities(ElementsRecord& e, double startJd, double middleJd);
