// Harmonics files in TCD format in the module: read_tcd (a station of one), tcd_stations
// (its stations listed) and installed_tcd_files (the files installed), on the TCD reader
// (tcd/).
#pragma once

#include <pybind11/pybind11.h>

namespace pyhelixor {

void defineTcd(pybind11::module_& m);

}  // namespace pyhelixor
