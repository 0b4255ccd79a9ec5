// The Python module helixor: the suite's elements, constituent tables and node factors as
// NumPy arrays, computed by the same library functions as the programs.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "python/dates.h"

namespace py = pybind11;

PYBIND11_MODULE(helixor, m) {
  m.doc() =
      "The helixor / orbitron suite's tidal arguments in Python.\n\n"
      "Angles are in degrees, times are Julian days (UT; 0 h of a calendar day ends in .5).\n"
      "Dates may be given as datetime.date, datetime.datetime (naive means UTC),\n"
      "numpy.datetime64, \"YYYY/MM/DD\" or \"YYYY-MM-DD\" text, or Julian days as numbers.\n"
      "Python's and NumPy's dates are proleptic Gregorian; a date written as text is read\n"
      "in the Julian calendar before 1582 October 15 and the Gregorian from then on.";

  m.def(
      "julian_day", [](py::handle when) { return pyhelixor::julianDays(when, "when"); },
      py::arg("when"),
      "julian_day(when) -> numpy.ndarray of float64\n\n"
      "The Julian days (UT) of `when`: a date, a datetime, a datetime64, a date text, a\n"
      "Julian day, or an array or sequence of them. The result has the shape of `when` (a\n"
      "0-d array for one value). Dates are at 0 h, so their Julian days end in .5.\n"
      "Raises ValueError for anything that is not a date or a finite Julian day.");
}
