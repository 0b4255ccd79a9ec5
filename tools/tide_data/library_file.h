// The library path's constituent file (data/constituents-library.txt): main constituents
// derived from the catalogue as for TIDE3X.DAT, and compounds formed by their names, beyond
// what the data files hold and not held to their limits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/constituents/compound_names.h"
#include "tools/tide_data/tide_files.h"

struct LibraryFile {
  WantedList wanted;
  std::vector<MainConstituent> mains;
  std::vector<tide::CompoundFormula> compounds;
  std::string text;  // the file, LF line ends
};

// Given the catalogue, the library's list (tools/constituents-library.txt: main
// constituents as in the data files' list, compounds by name alone) and the data files made
// from the same catalogue, returns the library file. Throws std::runtime_error naming the
// list's line when a name is the data files' already (or an alias of one, or twice), a main
// constituent shares its group with another that is not conventional, a compound's name
// forms none, or a component is no main constituent of either file.
LibraryFile makeLibraryFile(std::string_view catalogueText, std::string_view libraryListText,
                            const TideFiles& dataFiles);
