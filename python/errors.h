// The module's exceptions: helixor.DataFileError (an OSError, with errno and filename where
// the system said why) for a data file that cannot be opened or read; helixor.DataHalt (a
// DataFileError) for a data file that contradicts itself. Bad arguments are ValueError.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace pyhelixor {

// Creates the exception classes in m and translates the library's exceptions into them
// (tide::NonFiniteValue, a prediction that would not be finite, into ValueError).
void registerExceptions(pybind11::module_& m);

// The module's rule for a result that would not be finite: ValueError ("f of K1 at ...
// would not be a finite number") unless value is finite.
void requireFinite(double value, const std::string& what);

}  // namespace pyhelixor
