// V0, u and f of every constituent of the data files with every element taken at one
// instant: the time-of-day part of V0 included, the node and the perigees at that instant,
// for any number of instants at once.
#pragma once

#include <span>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/latitude_factors.h"

namespace tide {

// Where argumentsAt writes: three arrays of times.size() * model.size() values each, row
// by row (the constituents of the first instant, then of the second, ...); constituent c of
// instant t is at t * model.size() + c.
struct ArgumentArrays {
  std::span<double> V0;  // degrees, [0, 360)
  std::span<double> u;   // degrees: a main constituent's in [-90, 270), a compound's in
                         // [-180, 180); under the formulas a standard one's in [0, 360)
  std::span<double> f;   // dimensionless
};

// Given the constituent model, instants as Julian days (UT; any time of day), the nodal
// convention and its latitude factors (read only for Nodal::satellites), writes V0, u and f
// of every constituent at every instant. At each instant the mean elements s, h, p,
// p1 and N come from the polynomials of mean_elements.h at that instant (ephemeris time),
// and
//   V0 = k1 tau + k2 s + k3 h + k4 p - k5 N + k6 p1 + 2 pi q,
//   tau = h - s + 2 pi (jd + 0.5 - floor(jd + 0.5)),
// the hour angle of the mean Sun less half a turn (the half turn is in the phases q of the
// data file), so that at 0 h tau is the interval case's h - s. u and f are the satellite
// sums of the arguments table (Doodson 1921; Foreman 1977) with p, N and p1 of the instant:
//   f cos u = 1 + sum r cos a,  f sin u = sum r sin a,  a = dp p - dN N + dp1 p1 + 2 pi q',
// and a compound's V0 and u are the combinations of its components', f the product of
// their f to the powers |c|, all as the arguments table forms them, operation for
// operation: at 0 h of an interval's start V0 is the interval case's, and u and f at an
// instant are the interval case's whose p, p1 and N are that instant's.
// Under Nodal::formulas V0 is the same, and u and f are those of the standard formulas at
// the instant (standardFactorsAtInstants, nodeprcs.h) for a standard constituent, and for
// any other the combination of its terms (formulaTerms, nodal_convention.h): f the product
// of the components' f to the powers |c|, u the sum of c u; f = 1, u = 0 without a formula.
// These are the f and u a TidePredictor under the formulas takes (its exactFactors).
// Throws std::invalid_argument when an array is not times.size() * model.size() long.
void argumentsAt(const ConstituentModel& model, std::span<const double> julianDays, Nodal nodal,
                 const LatitudeFactors& factors, const ArgumentArrays& out);

// V0 alone of every constituent at every instant: argumentsAt's, the same bits, without the
// work of u and f. V0 holds times.size() * model.size() values as ArgumentArrays::V0. Throws
// std::invalid_argument when it is not that long.
void equilibriumArgumentsAt(const ConstituentModel& model, std::span<const double> julianDays,
                            std::span<double> V0);

}  // namespace tide
