// The terms of the standard formulas behind f and u of each constituent under the formulas
// convention: one rule for prediction and analysis, so that constants analysed under it
// predict their record back under the same one.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/nodal.h"

namespace tide {

// The standard formulas that make f and u of constituent i of the model under
// Nodal::formulas: pairs of a standard constituent's number (1 to 37; 0 for a
// component that has no formula, which contributes f = 1, u = 0) and its coefficient. Empty
// for a constituent with no formula at all (f = 1, u = 0).
std::vector<std::pair<int, double>> formulaTerms(const ConstituentModel& model, size_t i);

}  // namespace tide
