// The library path's whole constituent set: the data files' constituents and those of the
// library file of the data directory (more main constituents, compounds formed by their
// names), as one model for argumentsAt and the prediction, and names looked up in it.
#pragma once

#include <optional>
#include <string_view>

#include "helixor/core/constituents/constituent_model.h"

namespace tide {

// The library file's name in the data directory.
inline constexpr const char* kLibraryConstituentFile = "constituents-library.txt";

// Given the texts of TIDE3X.DAT, TIDE3Y.DAT and the library file, returns one model:
// mains are the data file's mains then the library file's, compounds the data file's
// compounds then the library file's (so constituent i of the data files' own model is
// constituent i of this one for the mains, and shifts by the library mains for the
// compounds). The library file holds, in any order:
//   - '#' comment lines and blank lines;
//   - main and satellite lines in the columns of TIDE3X.DAT (they begin with a blank);
//   - compound lines "NAME = FORMULA", NAME formed by readCompoundName from the mains and
//     FORMULA its text() ("2MO5 = 2 M2 + O1"), which must agree.
// Throws DataFileDamaged (naming the library file) when a compound's name forms none, forms
// another formula than written or needs a main constituent that neither file has, and when
// a name is there twice; the reader's errors pass through.
ConstituentModel readLibraryConstituentModel(tidefile::LineSource& mainFile,
                                             tidefile::LineSource& compoundFile,
                                             tidefile::LineSource& libraryFile);

// The library path's set of a data directory and which files it came from.
struct ConstituentSet {
  ConstituentModel model;
  bool library = false;  // whether the library file was there (and read)
  // "data files and library" or "data files": what the outputs call the set.
  const char* name() const { return library ? "data files and library" : "data files"; }
};

// The same from a data directory: TIDE3X.DAT, TIDE3Y.DAT, then the library file where the
// directory has one (a directory without it gives the data files' constituents alone; a
// library file that is there but cannot be opened or read fails as the others do).
ConstituentSet readConstituentSet(tidefile::DataFiles& files);
// readConstituentSet(files).model.
ConstituentModel readLibraryConstituentModel(tidefile::DataFiles& files);

// Given a model and a constituent's name as a user or a station file writes it, returns
// the index of that constituent (mains first, then compounds, as identity counts): first
// through canonicalConstituentName (the IHO list's names and the usual aliases of the data
// files' constituents), then by the name itself as normalisedConstituentName gives it
// among the model's names. No value when the model has no such constituent.
std::optional<size_t> findConstituent(const ConstituentModel& model, std::string_view name);

}  // namespace tide
