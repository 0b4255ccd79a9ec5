// Numbers handed in from Python: Python's int and float and NumPy's integer and floating
// scalars (numpy.float32, numpy.int64, ...) alike, never a truth value (bool, numpy.bool_),
// which Python counts among the ints.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

namespace pyhelixor {

// The value of a real number (int, float, a NumPy integer or floating scalar), or empty for
// anything else and for an int too large for a double.
std::optional<double> realNumberOf(pybind11::handle value);

// The value of a whole number (int, a NumPy integer scalar), or empty for anything else and
// for one beyond a long long.
std::optional<long long> wholeNumberOf(pybind11::handle value);

}  // namespace pyhelixor
