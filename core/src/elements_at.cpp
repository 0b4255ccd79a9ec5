/*
 * Computes the mean elements first, because the lunar quantities are then derived from that same
 * record.
 */
#include "helixor/core/elements_at.h"

#include "helixor/core/lunar_quantities.h"
#include "helixor/core/mean_elements.h"

namespace tide {

ElementsRecord elementsAt(CaseInstants when) {
  ElementsRecord e;
  e = computeMeanElements(loadElementPolynomials(), when);
  e = deriveLunarQuantities(e, when);
  return e;
}

}  // namespace tide
