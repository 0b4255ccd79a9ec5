#include "python/text.h"

namespace py = pybind11;

namespace pyhelixor {

std::string utf8Of(py::handle text, const char* what) {
  Py_ssize_t size = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!utf8) {
    // The encoding error has to go before repr runs, and a ValueError takes its place.
    PyErr_Clear();
    throw py::value_error(std::string(what) + ": " + py::repr(text).cast<std::string>() +
                          " holds a character that has no UTF-8 form (a lone surrogate)");
  }
  // Built with the size, so embedded null characters survive.
  return std::string(utf8, static_cast<size_t>(size));
}

py::str pcString(std::string_view bytes) {
  // Python's own code page 437: bytes 0-127 as ASCII, 128-255 as the characters of the PC's
  // glyphs, the same as the batch commands' decoding.
  PyObject* text =
      PyUnicode_Decode(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "cp437", "strict");
  if (!text) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

py::str fileSystemString(const std::string& bytes) {
  PyObject* text =
      PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
  if (!text) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

}  // namespace pyhelixor
