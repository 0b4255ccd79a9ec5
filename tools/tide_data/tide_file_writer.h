// Writing TIDE3X.DAT and TIDE3Y.DAT in the columns the program reads (tidefile layout), with
// CR LF line ends. Numbers are written so that the program's reading of a field (its
// leading number) gives back exactly the value the text shows.
#pragma once

#include <string>
#include <vector>

#include "tools/tide_data/constituent_groups.h"
#include "tools/tide_data/wanted_list.h"

// A satellite ratio in at most 6 columns with as many decimals as fit: ".03731", "1.2345".
std::string ratioText(double ratio);

// The main line and satellite lines of one main constituent, each ended by CR LF.
std::string mainConstituentLines(const MainConstituent& c);

// The line of one shallow-water constituent, ended by CR LF.
std::string shallowWaterLine(const WantedShallow& s);
