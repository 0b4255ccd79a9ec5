// analyse: a record of heights fitted by the core's harmonic analysis, the constants as
// NumPy arrays and as a station dict in the station-file form the prediction takes, the
// values of `helixor analyse`.
#pragma once

#include <pybind11/pybind11.h>

namespace pyhelixor {

void defineAnalysis(pybind11::module_& m);

}  // namespace pyhelixor
