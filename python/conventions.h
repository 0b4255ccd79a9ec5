// arguments_at, yearly and compare: V0, u and f at any instants, the yearly tables and the
// four conventions side by side, the values of `helixor arguments`, `yearly` and `compare`.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace pyhelixor {

void defineConventions(pybind11::module_& m);

// The spellings of a constituents= argument: one name, names separated by commas, or a
// sequence of names; ValueError for anything else or for no name.
std::vector<std::string> constituentSpellings(pybind11::handle constituents);

}  // namespace pyhelixor
