/*
 * Fills a complete elements record for a case, mean elements first because the lunar quantities
 * are derived from them.
 */
#include "astro/elements_at.h"

#include "astro/lunar_quantities.h"
#include "astro/mean_elements.h"

namespace astro {

ElementsRecord elementsAt(CaseInstants when) {
  ElementsRecord e;
  computeMeanElements(e, loadElementPolynomials(), when);
  deriveLunarQuantities(e, when);
  return e;
}

}  // namespace astro
