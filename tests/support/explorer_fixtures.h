// Test support for the explorer: a machine with the records of one node-vector plot.
#pragma once

#include <sstream>
#include <string>

#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/nodeprcs.h"
#include "lib/console.h"
#include "orbitron/node_plot.h"
#include "platform/machine.h"
#include "platform/scripted_backend.h"

namespace testing_support {

// A machine and the records of one plot, the elements at the epoch.
struct PlotBench {
  std::ostringstream history;
  pc::ScriptedBackend backend{std::string(), history};
  pc::Machine machine{backend, {2024, 3, 5}, "/dev/null"};
  lib::Console con{machine};
  tide::ElementsRecord e;
  tide::StandardConstituentTable table;
  PlotBench() {
    e = tide::computeMeanElements(tide::loadElementPolynomials(),
                                  tide::CaseInstants::at(tide::kEpoch2000));
    tide::loadStandardNames(table);
  }
  const pc::ScreenModel& screen() const { return machine.screen(); }
  int64_t plot(double scale, double interval, int16_t k) {
    return orbitron::plotNodeVector(con, e, table, orbitron::plotGeometry(scale), interval, k);
  }
};

// Lit pixels of the graphics screen that are not on the unit bar, which runs on row 280
// from x0 to x0 + pixelScale.
inline int litOffBar(const pc::ScreenModel& s, int x0, int pixelScale) {
  int lit = 0;
  for (int y = 0; y < pc::ScreenModel::kPixelHeight; ++y)
    for (int x = 0; x < pc::ScreenModel::kPixelWidth; ++x)
      if (s.pixel(x, y) != 0 && !(y == 280 && x >= x0 && x <= x0 + pixelScale)) ++lit;
  return lit;
}

}  // namespace testing_support
