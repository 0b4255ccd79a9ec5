// The whole derivation: from the catalogue text and the list of wanted constituents to the
// texts of TIDE3X.DAT and TIDE3Y.DAT, with the derived records kept for reports and tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/tide_data/constituent_groups.h"
#include "tools/tide_data/wanted_list.h"

struct TideFiles {
  std::vector<CatalogueTerm> catalogue;
  WantedList wanted;
  std::vector<MainConstituent> mains;
  std::string mainFile;     // TIDE3X.DAT
  std::string shallowFile;  // TIDE3Y.DAT
};

// Throws std::runtime_error when the list asks for something the files cannot hold: a name
// twice, a shallow-water component that is not among the first 45 main constituents, more
// entries than the constituent table has.
TideFiles makeTideFiles(std::string_view catalogueText, std::string_view wantedListText);

// A plain-text account of the derivation: per main constituent its line, satellites and
// the terms left out, for the person who regenerates the files.
std::string derivationReport(const TideFiles& files);
