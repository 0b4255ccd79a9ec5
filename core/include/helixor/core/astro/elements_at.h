// The elements of a case in one call: the mean elements at a start and a middle instant
// and the lunar-orbit quantities derived from them.
#pragma once

#include "helixor/core/astro/elements.h"

namespace tide {

// Given the start and middle instants of a case (Julian days, UT), returns the elements
// record: s, h, p, p1, pRate at startJd, N, w, i at middleJd, and every
// derived quantity (I, nu, xi, nu', nu'', QU, R and the amplitude terms). Angles in
// radians, pRate in radians per mean solar hour. The same calls, in the same order, as a
// case of the argument program: computeMeanElements, then deriveLunarQuantities.
ElementsRecord elementsAt(CaseInstants when);

}  // namespace tide
