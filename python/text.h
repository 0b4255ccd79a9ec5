// Text between Python and the suite: a Python string as the UTF-8 the suite reads (one that
// has no UTF-8 form is a bad argument), and the suite's own texts as Python strings: names
// of the PC character set as their Unicode characters, file paths as os.fsdecode reads them.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace pyhelixor {

// The UTF-8 of a str; ValueError naming `what` for a string that cannot be encoded (a lone
// surrogate).
std::string utf8Of(pybind11::handle text, const char* what);

// A text of the PC character set (code page 437), decoded by Python's "cp437" codec: the
// same characters as the batch commands write for it.
pybind11::str pcString(std::string_view bytes);

// Bytes of the file system (a path, a message naming one): undecodable bytes are kept as
// surrogate escapes, as os.fsdecode keeps them.
pybind11::str fileSystemString(const std::string& bytes);

}  // namespace pyhelixor
