// The IHO list of tidal constituents as the fixture tests/core/fixtures/iho_constituents.txt
// holds it (written by tools/iho_constituent_fixture.py): per row the name, the speed as
// printed and its decimals, the six Doodson multipliers, the phase in quarter turns and the
// nodal code.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"

namespace testing_support {

struct IhoRow {
  std::string name, speedText, nodal;
  double speed = 0;
  int decimals = 0;
  tide::DoodsonMultipliers k{};
  int quarterTurns = 0;
};

inline std::vector<IhoRow> ihoList() {
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/tests/core/fixtures/iho_constituents.txt");
  std::vector<IhoRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    IhoRow r;
    w >> r.name >> r.speedText >> r.decimals;
    for (int& k : r.k) w >> k;
    w >> r.quarterTurns >> r.nodal;
    r.speed = std::stod(r.speedText);
    rows.push_back(r);
  }
  return rows;
}

}  // namespace testing_support
