// Node factors f and nodal corrections u of orbitron's 37 standard constituents, by closed
// formulas in the lunar-orbit quantities of an ElementsRecord (Schureman 1958, Manual of
// Harmonic Analysis and Prediction of Tides, the formulas in I, nu, xi, nu', nu'', Q and R).
// Entry 0 of the table is a valid, empty constituent that is never written.
#pragma once

#include <array>
#include <string>

#include "astro/elements.h"

struct StandardConstituent {
  std::string name;
  double f = 0;  // node factor, dimensionless
  double u = 0;  // nodal correction, radians in [0, 2pi] after a computation
};

struct StandardConstituentTable {
  std::array<StandardConstituent, 38> entry;
};

// Writes the 37 names (M2, S2, N2, K1, ...) into entries 1 to 37.
void loadStandardNames(StandardConstituentTable& table);

// Given elements on which deriveLunarQuantities has run for their current N, w and i,
// overwrites f and u of entries 1 to 37. u is a combination of xi, nu, nu', nu'', QU and R
// reduced to [0, 2pi) radians; f is the ratio of the constituent's amplitude function of
// I (or the K1, K2, L2, M1 amplitude terms) to its mean over a nodal cycle. Solar
// constituents get f = 1, u = 0.
void computeStandardFactors(StandardConstituentTable& table, const ElementsRecord& e);

// The node sweep of the explorer, one step: sets e.N to nodeDegrees (converted as
// nodeDegrees pi / 180), derives the lunar quantities with epochJd as start and middle
// instant, and computes the table from them. Every other element of e stays as given.
void computeStandardFactorsAtNode(StandardConstituentTable& table, ElementsRecord& e,
                                  double nodeDegrees, double epochJd);
