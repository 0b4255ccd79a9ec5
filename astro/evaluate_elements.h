// The elements evaluation as a case shows it: the progress message on a cleared screen,
// then the mean elements for the start and middle instants.
#pragma once

#include "astro/mean_elements.h"
#include "lib/console.h"

void evaluateMeanElements(Console& con, ElementsRecord& e, const ElementPolynomials& poly,
                          double startJd, double middleJd);
