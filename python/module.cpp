// The compiled module of the Python package helixor (helixor._helixor, whose names the
// package gives as its own): the suite's elements, constituent tables and node factors as
// NumPy arrays, computed by the same library functions as the programs.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "python/analysis.h"
#include "python/case.h"
#include "python/conventions.h"
#include "python/data_directory.h"
#include "python/dates.h"
#include "python/errors.h"
#include "python/node_factors.h"
#include "python/prediction.h"
#include "python/stations.h"
#include "python/tcd.h"

namespace py = pybind11;

// Runs once, when Python first imports the extension, and fills the module object `m` that the
// package then reads from. Text and settings come first, then the exception classes, the
// constants, `julian_day`, and last the calls that hand `m` to the other binding sources. Later
// calls rely on state left by earlier ones: the docstring option stays in force until the body
// ends, and the exception classes are kept in static pointers that the translator uses when a
// bound function throws.
PYBIND11_MODULE(_helixor, m) {
  m.doc() =
      "The helixor / orbitron suite's tidal arguments in Python.\n\n"
      "elements() and arguments() give one case of the argument program (its elements, and\n"
      "V0, u and f of every constituent of the data files); node_factors() and\n"
      "node_factors_at_node() give orbitron's formula node factors over NumPy arrays;\n"
      "arguments_at(), yearly() and compare() give V0, u and f at any instants, the yearly\n"
      "tables and the four conventions side by side, as the batch commands do.\n"
      "Station and read_station() read a station's harmonic constants; predict(),\n"
      "predict_grid(), extremes() and datums() predict its tide; analyse() fits a record\n"
      "of heights, as `helixor analyse` does.\n\n"
      "Angles are in degrees, times are Julian days (UT; 0 h of a calendar day ends in .5).\n"
      "Dates may be given as datetime.date, datetime.datetime (naive means UTC),\n"
      "numpy.datetime64, \"YYYY/MM/DD\" or \"YYYY-MM-DD\" text, or Julian days as numbers.\n"
      "Python's and NumPy's dates are proleptic Gregorian; a date written as text is read\n"
      "in the Julian calendar before 1582 October 15 and the Gregorian from then on.\n"
      "Where an instant is asked for, text may also be an ISO 8601 time as the batch\n"
      "commands read it (2024-03-09T12:00:00.5Z, 2024-03-09T13:00+01:00; without an\n"
      "offset, UTC).\n"
      "Dates and instants lie in the years 1 to 9999, as the batch commands take them\n"
      "(Julian days 1721423.5, 0001/01/01 0 h, to 5373484.5, the end of 9999/12/31). A\n"
      "sequence of them holds dates only or Julian days only; True and False are neither.\n"
      "Text arguments must have a UTF-8 form; a data path may also be bytes, taken as\n"
      "they are. Constituent names are read from the data files as PC text (code page\n"
      "437), as the batch commands write them.\n\n"
      "Bad arguments raise ValueError; data files raise helixor.DataFileError (an OSError).";

  // Each docstring starts with its own signature in the form that gives the function its
  // __text_signature__ (and inspect.signature its parameters): "name(args)\n--\n\n".
  py::options options;
  // Must come before the first `def`: pybind11 would otherwise put its own signature line ahead of
  // the docstring, and Python would no longer find the text signature at its start.
  options.disable_function_signatures();

  // Exceptions the translator does not catch, such as the `py::value_error` thrown for bad
  // arguments, pass on to pybind11's own translators.
  pyhelixor::registerExceptions(m);
  // Worked out once, at import. A `data` of None calls `shippedDataDirectory()` afresh, so
  // assigning another value to `DATA_DIR` in Python does not move the default.
  m.attr("DATA_DIR") = pyhelixor::shippedDataDirectory();
  m.attr("__version__") = SUITE_VERSION;

  // Taking a bare `py::handle` lets any object through, None included, so `julianDays` does the
  // refusing and its messages begin with "when: ". The kind of value picks the calendar:
  // `datetime.date(1, 1, 1)` gives 1721425.5, the text "0001/01/01" gives 1721423.5.
  m.def(
      "julian_day", [](py::handle when) { return pyhelixor::julianDays(when, "when"); },
      py::arg("when"),
      "julian_day(when)\n--\n\n"
      "The Julian days (UT) of `when`: a date, a datetime, a datetime64, a date text, a\n"
      "Julian day, or an array or sequence of them. A sequence holds dates only or Julian\n"
      "days only; True and False are neither. Returns a numpy.ndarray of float64 of the\n"
      "shape of `when` (a 0-d array for one value). Dates are at 0 h, so their Julian days\n"
      "end in .5. Instants lie in the years 1 to 9999, as the batch commands take them:\n"
      "Julian days 1721423.5 (0001/01/01 0 h, Julian calendar) to 5373484.5 (the end of\n"
      "9999/12/31).\n"
      "Raises ValueError for anything that is not a date or a Julian day of that range.");

  // `options` is still alive here, so functions defined inside these calls get no generated
  // signature either and need it written in their docstrings.
  pyhelixor::defineCase(m);
  pyhelixor::defineNodeFactors(m);
  pyhelixor::defineConventions(m);
  pyhelixor::definePrediction(m);
  pyhelixor::defineTcd(m);
  pyhelixor::defineStations(m);
  pyhelixor::defineAnalysis(m);
  pyhelixor::defineAnalysis(m);
}
