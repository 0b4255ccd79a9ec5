/*
 * Turns a Python object into a double or a long long, and answers with an empty optional, not a
 * Python error, when it does not fit; truth values are turned away first, then the type is
 * checked, then the value is converted.
 */
#include "python/numbers.h"

namespace py = pybind11;

namespace pyhelixor {

namespace {

bool isTruthValue(py::handle value) {
  return PyBool_Check(value.ptr()) ||
         py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

bool isNumpyScalarOf(py::handle value, const char* kind) {
  return py::isinstance(value, py::module_::import("numpy").attr(kind));
}

}  // namespace

std::optional<double> realNumberOf(py::handle value) {
  // Must come before PyLong_Check: bool is a subclass of int, so True would pass as 1.
  if (isTruthValue(value)) return std::nullopt;
  if (!(PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr()) ||
        isNumpyScalarOf(value, "integer") || isNumpyScalarOf(value, "floating")))
    return std::nullopt;
  try {
    return py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
  } catch (py::error_already_set&) {
    return std::nullopt;  // an int beyond a double's range
  }
}

std::optional<long long> wholeNumberOf(py::handle value) {
  if (isTruthValue(value)) return std::nullopt;
  if (!(PyLong_Check(value.ptr()) || isNumpyScalarOf(value, "integer"))) return std::nullopt;
  // NumPy's integers (numpy.uint64 too) give their value as a Python int.
  py::object whole = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!whole) {
    // A Python error left pending would surface in some later, unrelated call.
    PyErr_Clear();
    return std::nullopt;
  }
  int overflow = 0;
  const long long v = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
  // -1 is also a valid value, so only PyErr_Occurred tells it from a failure.
  if (overflow != 0 || (v == -1 && PyErr_Occurred())) {
    PyErr_Clear();
    return std::nullopt;
  }
  return v;
}

}  // namespace pyhelixor
