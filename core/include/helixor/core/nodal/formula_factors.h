// f and u of the formulas convention's own formulas: the 37 standard constituents' closed
// formulas (numbers 1 to 37, standard_constituents.h) and the series of the constituents the
// published yearly tables give f and u of their own (numbers 38 on: M1 as those tables
// define it, TAU1, UPS1, BET1, H1, H2, ETA2, KJ2, and GAM2 by the IHO list), each one call
// for many instants. nodal_convention.h says which constituent takes which.
#pragma once

#include <span>
#include <string_view>

#include "helixor/core/nodal/nodeprcs.h"

namespace tide {

// The number of series formulas, numbers kStandardCount + 1 to kFormulaCount.
inline constexpr int kSeriesCount = 9;
inline constexpr int kFormulaCount = kStandardCount + kSeriesCount;

// The number (kStandardCount + 1 to kFormulaCount) of the series formula of the
// constituent of that data-file name, or 0 when none is.
int seriesFormulaOf(std::string_view name);

// The series formula of number k in words ("M1 (published tables)"); empty for others.
std::string_view seriesFormulaText(int k);

// f and u (degrees in [0, 360)) of the formulas `numbers` (1 to kFormulaCount) at each
// instant of jd (Julian days, UT): row k of f and of u (numbers.size() values each) for
// instant k, as standardFactorsAtInstants lays them out, whose values the standard ones
// are. A series formula is
//   f e^{iu} = e^{i phi} sum_k c_k e^{i (a_k N + b_k p + c_k' p1)},
// N, p and p1 the mean longitudes of the Moon's ascending node, of its perigee and of the
// Sun's perigee at the instant (computeMeanElements), its complex coefficients identified
// by least squares from a national service's yearly tables of 1700-2100 (their node factors
// at mid-year and V0 + u at January 1 less this suite's V0; within 0.007 of f e^{iu} for
// M1, 0.002 for the others), GAM2's from the IHO list's Annex A (f sin u = 0.147 sin 2(N -
// p), f cos u = 1 + 0.147 cos 2(N - p)). Every jd must be finite.
void formulaFactorsAtInstants(std::span<const double> jd, std::span<const int> numbers, double* f,
                              double* u);

}  // namespace tide
