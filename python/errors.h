// The module's exceptions: helixor.DataFileError (an OSError) for a data file that cannot be
// opened or read, with the PC error number in `pc_error`; helixor.DataHalt (a DataFileError
// whose `pc_error` is None) for a data file that contradicts itself. Bad arguments are
// ValueError.
#pragma once

#include <pybind11/pybind11.h>

namespace pyhelixor {

// Creates the exception classes in m and translates the library's exceptions into them.
void registerExceptions(pybind11::module_& m);

}  // namespace pyhelixor
