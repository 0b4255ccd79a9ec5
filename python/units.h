// The library's values in the units the module hands out, converted as the batch commands
// convert them, and the elements of orbitron's node sweep.
#pragma once

#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/elements.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/standard_constituents.h"

namespace pyhelixor {

inline constexpr double kElementsEpochJd = tide::kEpoch2000;

// The mean elements of orbitron's explorer and `orbitron table --node`: everything at the
// epoch 2000.0, start and middle instant both; the node sweep derives the rest per node.
inline tide::ElementsRecord elementsAtEpoch2000() {
  tide::ElementsRecord e;
  e = tide::computeMeanElements(tide::loadElementPolynomials(),
                                tide::CaseInstants::at(tide::kEpoch2000));
  return e;
}

}  // namespace pyhelixor
