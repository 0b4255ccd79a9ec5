/*
 * Gives Python a station object and the functions that predict heights, currents, high and low
 * waters and datums from it. A station comes from a record, a file or a catalogue, its
 * constituents tied by index to a shared model, and a subordinate station is kept with its
 * reference. Each prediction function checks its arguments, settles the nodal and pace
 * conventions, computes through the tide library and packs the values into NumPy arrays or a dict.
 * Code that runs with the GIL released keeps to C++ data and takes the lock again to look for
 * Ctrl-C, which then travels out as an Interrupted exception.
 */
#include "python/prediction.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/errors.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/time/calendar.h"
#include "helixor/core/time/instants.h"
#include "helixor/core/usecases/data_set.h"
#include "helixor/core/usecases/find_station.h"
#include "helixor/core/usecases/station_current.h"
#include "helixor/core/usecases/station_curve.h"
#include "helixor/core/usecases/station_events.h"
#include "helixor/core/usecases/station_prediction.h"
#include "python/blocks.h"
#include "python/data_directory.h"
#include "python/dates.h"
#include "python/errors.h"
#include "python/numbers.h"
#include "python/stations.h"
#include "python/text.h"

using tide::ConstituentModel;
using tide::FactorPace;
using tide::Nodal;
using tide::TidePredictor;

namespace py = pybind11;

