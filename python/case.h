// elements and arguments: one case of the argument program (its elements, and its whole
// constituent table from the data files) for a date interval, under one build's rules.
#pragma once

#include <pybind11/pybind11.h>

namespace pyhelixor {

void defineCase(pybind11::module_& m);

}  // namespace pyhelixor
