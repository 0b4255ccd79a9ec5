// Node factors f and nodal corrections u of the 37 standard constituents, by closed
// formulas in the lunar-orbit quantities of an ElementsRecord (Schureman 1958, Manual of
// Harmonic Analysis and Prediction of Tides, the formulas in I, nu, xi, nu', nu'', Q and R).
// The constituents are one constant table (nodeprcs.cpp): a row each, with its name, its
// Doodson multipliers, the formula of its u, the formula of its f and the lunar quantities they
// read, in the order of the explorer's menu. Entry 0 of a StandardConstituentTable is a valid,
// empty constituent that is never written.
#pragma once

#include <array>
#include <span>
#include <string>

#include "helixor/core/astro/elements.h"

namespace tide {

struct StandardConstituent {
  std::string name;
  double f = 0;  // node factor, dimensionless
  double u = 0;  // nodal correction, radians in [0, 2pi] after a computation
};

// The number of standard constituents: entries 1 to kStandardCount of the table.
inline constexpr int kStandardCount = 37;

struct StandardConstituentTable {
  std::array<StandardConstituent, kStandardCount + 1> entry;
};

// Multipliers of tau, s, h, p, N' and p1 (the order of tide::DoodsonMultipliers).
using StandardMultipliers = std::array<int, 6>;

// The Doodson multipliers of entry k (1 to 37; std::invalid_argument otherwise), as the IHO
// standard list gives the constituent of that name (nodeprcs.cpp names the rows taken).
StandardMultipliers standardMultipliers(int k);

// Writes the 37 names (M2, S2, N2, K1, ...) into entries 1 to 37.
void loadStandardNames(StandardConstituentTable& table);

// Given elements on which deriveLunarQuantities has run for their current N, w and i,
// overwrites f and u of entries 1 to 37. u is a combination of xi, nu, nu', nu'', QU and R
// reduced to [0, 2pi) radians; f is the ratio of the constituent's amplitude function of
// I (or the K1, K2, L2, M1 amplitude terms) to its mean over a nodal cycle. Solar
// constituents get f = 1, u = 0.
void computeStandardFactors(StandardConstituentTable& table, const ElementsRecord& e);

// f and u of the standard constituents at each instant of jd (Julian days, UT), each
// instant the start and the middle of its case: bit for bit the values computeStandardFactors
// gives from elementsAt(CaseInstants::at(jd[k])), with every quantity computed once per
// instant and what depends on no instant (the element polynomials, the terms of the constant
// inclination i) once per call. Row k of f and of u (numbers.size() values each, row-major)
// receives, for each entry number numbers[j] (1 to 37), its f and its u in degrees
// (standardUDegrees of the radians in [0, 2pi)). Every jd must be finite.
void standardFactorsAtInstants(std::span<const double> jd, std::span<const int> numbers, double* f,
                               double* u);

// The node sweep of the explorer, one step: sets e.N to nodeDegrees (converted by
// nodeRadians, helixor/core/astro/degrees.h: reduced to one turn, std::domain_error beyond
// kMaxNodeDegrees), derives the lunar quantities with epochJd as start and
// middle instant, and computes the table from them. Every other element of e stays as given.
void computeStandardFactorsAtNode(StandardConstituentTable& table, ElementsRecord& e,
                                  double nodeDegrees, double epochJd);

}  // namespace tide