namespace pyhelixor {
namespace {

// A station and the constituent model its indices refer to; a subordinate with its
// reference station.
struct PyStation {
  tide::Station station;
  // resolveStation compares this pointer, not the contents of the models, to decide whether two
  // stations were read with the same data.
  std::shared_ptr<const ConstituentModel> model;
  // Filled by resolveStation or findStation. Where it is set, the constants to predict with are
  // the reference's, and the station itself contributes its offsets.
  std::optional<tide::Station> reference;
  tide::StationToPredict target() const { return {station, reference}; }
};

// Stations and stationModel both get their model through this one route, so equal directories lead
// to the same openDataSet call.
std::shared_ptr<const ConstituentModel> libraryModel(py::handle data) {
  const std::string directory = dataDirectoryOf(data);
  return tide::openDataSet(directory);
}

// Accepts only True and False themselves. Judging by truthiness would take the text "False" as
// true, and numpy.bool_ and 1 are refused as well. Python has a single True object, so comparing
// pointers is enough.
bool flagOf(py::handle value, const char* what) {
  if (!PyBool_Check(value.ptr()))
    throw py::value_error(std::string(what) + ": True or False is needed");
  return value.ptr() == Py_True;
}

// The skipped constituents as one warning (SkippedConstituentWarning), or nothing.
void warnSkipped(const tide::Station& s, const std::string& source) {
  // Without skipped constituents there is no warning at all, not an empty one.
  if (s.skipped.empty()) return;
  std::string text = source + ": " + std::to_string(s.skipped.size()) + " constituent" +
                     (s.skipped.size() == 1 ? "" : "s") + " skipped:";
  // Joins the entries into a single message, with a comma before each but the first: "FILE: 2
  // constituents skipped: A (...), B (...)".
  for (size_t k = 0; k < s.skipped.size(); ++k) {
    const tide::SkippedConstituent& c = s.skipped[k];
    char amplitude[32];
    // Four significant digits, so 0.0123456 is written as 0.01235; the buffer has room for any
    // double in this format, exponent and sign included.
    std::snprintf(amplitude, sizeof amplitude, "%.4g", c.amplitude);
    text += std::string(k ? "," : "") + " " + c.name + " (amplitude " + amplitude + " " +
            tide::heightUnitName(s.unit) + ", " + c.reason + ")";
  }
  // Looked up in the module on each call, under the name that definePrediction gives it, so a
  // user's warning filters see the same class.
  py::object category = py::module_::import("helixor._helixor").attr("SkippedConstituentWarning");
  // A non-zero result means that the user's filters turned the warning into an exception. That
  // exception must go on to the caller, and the station is then not returned.
  if (PyErr_WarnEx(category.ptr(), text.c_str(), 2) != 0) throw py::error_already_set();
}

// Declared ahead because resolveStation uses it before its definition further down.
std::string textArgument(py::handle value, const char* what, const char* choices);

// A subordinate's reference (a helixor.Station, or None) and the unit asked for ("m", "ft"
// or None for the station's own) applied to the station read.
void resolveStation(PyStation& s, py::handle reference, py::handle units) {
  // Holds a copy of the reference's station, so the caller's Station object is left as it is when
  // the units are converted later.
  std::optional<tide::Station> given;
  if (!reference.is_none()) {
    if (!py::isinstance<PyStation>(reference))
      throw py::value_error("reference: a helixor.Station (the subordinate's reference) or None");
    const PyStation& r = reference.cast<const PyStation&>();
    // Constituents are held as indices into the model, so a reference read with another model
    // could have its indices point at other constituents.
    if (r.model != s.model)
      throw py::value_error("reference: a station read with the same data directory is needed");
    given = r.station;
  }
  // A reference that would have no effect is refused, so that a caller who mistook the kind of
  // station learns of it.
  if (given && !s.station.offsets)
    throw py::value_error("reference: the station is no subordinate station");
  // A tide::StationFileError becomes helixor.StationFileError (a ValueError).
  tide::StationToPredict t = tide::resolveReference(s.station, [&](const std::string& name) {
    // Throwing from the callback ends the call with words that name the station to pass, so a
    // subordinate without its reference never becomes a Station.
    if (!given)
      throw tide::StationFileError("give it as reference=helixor.read_station(...) for " + name);
    return *given;
  });
  // The conversion comes after the reference is resolved, because it works on the pair: station
  // and reference have to change units together, or offsets and heights would no longer agree.
  if (!units.is_none()) {
    const std::string u = textArgument(units, "units", "\"m\", \"ft\" or None");
    if (u != "m" && u != "ft")
      throw py::value_error("units: \"" + u + "\" is not one of \"m\", \"ft\" or None");
    t = tide::inUnit(std::move(t), u == "m" ? tide::HeightUnit::metres : tide::HeightUnit::feet);
  }
  // Both halves go back into s, so that later calls find the station resolved and in the unit
  // asked for.
  s.station = std::move(t.station);
  s.reference = std::move(t.reference);
}

// The shared end of reading a record or a file. The model has to be there first, because the
// reader looks names up in it; the warning comes last, so that a station refused on the way raises
// its error without a warning before it.
PyStation stationOfText(const std::string& text, const std::string& source, bool strict,
                        py::handle data, py::handle reference, py::handle units) {
  PyStation s;
  s.model = libraryModel(data);
  tide::StationReadOptions options;
  options.strict = strict;
  // A tide::StationFileError becomes helixor.StationFileError (a ValueError).
  s.station = tide::readStationText(text, source, *s.model, options);
  resolveStation(s, reference, units);
  warnSkipped(s.station, source);
  return s;
}

PyStation stationOfRecord(py::handle record, py::handle strict, py::handle data,
                          py::handle reference, py::handle units) {
  if (!py::isinstance<py::dict>(record))
    throw py::value_error(
        "record: a dict is needed ({\"name\", \"latitude\", \"longitude\", \"constituents\": "
        "[{\"name\", \"amplitude\", \"phase\"}], ...}, or a service's or database's record)");
  const bool isStrict = flagOf(strict, "strict");
  std::string text;
  try {
    // The dict is written out as JSON so that it passes through the same reader as a file.
    // allow_nan=False makes NaN and infinity an error, since JSON has no such numbers, and a value
    // that json cannot write, such as a set, is refused at this point too.
    text = py::module_::import("json")
               .attr("dumps")(record, py::arg("allow_nan") = false)
               .cast<std::string>();
  } catch (py::error_already_set& e) {
    throw py::value_error(std::string("record: not a JSON record: ") + e.what());
  }
  // "station record" takes the place that a file name has in the reader's messages.
  return stationOfText(text, "station record", isStrict, data, reference, units);
}

// The text of the station file at path (`name`, its bytes): FileNotFoundError,
// IsADirectoryError, PermissionError, ... with the path as open() raises them; OSError for a
// device, FIFO or socket (not waited for) and for a file larger than kMaxStationFileBytes.
std::string stationFileText(py::handle path, const std::string& name) {
  // Works through Python's os module, not C++ streams, so that a failure to open arises as the
  // matching OSError subclass with the path in it.
  const py::module_ os = py::module_::import("os");
  const py::module_ stat = py::module_::import("stat");
  // O_NONBLOCK keeps the opening of a FIFO that nobody writes to from waiting for ever; it makes
  // no difference to a regular file. O_CLOEXEC keeps the descriptor out of programs started
  // meanwhile.
  const int flags = py::int_(os.attr("O_RDONLY")).cast<int>() |
                    py::int_(os.attr("O_NONBLOCK")).cast<int>() |
                    py::int_(os.attr("O_CLOEXEC")).cast<int>();
  const py::object fd = os.attr("open")(path, flags);
  auto refuse = [&](const std::string& why) {
    os.attr("close")(fd);
    const py::object error =
        py::reinterpret_borrow<py::object>(PyExc_OSError)(fileSystemString(name + ": " + why));
    PyErr_SetObject(PyExc_OSError, error.ptr());
    throw py::error_already_set();
  };
  // Asks about the open descriptor, not the path, so the tests below hold for the very file that
  // is read even if the path comes to name another one in between.
  const py::object st = os.attr("fstat")(fd);
  const py::object mode = st.attr("st_mode");
  if (stat.attr("S_ISDIR")(mode).cast<bool>()) {
    os.attr("close")(fd);
    // errno is set by hand because the next call picks the exception class from it: EISDIR gives
    // IsADirectoryError, with the path as the caller wrote it.
    errno = EISDIR;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.ptr());
    throw py::error_already_set();
  }
  if (!stat.attr("S_ISREG")(mode).cast<bool>())
    refuse("is not a regular file (a device, FIFO or socket)");
  const size_t limit = tide::kMaxStationFileBytes;
  const std::string tooLarge =
      "is larger than " + std::to_string(limit / (1024 * 1024)) + " MiB, too large to be read";
  // The reported size is tested before any reading, so a file known to be too large costs no
  // memory.
  if (st.attr("st_size").cast<py::ssize_t>() > static_cast<py::ssize_t>(limit)) refuse(tooLarge);
  std::string text;
  try {
    while (true) {
      // Asks for up to 65,536 bytes; a read may return fewer before the end of the file, so only
      // an empty result ends the loop.
      const py::bytes part = os.attr("read")(fd, 1 << 16);
      const std::string bytes = part;
      if (bytes.empty()) break;
      text += bytes;
      if (text.size() > limit) refuse(tooLarge);
    }
  } catch (py::error_already_set&) {
    os.attr("close")(fd);
    throw;
  }
  os.attr("close")(fd);
  return text;
}

// Checks the kind of path, then keeps it in two forms: the caller's object is what gets opened,
// and its bytes in the file system's encoding serve for messages.
PyStation readStation(py::handle path, py::handle strict, py::handle data, py::handle reference,
                      py::handle units) {
  const bool isStrict = flagOf(strict, "strict");
  // An int is not taken, although Python's own open() would accept it as a descriptor.
  if (!py::isinstance<py::str>(path) && !py::isinstance<py::bytes>(path) &&
      !py::hasattr(path, "__fspath__"))
    throw py::value_error("path: a str, bytes or os.PathLike is needed");
  // fsencode also handles names that are not valid UTF-8, which Python carries in a str as
  // surrogate escapes.
  const std::string name = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
  if (name.find('\0') != std::string::npos)
    // As open() says it.
    throw py::value_error("path: the file name holds a NUL character");
  const std::string text = stationFileText(path, name);
  return stationOfText(text, name, isStrict, data, reference, units);
}

// The station a query names: a path that is there is read as its file (read_station);
// otherwise an id or a name among the catalogues of the call, then the file.
PyStation findStation(py::handle query, py::handle catalogues, py::handle strict, py::handle data) {
  // Checked before any branch, so a bad strict is refused in the same way whether the query turns
  // out to be a file or a name.
  const bool isStrict = flagOf(strict, "strict");
  // A path object can only mean a file, while a str may be a path, an id or a name and needs the
  // tests below.
  if (!py::isinstance<py::str>(query) && py::hasattr(query, "__fspath__"))
    return readStation(query, strict, data, py::none(), py::none());
  if (!py::isinstance<py::str>(query))
    throw py::value_error("query: a station's id or name (str), or a path, is needed");
  const std::string q = utf8Of(query, "query");
  const py::module_ os = py::module_::import("os");
  // A path that exists wins over the catalogues: with a file called "Brest" in the current
  // directory, the query "Brest" reads that file. A directory counts as existing too and is then
  // refused by readStation.
  if (os.attr("path").attr("exists")(query).cast<bool>())
    return readStation(query, strict, data, py::none(), py::none());
  PyStation s;
  // Needed before the catalogues, whose records are read against this model, just as a file would
  // be.
  s.model = libraryModel(data);
  tide::StationReadOptions options;
  options.strict = isStrict;
  const tide::StationDirectory directory =
      stationDirectory(catalogues, dataDirectoryOf(data), *s.model, options);
  // The path is not there: the catalogues' words say so, with the sources asked.
  const tide::StationFileReader noFile = [](const std::string& path) -> tide::Station {
    throw tide::StationFileError(path + ": no such file");
  };
  tide::FoundStation found = tide::findStation(directory, q, noFile);
  s.station = std::move(found.station);
  // A subordinate station's reference, from the same catalogues.
  if (s.station.offsets) {
    // The callback looks the reference up by its name in the same directory of stations, so unlike
    // resolveStation this route asks nothing more of the caller.
    tide::StationToPredict t = tide::resolveReference(s.station, [&](const std::string& name) {
      return tide::findStation(directory, name, noFile).station;
    });
    s.station = std::move(t.station);
    s.reference = std::move(t.reference);
  }
  warnSkipped(s.station, found.source);
  return s;
}

// Checks the type only, and choices serves the wording of that refusal alone; whether the text is
// one of the choices is for the caller to test. Bytes are not taken for text.
std::string textArgument(py::handle value, const char* what, const char* choices) {
  if (!py::isinstance<py::str>(value))
    throw py::value_error(std::string(what) + ": one of " + choices + " is needed");
  return utf8Of(value, what);
}

// How f and u are obtained and how often they are renewed, the two settings each prediction starts
// from. conventionOf returns it with both members decided or throws.
struct Convention {
  Nodal nodal = Nodal::formulas;
  FactorPace pace = FactorPace::yearly;
};

// The station whose constants are predicted: a subordinate's reference, else the station.
const tide::Station& constantsOf(const PyStation& s) {
  // Returns a reference into s, so it must not be used after s is gone.
  return s.reference ? *s.reference : s.station;
}

// Settles the nodal convention first: the argument, else the one in the station's file, else
// "formulas". The pace follows: the argument, else the default that belongs to that convention.
Convention conventionOf(const PyStation& ps, py::handle nodal, py::handle pace) {
  Convention c;
  // For a subordinate this holds the reference station, as its constants are the ones predicted;
  // the reference's nodal setting and latitude therefore count, not the subordinate's.
  const PyStation s{constantsOf(ps), ps.model, std::nullopt};
  const char* nodalChoices = "\"formulas\", \"satellites\", \"omit\", \"fixed\" or None";
  std::string n = nodal.is_none() ? s.station.nodal.value_or("formulas")
                                  : textArgument(nodal, "nodal", nodalChoices);
  // A name from the station's file passes through the same test as one from the caller, so an
  // unknown one is refused whichever way it came.
  if (const std::optional<Nodal> named = tide::nodalNamed(n))
    c.nodal = *named;
  else
    throw py::value_error("nodal: \"" + n + "\" is not one of " + nodalChoices);
  // A subordinate's own latitude does not help: the latitude must be that of the station whose
  // constants are used.
  if (c.nodal == Nodal::satellites && !s.station.latitude)
    throw py::value_error(
        "nodal=\"satellites\" takes the station's latitude, and the station gives none");
  const char* paceChoices = "\"every\", \"daily\", \"interval\", \"yearly\" or None";
  if (pace.is_none()) {
    // Depends on the convention just settled, so this cannot move above the nodal part: the
    // formulas default to the yearly pace, the others to every instant.
    c.pace = tide::defaultPace(c.nodal);
    return c;
  }
  const std::string p = textArgument(pace, "pace", paceChoices);
  if (const std::optional<FactorPace> named = tide::paceNamed(p))
    c.pace = *named;
  else
    throw py::value_error("pace: \"" + p + "\" is not one of " + paceChoices);
  return c;
}

// The height above the station datum of `datum`, a name among the station's levels.
double datumHeight(const PyStation& s, py::handle datum) {
  // Turns the library's error into words about the Python argument. A name that the station has
  // but that is no level is told apart from a name it lacks, and both messages list the usable
  // levels, or say that there are none.
  const std::string name = textArgument(datum, "datum", "a datum's name or None");
  try {
    return tide::datumHeight(s.station, name);
  } catch (const tide::StationOptionError& e) {
    const std::string given =
        e.levels().empty() ? std::string("; it gives none") : "; it gives " + e.levels();
    if (e.kind() == tide::StationOptionError::Kind::datumNotALevel)
      throw py::value_error("datum: \"" + name + "\" is " + e.why() +
                            ", not a level that heights can be given above" + given);
    throw py::value_error("datum: the station gives no datum \"" + name + "\"" + given);
  }
}

// The datum `datum` names: "chart" for the station's chart datum, "msl" for mean sea level
// (none), or a datum's name.
std::optional<std::string> datumNamed(const PyStation& s, py::handle datum) {
  if (datum.is_none()) return std::nullopt;
  const std::string name =
      textArgument(datum, "datum", "a datum's name, \"chart\", \"msl\" or None");
  // The error caught below is worded for a station without a chart datum. Callers pass the
  // returned name on to datumHeight, which checks that it is a level of the station.
  try {
    return tide::datumNamed(s.station, name);
  } catch (const tide::StationOptionError& e) {
    throw py::value_error(
        "datum: \"" + name + "\": the station names no chart datum among its datums" +
        (e.levels().empty() ? std::string("; it gives none") : "; it gives " + e.levels()));
  }
}

// What is added to heights about the mean level to make them heights above `datum`: None
// for none (heights about MSL); "chart", "msl" or a datum's name among the station's datums.
double datumOffset(const PyStation& s, py::handle datum) {
  if (s.reference) return 0;  // a subordinate's curve is above its chart datum already
  const std::optional<std::string> named = datumNamed(s, datum);
  if (!named) return 0;
  // Adding z0 takes a height about the mean level to one above the station datum; subtracting the
  // datum's own height makes it one above that datum. With z0 = 2.5 and a datum at 0.4 the offset
  // is 2.1, so a height of -1.0 becomes 1.1.
  return s.station.z0 - datumHeight(s, py::str(*named));
}

// A subordinate's curve over [a, b], above its chart datum (the only datum it has).
std::unique_ptr<tide::StationCurve> secondaryCurve(const PyStation& s, const Convention& c,
                                                   py::handle datum, double a, double b,
                                                   const tide::ExtremeOptions& extremes = {}) {
  // The curve is built for the span [a, b], so callers must pass the earliest and latest instant
  // they will ask about. The options for extremes are taken at construction because extremesOf
  // needs its ripple to be known by then.
  tide::StationPredictionOptions o;
  o.nodal = c.nodal;
  o.pace = c.pace;
  // None leaves the option unset; any text goes to the library, whose refusal is reworded below.
  if (!datum.is_none()) o.datum = textArgument(datum, "datum", "\"chart\" or None");
  try {
    return std::make_unique<tide::StationCurve>(*s.model, s.target(), o, a, b, extremes);
  } catch (const tide::StationOptionError& e) {
    throw py::value_error("datum: \"" + e.datum() +
                          "\": a subordinate station's heights are above its chart datum (" +
                          e.levels() + ") only");
  } catch (const tide::LatitudeAtEquator& e) {
    throw py::value_error(std::string("nodal=\"satellites\": ") + e.what());
  } catch (const std::invalid_argument& e) {
    // The most general handler has to stay last: handlers are tried in order, and ahead of the
    // others it could take an error that deserves its own words.
    throw py::value_error(e.what());
  }
}

// The predictor of the heights about the mean level, plus Z0.
TidePredictor predictorOf(const PyStation& s, const Convention& c, double startJd, double endJd,
                          double Z0 = 0) {
  // Builds the predictor from constantsOf(s), so for a subordinate it is the reference's. The
  // callers in this module leave Z0 at 0 and add the datum's offset to the finished heights
  // themselves.
  tide::StationPredictionOptions options;
  options.nodal = c.nodal;
  options.pace = c.pace;
  tide::PredictionRequest request = tide::stationPrediction(constantsOf(s), options).request;
  // Heights about the mean level, plus the Z0 asked for.
  request.Z0 = Z0;
  try {
    // The span matters beyond its ends: the "interval" pace takes f and u at its middle. The
    // predictor must therefore be made for the whole span, even where the heights are later
    // computed in parts.
    return TidePredictor(*s.model, std::move(request), startJd, endJd);
  } catch (const tide::LatitudeAtEquator& e) {
    throw py::value_error(std::string("nodal=\"satellites\": ") + e.what());
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
}

// Without a precision std::to_chars writes the shortest text that reads back as the same double,
// such as 2451545.25, never more than fits in 32 characters. It adds no terminating zero, which is
// why the end pointer sets the length.
std::string shortestText(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

// Heights that are not finite are never given.
void requireFiniteHeights(const double* jd, const double* h, py::ssize_t n) {
  // The instant is turned into text only for a height that fails, as building that message for
  // each height would slow down long arrays.
  for (py::ssize_t i = 0; i < n; ++i)
    if (!std::isfinite(h[i])) requireFinite(h[i], "the height at JD " + shortestText(jd[i]));
}

// Thrown by a sink to end a computation when Ctrl-C has set a Python exception.
struct Interrupted {};

// For code that runs without the GIL, which PyErr_CheckSignals needs. The Python exception stays
// set in the thread while the C++ exception unwinds the computation; whoever catches Interrupted
// then throws error_already_set to pick it up.
void checkSignals() {
  py::gil_scoped_acquire locked;
  if (PyErr_CheckSignals() != 0) throw Interrupted{};
}

// The heights of the grid into out (grid.count values), the GIL released, in parts of at
// most 2^21 points with a check for Ctrl-C after each.
void gridHeights(const TidePredictor& p, const tide::TimeGrid& grid, unsigned threads,
                 double* out) {
  // 2^21 is 2,097,152 points: a grid of 5,000,000 goes in two parts of that size and one of
  // 805,696. The part size bounds how long Ctrl-C has to wait.
  const int64_t kPart = int64_t{1} << 21;
  try {
    // Declared inside the try so that its destructor takes the GIL back before the handler runs;
    // error_already_set reads Python's error state and needs the lock.
    py::gil_scoped_release unlocked;
    for (int64_t first = 0; first < grid.count; first += kPart) {
      tide::TimeGrid part = grid;
      // Each part starts at a time computed from the whole grid's start, not from the end of the
      // part before, so rounding errors do not add up from part to part.
      part.startJd = grid.timeOf(first);
      part.count = std::min(kPart, grid.count - first);
      // Moves on by the size of each batch, which relies on the batches arriving in time order
      // even when several threads compute them.
      double* at = out + first;
      p.predict(
          part,
          [&](std::span<const double>, std::span<const double> h) {
            std::copy(h.begin(), h.end(), at);
            at += h.size();
          },
          threads);
      checkSignals();
    }
  } catch (const Interrupted&) {
    throw py::error_already_set();
  }
}

// Times within this many days (0.43 ms) of a regular grid are taken as on it.
constexpr double kOnGridDays = 5e-9;

// The regular grid that the n instants lie on, where they do (at least 64 of them,
// increasing at a step of at least a second).
std::optional<tide::TimeGrid> regularGrid(const double* jd, py::ssize_t n) {
  // Short arrays are left to the direct sum; from 64 instants on, the grid's faster method is
  // looked for.
  if (n < 64) return std::nullopt;
  tide::TimeGrid grid;
  grid.startJd = jd[0];
  grid.count = n;
  // The mean step over n - 1 intervals: 97 instants that span one day give 24 / 96 = 0.25 hours.
  grid.stepHours = (jd[n - 1] - jd[0]) * 24.0 / static_cast<double>(n - 1);
  // Equal or falling ends give a step of zero or less and stop here. Written as a negated
  // comparison, the test also stops a NaN step, which would pass a plain "less than".
  if (!(grid.stepHours >= 1.0 / 3600)) return std::nullopt;
  // The ends alone prove nothing about the inside: one instant missing or shifted in the middle
  // shows up only when each is compared with its place on the grid.
  for (py::ssize_t i = 0; i < n; ++i)
    if (std::abs(jd[i] - grid.timeOf(i)) > kOnGridDays) return std::nullopt;
  return grid;
}

py::array_t<double> heightsAt(const PyStation& s, py::handle times, py::handle nodal,
                              py::handle pace, py::handle datum, py::handle threads) {
  const Convention c = conventionOf(s, nodal, pace);
  const double offset = datumOffset(s, datum);
  const unsigned t = threadCount(threads);
  // A regular datetime64 array: its grid from its ends, as regularGrid makes it of the Julian
  // days (its instants lie on it to a rounding), without a Julian day per instant.
  if (const std::optional<RegularDatetimes> r = regularDatetimes(times);
      r && r->size >= 64 &&
      (r->lastJd - r->firstJd) * 24.0 / static_cast<double>(r->size - 1) >= 1.0 / 3600) {
    tide::TimeGrid grid;
    grid.startJd = r->firstJd;
    grid.count = r->size;
    grid.stepHours = (r->lastJd - r->firstJd) * 24.0 / static_cast<double>(r->size - 1);
    py::array_t<double> heights(r->shape);
    const TidePredictor p = predictorOf(s, c, r->firstJd, r->lastJd);
    double* h = heights.mutable_data();
    gridHeights(p, grid, t, h);
    if (offset != 0)
      for (py::ssize_t i = 0; i < r->size; ++i) h[i] += offset;
    bool finite = true;
    // Only a flag is gathered in this pass. The Julian days of the array are made when some height
    // is not finite, because only the error message needs them.
    for (py::ssize_t i = 0; i < r->size; ++i) finite = finite && std::isfinite(h[i]);
    if (!finite) requireFiniteHeights(julianDays(times, "times").data(), h, r->size);
    return heights;
  }
  const py::array_t<double> jd = julianDays(times, "times");
  std::vector<py::ssize_t> shape(jd.shape(), jd.shape() + jd.ndim());
  py::array_t<double> heights(shape);
  const py::ssize_t n = jd.size();
  // Has to come before j[0] is read; an empty input gives an empty array of the same shape.
  if (n == 0) return heights;
  const double* j = jd.data();
  double lo = j[0], hi = j[0];
  // The instants may come in any order, so the span is found by search and not taken from the
  // first and last element.
  for (py::ssize_t i = 1; i < n; ++i) lo = std::min(lo, j[i]), hi = std::max(hi, j[i]);
  double* h = heights.mutable_data();
  if (s.reference) {
    // Built once over the whole span, then evaluated at the instants in the caller's own order.
    const auto curve = secondaryCurve(s, c, datum, lo, hi);
    curve->valuesAt(std::span<const double>(j, static_cast<size_t>(n)),
                    std::span<double>(h, static_cast<size_t>(n)));
    requireFiniteHeights(j, h, n);
    return heights;
  }
  const TidePredictor p = predictorOf(s, c, lo, hi);
  // On a recognised grid the heights are computed at the grid's times, which differ from the given
  // ones by no more than kOnGridDays. Instants that form no grid are summed directly, divided into
  // blocks among the threads.
  if (const std::optional<tide::TimeGrid> grid = regularGrid(j, n)) {
    gridHeights(p, *grid, t, h);
  } else if (inBlocks(n, t, [&](py::ssize_t first, py::ssize_t last) {
               // One cache of f and u per block: the days' factors are made once.
               const size_t from = static_cast<size_t>(first), to = static_cast<size_t>(last);
               p.valuesAt(std::span<const double>(j + from, to - from),
                          std::span<double>(h + from, to - from));
             })) {
    throw py::error_already_set();
  }
  // The predictor's heights are about the mean level; the offset moves them to the datum asked for
  // and is 0 when there is none.
  if (offset != 0)
    for (py::ssize_t i = 0; i < n; ++i) h[i] += offset;
  requireFiniteHeights(j, h, n);
  return heights;
}

// Julian days (UT) as datetime64[ms] instants.
py::array instantsOf(const std::vector<double>& jd) {
  // The milliseconds are stored as int64 and then viewed as datetime64[ms], which reinterprets the
  // same memory without a copy. This holds because both count from 1970-01-01: JD 2440588.5, a day
  // later, is 86,400,000.
  py::array_t<int64_t> ms(static_cast<py::ssize_t>(jd.size()));
  for (size_t i = 0; i < jd.size(); ++i)
    ms.mutable_data()[i] = tide::millisecondOfJulianDay(jd[i]).time_since_epoch().count();
  return ms.attr("view")("datetime64[ms]");
}

py::array doublesOf(const std::vector<double>& v) {
  // Given no owner for the pointer, pybind11 copies the values, so the vector may go out of scope
  // afterwards.
  return py::array_t<double>(static_cast<py::ssize_t>(v.size()), v.data());
}

void requireSpan(double start, double end) {
  // Equal ends are allowed; predict_grid then gives a single height.
  if (end < start) throw py::value_error("end is before start");
}

py::dict predictGrid(const PyStation& s, py::handle start, py::handle end, py::handle step,
                     py::handle nodal, py::handle pace, py::handle datum, py::handle threads) {
  const double a = julianDay(start, "start"), b = julianDay(end, "end");
  requireSpan(a, b);
  // Something that is no number becomes NaN, so the one test below refuses text, None, NaN, zero
  // and negative steps alike.
  const double minutes = realNumberOf(step).value_or(NAN);
  if (!(minutes > 0) || !std::isfinite(minutes))
    throw py::value_error("step_minutes: a number of minutes above 0 is needed");
  // Counts both ends: one day at 6 minutes is 1440 / 6 = 240 steps and 241 points, while at 7
  // minutes there are 206 points, the last 1435 minutes after the start. The 1e-9 makes up for a
  // quotient that rounding leaves just below a whole number, which would lose the end point.
  const double points = std::floor((b - a) * 1440.0 / minutes + 1e-9) + 1;
  // 2^26 steps are 1.6 GB of results (jd, time, height): a longer span is refused rather
  // than tried.
  if (points > double(int64_t{1} << 26))
    throw py::value_error("the span holds " + std::to_string(static_cast<long long>(points)) +
                          " steps, more than the 67,108,864 one call gives; ask for parts");
  const Convention c = conventionOf(s, nodal, pace);
  const double offset = datumOffset(s, datum);
  const unsigned t = threadCount(threads);
  // The step is held in hours, so 6 minutes become 0.1.
  tide::TimeGrid grid{a, minutes / 60.0, static_cast<int64_t>(points)};
  std::vector<double> jd(static_cast<size_t>(grid.count));
  // Made with the grid's own timeOf, the function gridHeights uses for its parts, so the times
  // returned are the ones the heights belong to.
  for (int64_t i = 0; i < grid.count; ++i) jd[static_cast<size_t>(i)] = grid.timeOf(i);
  py::array_t<double> heights(static_cast<py::ssize_t>(grid.count));
  if (s.reference) {
    // The span ends at the last grid point, which may lie before the end asked for, so the
    // "interval" pace centres on the points computed. The predictor below is given the same span.
    const auto curve = secondaryCurve(s, c, datum, a, grid.timeOf(grid.count - 1));
    curve->valuesAt(jd, std::span<double>(heights.mutable_data(), jd.size()));
  } else {
    const TidePredictor p = predictorOf(s, c, a, grid.timeOf(grid.count - 1));
    gridHeights(p, grid, t, heights.mutable_data());
  }
  // Of use to the predictor's heights only: for a subordinate the offset is 0, its curve being
  // above the chart datum from the start.
  if (offset != 0)
    for (int64_t i = 0; i < grid.count; ++i) heights.mutable_data()[i] += offset;
  requireFiniteHeights(jd.data(), heights.data(), static_cast<py::ssize_t>(grid.count));
  py::dict r;
  r["jd"] = doublesOf(jd);
  r["time"] = instantsOf(jd);
  r["height"] = heights;
  return r;
}

py::dict extremesOf(const PyStation& s, py::handle start, py::handle end, py::handle nodal,
                    py::handle pace, py::handle datum, py::handle ripple) {
  const double a = julianDay(start, "start"), b = julianDay(end, "end");
  requireSpan(a, b);
  const Convention c = conventionOf(s, nodal, pace);
  // The heights about the mean level plus the datum's offset, as predict() gives them.
  const double offset = datumOffset(s, datum);
  tide::StationPredictionOptions prediction;
  prediction.nodal = c.nodal;
  prediction.pace = c.pace;
  tide::ExtremeOptions options;
  if (!ripple.is_none()) {
    // NaN again stands for a value that is no number. 0 passes and means that no pair of extremes
    // is dropped, while None leaves the library's default in place.
    options.rippleHeight = realNumberOf(ripple).value_or(NAN);
    if (!(options.rippleHeight >= 0) || !std::isfinite(options.rippleHeight))
      throw py::value_error("ripple: a height of 0 or more (station's units) or None is needed");
  }
  std::vector<double> jd, height;
  std::vector<std::string> type;
  if (s.reference) {
    // Ripple goes in with the curve's options, and the heights are stored as they come, since the
    // curve already gives them above the chart datum.
    const auto curve = secondaryCurve(s, c, datum, a, b, options);
    curve->extremes(a, b, [&](const tide::TideExtreme& e) {
      jd.push_back(e.jd);
      height.push_back(e.height);
      type.push_back(e.high ? "high" : "low");
    });
  } else
    try {
      // The callback below touches C++ vectors only, so it may run without the GIL; Python objects
      // are built from them once this scope has ended.
      py::gil_scoped_release unlocked;
      tide::stationExtremes(
          *s.model, s.station, prediction, a, b,
          [&](const tide::TideExtreme& e) {
            jd.push_back(e.jd);
            // The offset is added as each event is stored, so the check for finite values sees the
            // final heights.
            height.push_back(e.height + offset);
            type.push_back(e.high ? "high" : "low");
            // Looking for Ctrl-C means taking the GIL, so it is done once per 1024 events, not for
            // each.
            if (jd.size() % 1024 == 0) checkSignals();
          },
          options);
    } catch (const Interrupted&) {
      throw py::error_already_set();
    } catch (const tide::LatitudeAtEquator& e) {
      throw py::value_error(std::string("nodal=\"satellites\": ") + e.what());
    } catch (const std::invalid_argument& e) {
      throw py::value_error(e.what());
    }
  requireFiniteHeights(jd.data(), height.data(), static_cast<py::ssize_t>(height.size()));
  py::dict r;
  r["jd"] = doublesOf(jd);
  r["time"] = instantsOf(jd);
  r["height"] = doublesOf(height);
  // "U4" fits "high", the longer of the two words, and gives a text array even when the span holds
  // no extreme.
  r["type"] = py::module_::import("numpy").attr("array")(py::cast(type), py::arg("dtype") = "U4");
  return r;
}

// The final cast to int loses nothing as long as hi fits an int, which callers have to see to; the
// bounds passed in this module go no higher than 9999.
int wholeNumber(py::handle value, const char* what, long long lo, long long hi) {
  const std::string need = std::string(what) + ": a whole number from " + std::to_string(lo) +
                           " to " + std::to_string(hi) + " is needed";
  const std::optional<long long> v = wholeNumberOf(value);
  // wholeNumberOf gives nothing for 2000.0 or True, so a float or a truth value is refused even
  // when its value is whole.
  if (!v || *v < lo || *v > hi) throw py::value_error(need);
  return static_cast<int>(*v);
}

py::dict datumsOf(const PyStation& s, py::handle fromYear, py::handle years, py::handle nodal,
                  py::handle pace, py::handle datum, py::handle meanStep) {
  const int first = wholeNumber(fromYear, "from_year", 1, 9999);
  const int count = wholeNumber(years, "years", 1, 99);
  tide::StationDatumOptions options;
  const std::optional<double> hours = realNumberOf(meanStep);
  if (!hours) throw py::value_error("mean_step_hours: a number of hours above 0 is needed");
  options.datums.meanStepHours = *hours;
  // Both comparisons are negated so that NaN is refused along with steps below a minute or above a
  // day; 0.01 hours, for instance, is 36 seconds and too short.
  if (!(options.datums.meanStepHours >= 1.0 / 60) || !(options.datums.meanStepHours <= 24))
    throw py::value_error("mean_step_hours: from a minute (1/60) to 24 hours is needed");
  const Convention c = conventionOf(s, nodal, pace);
  options.nodal = c.nodal;
  options.pace = c.pace;
  // Above the station datum (as `helixor datums`), or above the datum asked for; a
  // subordinate's above its chart datum.
  if (s.reference) {
    // The name goes to the library unchecked, and its refusal is reworded in the handler below, as
    // secondaryCurve does for the heights.
    if (!datum.is_none()) options.datum = textArgument(datum, "datum", "\"chart\" or None");
  } else if (const std::optional<std::string> named = datumNamed(s, datum)) {
    datumHeight(s, py::str(*named));  // a datum the station lacks refused in the module's words
    options.datum = named;
  }
  // Declared outside the try so that it outlives the unlocked scope: it is filled without the GIL
  // and read with it.
  tide::StationDatums datums;
  try {
    py::gil_scoped_release unlocked;
    datums = tide::stationDatums(*s.model, s.target(), first, count, options);
  } catch (const tide::DatumSpanError& e) {
    throw py::value_error(std::string("from_year: ") + e.what());
  } catch (const tide::StationOptionError& e) {
    throw py::value_error("datum: \"" + e.datum() +
                          "\": a subordinate station's heights are above its chart datum (" +
                          e.levels() + ") only");
  } catch (const tide::LatitudeAtEquator& e) {
    throw py::value_error(std::string("nodal=\"satellites\": ") + e.what());
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  const tide::TideDatums& d = datums.computed;
  const double a = datums.span.startJd, b = datums.span.endJd;
  py::dict r;
  // One table of names and values serves twice, for the computed entries and for choosing the
  // published ones, so the two sets cannot differ in their keys.
  const std::pair<const char*, double> values[] = {
      {"MHHW", d.MHHW}, {"MHW", d.MHW},   {"MTL", d.MTL}, {"DTL", d.DTL}, {"MSL", d.MSL},
      {"MLW", d.MLW},   {"MLLW", d.MLLW}, {"HAT", d.HAT}, {"LAT", d.LAT}};
  for (const auto& [k, v] : values) r[k] = v;
  r["highs"] = d.highs;
  r["lows"] = d.lows;
  r["tidal_days"] = d.tidalDays;
  r["start_jd"] = a;
  r["end_jd"] = b;
  // Reports what the library says it used, not the argument, which may have been None.
  r["nodal"] = tide::nodalName(datums.nodal);
  r["pace"] = tide::paceName(datums.pace);
  // The station's own datums of these nine, on the same reference (above the datum asked
  // for, or above the station datum), for comparison.
  py::dict published;
  // Only names that the station gives are entered: one that publishes just MHHW and MLLW yields a
  // dict of two, and one that publishes none of the nine yields an empty dict.
  for (const auto& [k, v] : values)
    if (const auto at = datums.published.find(k); at != datums.published.end())
      published[k] = at->second;
  r["published"] = published;
  return r;
}

// Both arms are wrapped as py::object because the conditional operator needs one common type.
py::object optionalFloat(const std::optional<double>& v) {
  return v ? py::object(py::float_(*v)) : py::object(py::none());
}

// --- currents ------------------------------------------------------------------------

struct CurrentSetup {
  // Speeds computed from this are still in the station's own unit; the functions that use the
  // setup multiply them by factor exactly once.
  tide::CurrentPrediction c;
  double factor = 1;  // the station's speed unit to the one asked for
  std::string unit;
  std::string referenceStation, method;  // a subordinate current station's, else empty
};

CurrentSetup currentSetupOf(const PyStation& s, py::handle nodal, py::handle pace,
                            py::handle units) {
  // Tested first, because the steps after it read current data that a tide station need not have.
  if (s.station.kind != tide::StationKind::current)
    throw py::value_error("not a current station: its heights are predict()'s");
  const Convention conv = conventionOf(s, nodal, pace);
  tide::StationPredictionOptions options;
  options.nodal = conv.nodal;
  options.pace = conv.pace;
  CurrentSetup r;
  try {
    if (s.reference) {
      // A subordinate current's events are its reference's moved by its offsets.
      const tide::Station& ref = *s.reference;
      r.c = tide::subordinateCurrentPrediction(s.station, ref, options);
      // The id alone where the name is missing or the same, the name alone where there is no id,
      // else both: id "X1" and name "Narrows" give "X1 (Narrows)".
      r.referenceStation = ref.name.empty() || ref.name == ref.id ? ref.id
                           : ref.id.empty()                       ? ref.name
                                                                  : ref.id + " (" + ref.name + ")";
      r.method = tide::subordinateCurrentMethod(r.referenceStation, *s.station.offsets);
    } else {
      r.c = tide::currentPrediction(s.station, options);
    }
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  tide::SpeedUnit out = r.c.unit;
  if (!units.is_none()) {
    const std::string u = textArgument(units, "units", "\"kn\", \"m/s\", \"cm/s\" or None");
    // A unit of knots squared is refused even where the library knows its name: it can describe a
    // station's constants, but the results are speeds.
    const std::optional<tide::SpeedUnit> named = tide::speedUnitNamed(u);
    if (!named || tide::isKnotsSquared(u))
      throw py::value_error("units: \"" + u + "\" is not one of \"kn\", \"m/s\", \"cm/s\"");
    out = *named;
  }
  // The ratio of the two units in metres per second. From knots to m/s it is 1852 / 3600, about
  // 0.5144, so 2 kn become 1.029 m/s; with no unit asked for it is 1.
  r.factor = tide::metresPerSecondIn(r.c.unit) / tide::metresPerSecondIn(out);
  r.unit = tide::speedUnitName(out);
  return r;
}

// With eastNorth the predictor carries two components, which predictCurrent reads as 0 for east
// and 1 for north; otherwise it carries the single series along the flood axis. The library's
// errors are turned into ValueError as in predictorOf.
TidePredictor currentPredictorOf(const PyStation& s, const tide::CurrentPrediction& c,
                                 bool eastNorth, double startJd, double endJd) {
  try {
    return tide::currentPredictor(*s.model, c, eastNorth, startJd, endJd);
  } catch (const tide::LatitudeAtEquator& e) {
    throw py::value_error(std::string("nodal=\"satellites\": ") + e.what());
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
}

py::dict predictCurrent(const PyStation& s, py::handle times, py::handle nodal, py::handle pace,
                        py::handle units) {
  const CurrentSetup cs = currentSetupOf(s, nodal, pace, units);
  // Comes after the setup because the message quotes the method and the reference's name that the
  // setup worked out.
  if (s.reference)
    throw py::value_error("a subordinate current station (" + cs.method +
                          "): its offsets give its slacks and its strongest flood and ebb only, "
                          "no speeds between them; current_events() gives its events, or "
                          "predict_current() its reference " +
                          cs.referenceStation);
  const py::array_t<double> jdArray = julianDays(times, "times");
  const py::ssize_t n = jdArray.size();
  // The instants are copied into a flat vector, so the arrays returned have one dimension whatever
  // the shape of times: a 2 by 3 array gives six values.
  std::vector<double> jd(jdArray.data(), jdArray.data() + n), speed(jd.size()),
      direction(jd.size()), u, v;
  py::dict r;
  // Entered before the early return, so that a call without instants still reports the unit and
  // the two directions.
  r["units"] = cs.unit;
  r["flood_direction"] = cs.c.floodDirection;
  r["ebb_direction"] = cs.c.ebbDirection;
  // Must precede the search for the span, as the smallest element of an empty vector cannot be
  // read.
  if (jd.empty()) {
    r["jd"] = doublesOf(jd);
    r["time"] = instantsOf(jd);
    r["speed"] = doublesOf(speed);
    r["direction"] = doublesOf(direction);
    return r;
  }
  const double lo = *std::min_element(jd.begin(), jd.end());
  const double hi = *std::max_element(jd.begin(), jd.end());
  const bool rotary = cs.c.eastNorth.has_value();
  const TidePredictor p = currentPredictorOf(s, cs.c, rotary, lo, hi);
  // Along the axis by the heights' own paths (predict()'s values for the same constants).
  std::vector<double> along;
  // The values along the axis are computed together, so that evenly spaced instants can use the
  // grid method; the loop below then only turns them into speeds.
  if (!rotary) {
    along.resize(jd.size());
    if (const std::optional<tide::TimeGrid> grid = regularGrid(jd.data(), n))
      gridHeights(p, *grid, 1, along.data());
    else
      p.valuesAt(jd, along);
  }
  for (size_t i = 0; i < jd.size(); ++i) {
    if (rotary) {
      // One push per pass keeps u[i] and v[i] in step with jd[i]. The components are scaled before
      // the length is taken, so components of 3 and 4 in the unit asked for give a speed of 5 in
      // that unit.
      u.push_back(p.valueAt(jd[i], 0) * cs.factor);
      v.push_back(p.valueAt(jd[i], 1) * cs.factor);
      speed[i] = std::hypot(u[i], v[i]);
      direction[i] = tide::flowDirection(u[i], v[i]);
    } else {
      // For a squared series the signed root must be taken before scaling: -4 knots squared is a
      // speed of -2 knots, and only that may be multiplied by the factor for another unit.
      speed[i] = tide::currentSpeed(along[i], cs.c.squared) * cs.factor;
      // Follows from the sign alone, so a speed of exactly 0 is given the flood direction.
      direction[i] = speed[i] >= 0 ? cs.c.floodDirection : cs.c.ebbDirection;
    }
  }
  requireFiniteHeights(jd.data(), speed.data(), n);
  r["jd"] = doublesOf(jd);
  r["time"] = instantsOf(jd);
  if (rotary) {
    r["u"] = doublesOf(u);
    r["v"] = doublesOf(v);
  }
  r["speed"] = doublesOf(speed);
  r["direction"] = doublesOf(direction);
  return r;
}

py::dict currentEventsOf(const PyStation& s, py::handle start, py::handle end, py::handle nodal,
                         py::handle pace, py::handle units) {
  const double a = julianDay(start, "start"), b = julianDay(end, "end");
  requireSpan(a, b);
  // Supplies the unit factor, the directions and the reference's name. The events themselves are
  // computed below from the station, with the conventions worked out again for the options.
  const CurrentSetup cs = currentSetupOf(s, nodal, pace, units);
  const Convention conv = conventionOf(s, nodal, pace);
  tide::StationPredictionOptions options;
  options.nodal = conv.nodal;
  options.pace = conv.pace;
  std::vector<tide::CurrentEvent> all;
  try {
    py::gil_scoped_release unlocked;
    // A subordinate's events are made from its reference and its offsets, which currentSetupOf has
    // already used by this point.
    all = s.reference ? tide::subordinateStationCurrentEvents(*s.model, *s.reference,
                                                              *s.station.offsets, options, a, b)
                      : tide::stationCurrentEvents(*s.model, s.station, options, a, b);
  } catch (const tide::LatitudeAtEquator& e) {
    throw py::value_error(std::string("nodal=\"satellites\": ") + e.what());
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  std::vector<double> jd, speed, direction;
  std::vector<std::string> type;
  for (const tide::CurrentEvent& e : all) {
    // Either kind of slack marks an instant without a direction of flow, hence the NaN below; the
    // other events take the flood or the ebb direction from the sign of their speed.
    const bool slack = e.type == tide::CurrentEventType::slackBeforeFlood ||
                       e.type == tide::CurrentEventType::slackBeforeEbb;
    jd.push_back(e.jd);
    speed.push_back(e.speed * cs.factor);
    direction.push_back(slack ? NAN : e.speed >= 0 ? cs.c.floodDirection : cs.c.ebbDirection);
    type.push_back(tide::currentEventName(e.type));
  }
  // Only the speeds are checked. The directions hold NaN at slack by design and would fail the
  // same test.
  requireFiniteHeights(jd.data(), speed.data(), static_cast<py::ssize_t>(speed.size()));
  py::dict r;
  r["jd"] = doublesOf(jd);
  r["time"] = instantsOf(jd);
  r["speed"] = doublesOf(speed);
  r["direction"] = doublesOf(direction);
  // Without a width NumPy takes that of the longest name present, and "U" keeps the array textual
  // when there are no events.
  r["type"] = py::module_::import("numpy").attr("array")(py::cast(type), py::arg("dtype") = "U");
  r["units"] = cs.unit;
  // These two keys are there for subordinate stations only, so callers should test for them before
  // reading.
  if (s.reference) {
    r["reference_station"] = cs.referenceStation;
    r["method"] = cs.method;
  }
  return r;
}

}  // namespace

// Wraps a station that other code has already read. It must have been read with the model of the
// same data directory, since its constituents are indices into that model. The Station class has
// to be registered by then, or the cast to Python fails.
py::object stationObject(tide::Station station, const std::string& source, py::handle data) {
  PyStation s;
  s.model = libraryModel(data);
  s.station = std::move(station);
  warnSkipped(s.station, source);
  return py::cast(std::move(s));
}

// Hands out the same model that stations of this directory are tied to, for code outside this unit
// that reads stations itself.
std::shared_ptr<const tide::ConstituentModel> stationModel(py::handle data) {
  return libraryModel(data);
}

// Registers the warning class, the Station type and the functions. The wrappers pass their
// arguments straight on, so checks and error texts live in the functions above.
void definePrediction(py::module_& m) {
  // The call returns a new reference, which reinterpret_steal takes over without counting it
  // again. As a subclass of UserWarning it is shown under Python's default filters.
  py::object warning = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
      "helixor.SkippedConstituentWarning",
      "A constituent of a station file that the prediction goes on without (a name the\n"
      "suite's model lacks, or a speed that differs from the model's): the message names\n"
      "each one with its amplitude. read_station(..., strict=True) refuses such a file.",
      PyExc_UserWarning, nullptr));
  m.attr("SkippedConstituentWarning") = warning;

  // The properties have no setters and build new Python objects on each access, so changing a
  // returned list or dict leaves the station alone, also while a computation reads it without the
  // GIL.
  py::class_<PyStation>(m, "Station",
                        R"(Station(record, strict=False, data=None, reference=None, units=None)
--

A station's harmonic constants, as the prediction takes them.

Station(record) builds one from a dict: the suite's own station record ({"name",
"latitude", "longitude", "constituents": [{"name", "amplitude", "phase"}], and optionally
"units", "z0", "datums", "nodal", "time_meridian", ...}; metres and Greenwich phase lags
unless it says otherwise), a national ocean service's harmonic-constituents record
("HarmonicConstituents") or an open tide database's station record
("harmonic_constituents"). read_station() reads one from a file.

Each constituent's name is looked up in the suite's model (the data files' and the library
file's constituents, their IHO names and usual aliases). A constituent the model lacks is
skipped with a SkippedConstituentWarning naming it and its amplitude; strict=True raises
ValueError instead. data: the data directory of the model; None for helixor.DATA_DIR.

A subordinate station (a secondary port: "type": "subordinate" and "offsets" from its
reference station) needs reference=, the helixor.Station of its reference: its high and low
waters are the reference's moved by its time offsets and its height ratios or differences
(ratios of the heights above the reference's chart datum), its heights between them along
the reference's curve with the offsets interpolated between high and low water, all above its
chart datum. Without its reference it is refused (StationFileError).
units: "m" or "ft" (0.3048 m to the foot) converts every height; None keeps the station's.)")
      .def(py::init([](py::handle record, py::handle strict, py::handle data, py::handle reference,
                       py::handle units) {
             return stationOfRecord(record, strict, data, reference, units);
           }),
           py::arg("record"), py::arg("strict") = false, py::arg("data") = py::none(),
           py::arg("reference") = py::none(), py::arg("units") = py::none())
      .def_property_readonly("name", [](const PyStation& s) { return s.station.name; })
      .def_property_readonly("id", [](const PyStation& s) { return s.station.id; })
      .def_property_readonly("latitude",
                             [](const PyStation& s) { return optionalFloat(s.station.latitude); })
      .def_property_readonly("longitude",
                             [](const PyStation& s) { return optionalFloat(s.station.longitude); })
      .def_property_readonly("timezone", [](const PyStation& s) { return s.station.timezone; })
      .def_property_readonly(
          "units", [](const PyStation& s) { return tide::heightUnitName(s.station.unit); })
      .def_property_readonly("z0", [](const PyStation& s) { return s.station.z0; })
      .def_property_readonly("chart_datum",
                             [](const PyStation& s) {
                               return s.station.chartDatum.empty()
                                          ? py::object(py::none())
                                          : py::object(py::str(s.station.chartDatum));
                             })
      .def_property_readonly("reference",
                             [](const PyStation& s) {
                               // The name as the subordinate's own offsets spell it, not the name
                               // of the station that was passed as its reference.
                               return s.reference
                                          ? py::object(py::str(s.station.offsets->reference))
                                          : py::object(py::none());
                             })
      .def_property_readonly("datums", [](const PyStation& s) { return s.station.datums; })
      .def_property_readonly("nodal",
                             [](const PyStation& s) {
                               return s.station.nodal ? py::object(py::str(*s.station.nodal))
                                                      : py::object(py::none());
                             })
      .def_property_readonly(
          "format", [](const PyStation& s) { return tide::stationFormatName(s.station.format); })
      .def_property_readonly("kind",
                             [](const PyStation& s) {
                               return s.station.kind == tide::StationKind::current ? "current"
                                                                                   : "tide";
                             })
      .def_property_readonly("current",
                             [](const PyStation& s) -> py::object {
                               // None for a station without current data, so Python code can test
                               // this property before it looks for keys.
                               if (!s.station.current) return py::none();
                               const tide::StationCurrent& c = *s.station.current;
                               py::dict d;
                               d["units"] = s.station.currentUnits;
                               d["flood_direction"] = optionalFloat(c.floodDirection);
                               d["ebb_direction"] = optionalFloat(c.ebbDirection);
                               d["mean_flow"] = c.meanFlow;
                               d["mean_flow_across"] = c.meanFlowAcross;
                               d["squared"] = c.squared;
                               d["depth"] = c.depth;
                               py::list minor;
                               for (const tide::StationConstant& k : c.minor) {
                                 // A new dict on each pass: the list keeps references, so a shared
                                 // one would make all its entries show the last constant.
                                 py::dict one;
                                 one["name"] = k.name;
                                 one["amplitude"] = k.amplitude;
                                 one["phase"] = k.phase;
                                 minor.append(one);
                               }
                               d["minor"] = minor;
                               return d;
                             })
      .def_property_readonly("constituents",
                             [](const PyStation& s) {
                               py::list out;
                               for (const tide::StationConstant& c : s.station.constituents) {
                                 py::dict d;
                                 d["name"] = c.name;
                                 d["canonical"] = c.canonical;
                                 d["amplitude"] = c.amplitude;
                                 d["phase"] = c.phase;
                                 // Taken from the model through the constituent's index, so it is
                                 // the speed that the model holds, not one read from the station's
                                 // file.
                                 d["speed"] = s.model->identity(c.index).speed;
                                 out.append(d);
                               }
                               return out;
                             })
      .def_property_readonly("skipped",
                             [](const PyStation& s) {
                               py::list out;
                               for (const tide::SkippedConstituent& c : s.station.skipped) {
                                 py::dict d;
                                 d["name"] = c.name;
                                 d["amplitude"] = c.amplitude;
                                 d["reason"] = c.reason;
                                 out.append(d);
                               }
                               return out;
                             })
      .def("__repr__", [](const PyStation& s) {
        // The name passes through Python's repr, so quotes and control characters in it are
        // escaped: <helixor.Station 'Brest', 37 constituents>.
        return "<helixor.Station " + py::repr(py::str(s.station.name)).cast<std::string>() + ", " +
               std::to_string(s.station.constituents.size()) + " constituents>";
      });

  // The arguments stay py::handle so that a wrong type meets the checks of readStation and its
  // ValueError, not pybind11's TypeError about signatures.
  m.def(
      "read_station",
      [](py::handle path, py::handle strict, py::handle data, py::handle reference,
         py::handle units) { return readStation(path, strict, data, reference, units); },
      py::arg("path"), py::arg("strict") = false, py::arg("data") = py::none(),
      py::arg("reference") = py::none(), py::arg("units") = py::none(),
      R"(read_station(path, strict=False, data=None, reference=None, units=None)
--

The station of a file: the suite's station file (JSON or CSV), a national ocean service's
harmonic-constituents JSON, or an open tide database's station record (also as
{"station": RECORD, ...}), its format found from its content. Constituents the suite's
model lacks are skipped with a SkippedConstituentWarning naming each with its amplitude;
strict=True raises ValueError instead. reference= and units= as for helixor.Station.
Returns a helixor.Station.

Raises OSError for a file that cannot be read, or that is not a regular file of at most
4 MiB (IsADirectoryError for a directory), ValueError for a path holding a NUL character,
for a file that is not a station file (the message names the file, the line or record
and the field), and for a subordinate station (its offsets from its reference are not
applied). A current station is read; its heights are refused (ValueError).)");

  // Takes neither reference nor units: a station from a catalogue gets its reference from the
  // catalogues and keeps its own unit.
  m.def(
      "find_station",
      [](py::handle query, py::handle catalogues, py::handle strict, py::handle data) {
        return findStation(query, catalogues, strict, data);
      },
      py::arg("query"), py::arg("catalogues") = py::none(), py::arg("strict") = false,
      py::arg("data") = py::none(),
      R"(find_station(query, catalogues=None, strict=False, data=None)
--

The station that `query` names: a station file whose path is there (read_station), else
the station of that id ("noaa/9414290") or name ("Brest", letter case and accents aside)
in the catalogues: those of `catalogues` (paths, asked in order), then the shipped
catalogue of the open tide database. Returns a helixor.Station.

Raises StationFileError (a ValueError) for a name that several stations of a catalogue
have (the message lists their ids), and for a query no catalogue knows that is no file
(the message names the catalogues asked); and as read_station does for the station's
record.)");

  // Shared by the docstrings of predict, predict_grid and extremes, so a change to the conventions
  // is worded once. The joined std::string is a temporary that lives until m.def returns, and
  // pybind11 keeps its own copy of the text.
  const char* common =
      "nodal: \"formulas\" (the standard formulas, the practice behind published constants),\n"
      "    \"satellites\" (the data files' satellites, latitude factors at the station's\n"
      "    latitude), \"omit\" or \"fixed\"; None: the station file's, else \"formulas\".\n"
      "pace: u and f taken at \"every\" time, once per UT \"daily\" (at its noon), once per\n"
      "    \"interval\" (at the middle of the span) or once per UT calendar year at its middle\n"
      "    (\"yearly\", as published yearly tables are used); None: \"yearly\" under\n"
      "    \"formulas\", \"every\" under the others. V0 always at the instant itself.\n"
      "datum: None for heights about mean sea level (the mean of the constituents), or the\n"
      "    name of one of the station's datums (station.datums, e.g. \"MLLW\").\n";

  // threads is 1 unless given, so a plain call does not spread over the machine; None leaves the
  // number to threadCount.
  m.def(
      "predict",
      [](const PyStation& s, py::handle times, py::handle nodal, py::handle pace, py::handle datum,
         py::handle threads) { return heightsAt(s, times, nodal, pace, datum, threads); },
      py::arg("station"), py::arg("times"), py::arg("nodal") = py::none(),
      py::arg("pace") = py::none(), py::arg("datum") = py::none(), py::arg("threads") = 1,
      (std::string(R"(predict(station, times, nodal=None, pace=None, datum=None, threads=1)
--

The tide heights of a station at UTC instants, in the station's units:
h(t) = sum f H cos(V0 + u - g) (+ the datum's offset).

times: instants as for julian_day(): Julian days (UT), datetime64 of any unit, dates,
    datetimes (naive means UTC), text, or an array or sequence of them.
)") + common +
       R"(threads: the threads to use (None: the machine's, at most 16).

Instants that lie on a regular grid (64 or more, increasing, each within 0.43 ms of
start + k step) are computed by the blocked recurrence (as predict_grid); any others by
the direct sum, one cosine per constituent. Returns a float64 array of the shape of times.
Raises ValueError for a bad argument.)")
          .c_str());

  // step_minutes has no default, since the number of points and the memory for the result follow
  // from it.
  m.def(
      "predict_grid",
      [](const PyStation& s, py::handle start, py::handle end, py::handle step, py::handle nodal,
         py::handle pace, py::handle datum, py::handle threads) {
        return predictGrid(s, start, end, step, nodal, pace, datum, threads);
      },
      py::arg("station"), py::arg("start"), py::arg("end"), py::arg("step_minutes"),
      py::arg("nodal") = py::none(), py::arg("pace") = py::none(), py::arg("datum") = py::none(),
      py::arg("threads") = 1,
      (std::string(
           R"(predict_grid(station, start, end, step_minutes, nodal=None, pace=None, datum=None, threads=1)
--

The heights at start, start + step, ... up to end (included when on the grid), by the
blocked recurrence. start, end: instants (UTC) as for julian_day(); step_minutes > 0.
)") + common +
       R"(threads: as for predict().

Returns a dict: "jd" (Julian days UT), "time" (datetime64[ms]) and "height".
Raises ValueError for a bad argument, an end before the start or a span of more than
2^26 (67,108,864) steps.)")
          .c_str());

  // Has no datum, as speeds are not measured from a level, and no threads: the work is done on the
  // calling thread.
  m.def(
      "predict_current",
      [](const PyStation& s, py::handle times, py::handle nodal, py::handle pace,
         py::handle units) { return predictCurrent(s, times, nodal, pace, units); },
      py::arg("station"), py::arg("times"), py::arg("nodal") = py::none(),
      py::arg("pace") = py::none(), py::arg("units") = py::none(),
      R"(predict_current(station, times, nodal=None, pace=None, units=None)
--

The current of a current station (kind "current") at the instants `times` (as for
predict()): "speed" along its flood axis with the mean flow, positive in flood and
negative in ebb (a hydraulic current: sign times square root of its knots squared), and
"direction" (degrees true, towards which the water flows: the flood or ebb direction);
for a station with both axes also "u" (east) and "v" (north), "speed" then their length
and "direction" theirs. units: "kn", "m/s" or "cm/s" (1852/3600 m/s to the knot); None:
the station's. nodal, pace: as for predict(). Also "jd", "time", "units",
"flood_direction" and "ebb_direction". Raises ValueError for a tide station, and for a
subordinate current station (its offsets give its events only: current_events()).)");

  // Takes a span, not single instants, and so also serves subordinate stations, which
  // predict_current refuses.
  m.def(
      "current_events",
      [](const PyStation& s, py::handle start, py::handle end, py::handle nodal, py::handle pace,
         py::handle units) { return currentEventsOf(s, start, end, nodal, pace, units); },
      py::arg("station"), py::arg("start"), py::arg("end"), py::arg("nodal") = py::none(),
      py::arg("pace") = py::none(), py::arg("units") = py::none(),
      R"(current_events(station, start, end, nodal=None, pace=None, units=None)
--

The events of a current station between start and end (UTC instants as for
julian_day()), as `helixor extremes` gives them: "type" slack_before_flood, max_flood,
slack_before_ebb, max_ebb, and min_flood or min_ebb where the current weakens without
turning; "speed" along the flood axis (0 at slack), "direction" (degrees true, towards;
NaN at slack), "jd", "time" and "units". A subordinate current station (read with its
reference, reference= or from the catalogue) gives its reference's events with its offsets
applied: slacks and strongest flood and ebb moved by their minutes, speeds times its flood
and ebb ratios, in its own flood and ebb directions; "reference_station" and "method" name
them. Raises ValueError for a tide station.)");

  // Ripple is in the station's unit, so the same number means a different height for a station
  // converted to feet.
  m.def(
      "extremes",
      [](const PyStation& s, py::handle start, py::handle end, py::handle nodal, py::handle pace,
         py::handle datum,
         py::handle ripple) { return extremesOf(s, start, end, nodal, pace, datum, ripple); },
      py::arg("station"), py::arg("start"), py::arg("end"), py::arg("nodal") = py::none(),
      py::arg("pace") = py::none(), py::arg("datum") = py::none(), py::arg("ripple") = py::none(),
      (std::string(
           R"(extremes(station, start, end, nodal=None, pace=None, datum=None, ripple=None)
--

The high and low waters of a station between start and end (UTC instants as for
julian_day()): the turning points of the predicted curve, refined to well under a second.
Double high and low waters are kept.
)") + common +
       R"(ripple: two adjacent extremes whose heights differ by less than this (station's
    units) are both dropped, so that a hump of the curve is no high and low water; None:
    1e-4 of the largest range (twice the sum of the amplitudes); 0: none dropped.

Returns a dict: "jd" (Julian days UT), "time" (datetime64[ms]), "height" and "type"
("high" or "low"), in time order. Raises ValueError for a bad argument.)")
          .c_str());

  // The defaults run from the start of 2000 to the start of 2019, long enough to hold one whole
  // nodal cycle, which HAT and LAT need in order to be meaningful.
  m.def(
      "datums",
      [](const PyStation& s, py::handle fromYear, py::handle years, py::handle nodal,
         py::handle pace, py::handle datum, py::handle meanStep) {
        return datumsOf(s, fromYear, years, nodal, pace, datum, meanStep);
      },
      py::arg("station"), py::arg("from_year") = 2000, py::arg("years") = 19,
      py::arg("nodal") = py::none(), py::arg("pace") = py::none(), py::arg("datum") = py::none(),
      py::arg("mean_step_hours") = 1.0,
      R"(datums(station, from_year=2000, years=19, nodal=None, pace=None, datum=None, mean_step_hours=1.0)
--

Tidal datums from a prediction of `years` years (1 to 99) from January 1, 0 h UTC, of
from_year (19 years cover the 18.61-year nodal cycle), the span in the years 1 to 9999 as
for `helixor datums` (January 1 in the Julian calendar before 1583), as `helixor datums`
gives them: MHW and MLW the means of every high and low
water, MHHW and MLLW of each tidal day's (24.8412 h from the start) highest high and
lowest low water, MTL = (MHW + MLW) / 2, DTL = (MHHW + MLLW) / 2, MSL the mean of the
heights every mean_step_hours, HAT and LAT the highest and lowest water of the span;
nodal and pace: as for predict() (by default the yearly pace under the formulas, as the
published constants are predicted). Returns "nodal" and "pace" as taken. datum: None for heights above the station
datum, the zero of the file's heights (mean sea level is the station's z0 above it), as
the command gives them; or the name of one of the station's datums to give them above.

Returns a dict of those nine heights (station's units, above the station datum or above
the datum asked for), "highs", "lows", "tidal_days", "start_jd", "end_jd", and "published": those of
the nine that the station file gives, on the same reference. Raises ValueError for a bad argument.)");
}

}  // namespace pyhelixor
