// Node factors from the shipped files against the explorer's closed formulas: f and u of
// the principal constituents at the epoch 2000.0 for four node longitudes, with the
// latitude-dependent satellites left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/main_constituents.h"
#include "helixor/core/nodal/nodeprcs.h"
#include "shipped_data.h"

using namespace tide;

using namespace shipped;
using testing_support::withoutTrailingBlanks;

TEST(NodeFactors, PrincipalConstituentsAgreeWithTheClosedFormulas) {
  const double epoch = 2451545.0;
  ElementsRecord e;
  e = computeMeanElements(loadElementPolynomials(), CaseInstants::at(epoch));
  StandardConstituentTable standard;
  loadStandardNames(standard);
  std::string table = "      N  name  f file  f formula   u file  u formula\n";
  for (double node : {0.0, 90.0, 180.0, 270.0}) {
    // Only N moves, in radians; the other mean elements stay at the epoch. The derived quantities
    // must be recomputed after N is set and before the formulas read them.
    e.N = node * kRad;
    e = deriveLunarQuantities(e, CaseInstants::at(epoch));
    computeStandardFactors(standard, e);
    const auto mains = mainConstituentsOf(mainFile(), e, latitudeFactors(50), Nodal::omit);
    for (const char* name : {"M2", "S2", "N2", "K1", "O1", "K2"}) {
      // Null marks a name that was not found, and the assertion below ends the test before either
      // pointer is read.
      const StandardConstituent* formula = nullptr;
      for (const StandardConstituent& c : standard.entry)
        if (c.name == name) formula = &c;
      const ConstituentEntry* file = nullptr;
      // Names from the file are padded with blanks to four characters, so "M2  " must be trimmed
      // to match.
      for (const ConstituentEntry& c : mains)
        if (withoutTrailingBlanks(c.name) == name) file = &c;
      ASSERT_TRUE(formula && file) << name;
      // The formula's u is in radians, the file's in degrees.
      const double uFormula = formula->u / kRad;
      EXPECT_NEAR(file->f, formula->f, 0.01) << name << " at N = " << node;
      // Compared around the circle: 359.9 against 0.1 differs by -0.2, within the half degree, not
      // by 359.8.
      EXPECT_NEAR(std::remainder(file->u - uFormula, 360.0), 0, 0.5) << name << " at N = " << node;
      char row[128];
      std::snprintf(row, sizeof row, "%7.0f  %-4s  %6.4f    %6.4f   %7.3f  %7.3f\n", node, name,
                    file->f, formula->f, std::remainder(file->u, 360.0),
                    std::remainder(uFormula, 360.0));
      table += row;
    }
  }
  // Reached even when expectations failed, so the table shows the misses.
  std::printf("%s", table.c_str());
}
