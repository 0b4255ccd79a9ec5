#include "astro/elements_at.h"

#include "astro/lunar_quantities.h"
#include "astro/mean_elements.h"

ElementsRecord elementsAt(double startJd, double middleJd) {
  ElementsRecord e;
  computeMeanElements(e, loadElementPolynomials(), startJd, middleJd);
  deriveLunarQuantities(e, startJd, middleJd);
  return e;
}
