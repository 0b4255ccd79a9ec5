// node_factors and node_factors_at_node: the formula node factors of the 37 standard
// constituents over arrays of instants or of node longitudes, computed outside the GIL.
#pragma once

#include <pybind11/pybind11.h>

namespace pyhelixor {

void defineNodeFactors(pybind11::module_& m);

}  // namespace pyhelixor
