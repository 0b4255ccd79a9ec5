// Node factors f and nodal corrections u of orbitron's 37 standard constituents, by closed
// formulas in the lunar-orbit quantities of an ElementsRecord. Entry 0 of the table is a
// valid, empty constituent that is never written.
#pragma once

#include <array>
#include <string>

#include "astro/elements.h"

struct StandardConstituent {
  std::string name;
  double f = 0;  // node factor
  double u = 0;  // nodal correction, radians in [0, 2pi] after a computation
};

struct StandardConstituentTable {
  std::array<StandardConstituent, 38> entry;
};

void loadStandardNames(StandardConstituentTable& table);

// Overwrites f and u of entries 1 to 37 from e, which must have had deriveLunarQuantities
// run on its current N, w and i.
void computeStandardFactors(StandardConstituentTable& table, const ElementsRecord& e);
