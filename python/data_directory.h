// The data directory of a case: the one given, or the data shipped with the suite: in the
// build tree helixor-data/ beside the module file, installed the suite's data directory
// under the module's prefix.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace pyhelixor {

// The directory holding the shipped TIDE3X.DAT and TIDE3Y.DAT.
std::string shippedDataDirectory();

// `data` as a directory path: None for the shipped data, a str, bytes or os.PathLike
// otherwise; anything else raises ValueError.
std::string dataDirectoryOf(pybind11::handle data);

}  // namespace pyhelixor
