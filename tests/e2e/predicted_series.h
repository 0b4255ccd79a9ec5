// Test support: heights predicted by the suite's TidePredictor from known constants, for the
// analysis round trips. In a source of its own: prediction.h and analysis.h are not
// included together.
#pragma once

#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"

namespace testing_support {

struct KnownConstant {
  std::string name;
  double amplitude = 0, phase = 0;
};

// Given the model, the constants (names looked up in it), Z0, the nodal convention by its
// key ("satellites", "omit", "fixed", "formulas"), the latitude and the instants (Julian
// days UT), returns h = Z0 + sum f H cos(V0 + u - g) at each instant by the direct sum.
std::vector<double> predictedHeights(const tide::ConstituentModel& model,
                                     const std::vector<KnownConstant>& constants, double z0,
                                     const std::string& nodal, double latitude,
                                     const std::vector<double>& julianDays);

}  // namespace testing_support
