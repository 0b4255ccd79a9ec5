/*
 * Derives the lunar quantities from a record whose mean elements are already set, in radians.
 * Terms of the orbit's plane lead to those for K1 and K2, perigee terms to those for L2, and M1
 * needs both.
 */
#include "helixor/core/astro/lunar_quantities.h"

#include <cmath>

#include "helixor/core/astro/detail/lunar_steps.h"

namespace tide {

double perigeeArgument(const ElementsRecord& e, CaseInstants when) {
  return steps::perigeeArgument(steps::perigeeCarry(e, when), e);
}

OrbitPlaneTerms orbitPlaneTerms(const ElementsRecord& e) {
  OrbitPlaneTerms p{std::sin(e.w),    std::cos(e.w), std::sin(e.i), std::cos(e.i), 0, 0,
                    std::sin(2 * e.w)};
  // These products need the sines and cosines above, so the initialiser leaves them at 0 until
  // here.
  p.cosWCosSmallI = p.cosW * p.cosSmallI;
  p.sinWSinSmallI = p.sinW * p.sinSmallI;
  return p;
}

ElementsRecord deriveLunarQuantities(ElementsRecord e, CaseInstants when) {
  const OrbitPlaneTerms plane = orbitPlaneTerms(e);
  const LunarTerms t = steps::orbitQuantities<true, true, true>(e, plane);
  steps::k1Terms(e, t);
  e.k1Mean = steps::k1Mean(plane);
  steps::k2Terms(e, t);
  e.k2Mean = steps::k2Mean(plane);
  const PerigeeTerms p = steps::perigeeTerms<true>(e, steps::perigeeCarry(e, when));
  steps::l2Terms(e, p);
  steps::m1Terms(e, t, p);
  return e;
}

}  // namespace tide
