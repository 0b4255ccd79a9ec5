// The nodal convention of a prediction or an analysis, named in every call and output: where
// f and u of each constituent come from. One rule for both, so that constants analysed under
// a convention predict their record back under the same one.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"

namespace tide {

enum class NodalConvention {
  // The standard formulas (standard_constituents.h) for a constituent that is one of the 37;
  // a compound that is none takes f and u from its components (f the product of theirs to
  // the powers |c|, u the sum c u), each component by its formula, or f = 1, u = 0 where it
  // has none; any other constituent has f = 1, u = 0. The practice behind the constants
  // national services publish.
  formulas,
  satellites,  // the data files' satellites, latitude factors at the station's latitude
  omit,        // the data files' satellites without the latitude-dependent ones
  fixed,       // the data files' satellites with the fixed latitude factors (50 degrees)
};

// "formulas", "satellites", "omit" or "fixed".
const char* nodalConventionKey(NodalConvention nodal);

// The standard formulas that make f and u of constituent i of the model under
// NodalConvention::formulas: pairs of a standard constituent's number (1 to 37; 0 for a
// component that has no formula, which contributes f = 1, u = 0) and its coefficient. Empty
// for a constituent with no formula at all (f = 1, u = 0).
std::vector<std::pair<int, double>> formulaTerms(const ConstituentModel& model, size_t i);

}  // namespace tide
