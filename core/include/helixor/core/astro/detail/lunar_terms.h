// The terms the derivation of the lunar-orbit quantities shares among its steps: the
// helper types of the step bodies (lunar_steps.h) and of the node sweep (node_sweep.h).
// Internal to the core; not part of its interface.
#pragma once

#include "helixor/core/astro/elements.h"

namespace tide {

// The terms a derivation shares among its steps. The steps themselves are inline bodies
// (helixor/core/astro/detail/lunar_steps.h), run in the same order by deriveLunarQuantities and by
// the node sweep of one constituent, which needs only some of them: the same operations on the same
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
