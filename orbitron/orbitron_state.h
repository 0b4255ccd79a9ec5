// Program-wide state of the node-factor explorer, owned by its driver and handed to the
// menu and the plot: the console, the title line, the built-in tables, the elements record
// and where finished plots are saved.
#pragma once

#include <string>

#include "helixor/core/astro/elements.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/nodal/nodeprcs.h"
#include "lib/console.h"
#include "orbitron/plot_files.h"

namespace orbitron {

struct OrbitronState {
  explicit OrbitronState(pc::Machine& machine) : con(machine) {}

  lib::Console con;
  std::string titleLine;  // 73 characters, built at start-up
  tide::ElementPolynomials polynomials{};
  tide::ElementsRecord elements;
  tide::StandardConstituentTable table;
  PlotFiles plots;
};

}  // namespace orbitron
