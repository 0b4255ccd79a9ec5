/*
 * Turns Python arguments into one call of the core's least-squares record analysis, and its result
 * into a dict of NumPy arrays with a nested station dict. analyse is the function bound to Python:
 * with heights it does the work itself, without them it passes u and v to analyseCurrent. Both
 * paths check their arguments first, then load the constituent model, resolve constituent names to
 * indices in it, and release the GIL for the fit alone. Python objects are built only once the GIL
 * is held again and the fitted numbers have gone through requireFinite. Bad arguments, and records
 * without a usable span, leave as ValueError.
 */
#include "python/analysis.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "helixor/core/analysis/analysis.h"
#include "helixor/core/analysis/analysis_numbers.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/usecases/data_set.h"
#include "helixor/core/usecases/record_analysis.h"
#include "python/conventions.h"
#include "python/data_directory.h"
#include "python/dates.h"
#include "python/errors.h"
#include "python/numbers.h"
#include "python/text.h"

namespace py = pybind11;

namespace pyhelixor {

namespace {

// The model is returned by value, so the caller holds its own and does not depend on how long the
// object behind openDataSet's result lives.
tide::ConstituentModel libraryModelOf(const std::string& directory) {
  return *tide::openDataSet(directory);
}

// Anything but a str is refused first, with the accepted names in the message; a str that
// nodalNamed does not know is quoted back, so the caller sees which spelling failed.
tide::Nodal conventionOf(py::handle nodal) {
  if (!py::isinstance<py::str>(nodal))
    throw py::value_error("nodal: \"satellites\", \"omit\", \"fixed\" or \"formulas\" is needed");
  const std::string n = utf8Of(nodal, "nodal");
  if (const std::optional<tide::Nodal> named = tide::nodalNamed(n)) return *named;
  throw py::value_error("nodal: \"" + n +
                        "\" is none of \"satellites\", \"omit\", \"fixed\", \"formulas\"");
}

// Reads an angle within -limit to limit, both ends included, and returns it unchanged: nothing is
// wrapped, so with a limit of 360 both -75 and 285 pass as they are. The message prints the limit
// as an int, so limits should be whole numbers.
double degreesOf(py::handle value, const char* what, double limit) {
  const std::optional<double> number = realNumberOf(value);
  if (!number) throw py::value_error(std::string(what) + ": a number of degrees is needed");
  const double v = *number;
  // The finiteness test is needed beside the range test, because NaN compares false with both
  // bounds and would otherwise pass.
  if (!std::isfinite(v) || v < -limit || v > limit)
    throw py::value_error(std::string(what) + ": " + py::repr(value).cast<std::string>() +
                          " is not in -" + std::to_string(static_cast<int>(limit)) + " to " +
                          std::to_string(static_cast<int>(limit)) + " degrees");
  return v;
}

// Accepts the two bool objects alone: 1, None, "yes" and a NumPy bool are refused instead of being
// judged by their truth value. As True is a single object, comparing pointers is enough to read
// it.
bool flagOf(py::handle value, const char* what) {
  if (!PyBool_Check(value.ptr())) throw py::value_error(std::string(what) + ": True or False");
  return value.ptr() == Py_True;
}

// Copies one field of every fit into a new array, in the order of fits. Columns made from the same
// vector therefore line up by index with each other and with the name list built from it.
py::array_t<double> column(const std::vector<tide::ConstituentFit>& fits,
                           double tide::ConstituentFit::*field) {
  py::array_t<double> out(static_cast<py::ssize_t>(fits.size()));
  for (size_t i = 0; i < fits.size(); ++i) out.mutable_data()[i] = fits[i].*field;
  return out;
}

// A 1-d array of numbers of the times' length.
py::array_t<double, py::array::c_style | py::array::forcecast> seriesOf(py::handle values,
                                                                        const char* what,
                                                                        py::ssize_t count) {
  // c_style with forcecast yields contiguous doubles, whatever number type or stride came in: a
  // slice such as x[::2] is copied together. The plain indexing below and the pointer and count
  // given to the fit both depend on that.
  py::array_t<double, py::array::c_style | py::array::forcecast> a;
  try {
    a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
  } catch (py::error_already_set&) {
  }
  // An empty handle means that the values could not be converted. It has to be tested before ndim
  // and size, which need an array to look at.
  if (!a || a.ndim() != 1 || a.size() != count)
    throw py::value_error(std::string(what) + ": a 1-d array of numbers as long as times (" +
                          std::to_string(count) + ") is needed");
  // NaN passes because it marks a missing sample; an infinity is refused here by its index, before
  // the fit could carry it into its sums.
  for (py::ssize_t i = 0; i < a.size(); ++i)
    if (std::isinf(a.data()[i]))
      throw py::value_error(std::string(what) + ": element " + std::to_string(i) + " is infinite");
  return a;
}

// Maps names to model indices in the caller's order. With automatic the list stays empty, as the
// choice is then left to the fit. Unknown names are collected so that one error lists them all,
// while a repeat is refused at once.
std::vector<size_t> constituentIndices(const tide::ConstituentModel& model, py::handle constituents,
                                       bool automatic) {
  std::vector<size_t> list;
  if (automatic) return list;
  std::string unknown;
  for (const std::string& spelling : constituentSpellings(constituents)) {
    const std::optional<size_t> at = tide::findConstituent(model, spelling);
    if (!at)
      unknown += (unknown.empty() ? "\"" : ", \"") + spelling + "\"";
    else if (std::find(list.begin(), list.end(), *at) != list.end())
      throw py::value_error("constituents: \"" + spelling + "\" is named twice");
    else
      list.push_back(*at);
  }
  if (!unknown.empty())
    throw py::value_error("constituents: the constituent set has no " + unknown);
  return list;
}

// A velocity record (u east, v north) into tidal ellipses and the current station file.
py::dict analyseCurrent(py::handle times, py::handle uValues, py::handle vValues,
                        py::handle latitude, py::handle constituents, py::handle nodal,
                        py::handle trend, py::handle infer, py::handle rayleigh, py::handle name,
                        py::handle longitude, py::handle data, py::handle units) {
  // The times come first because their count is what seriesOf holds u and v to. A single instant
  // can have the size of a one-element record, so the dimension is checked as well.
  const py::array_t<double> jd = julianDays(times, "times");
  if (jd.ndim() != 1) throw py::value_error("times: a 1-d array is needed");
  const auto u = seriesOf(uValues, "u", jd.size());
  const auto v = seriesOf(vValues, "v", jd.size());
  tide::RecordAnalysisOptions record;
  record.nodal = conventionOf(nodal);
  record.latitude = degreesOf(latitude, "latitude", 90);
  record.trend = flagOf(trend, "trend");
  record.infer = flagOf(infer, "infer");
  // A value that is no number becomes NaN, and NaN fails the comparison below. That one negated
  // test thus refuses non-numbers, NaN, zero and negatives, leaving just infinity to isfinite.
  record.rayleigh = realNumberOf(rayleigh).value_or(NAN);
  if (!(record.rayleigh > 0) || !std::isfinite(record.rayleigh))
    throw py::value_error("rayleigh: a positive number is needed");
  const std::string station = name.is_none() ? "analysis" : utf8Of(name, "name");
  std::optional<double> lon;
  if (!longitude.is_none()) lon = degreesOf(longitude, "longitude", 360);
  // The unit is a label for the station dict: u and v are not converted, so the results are in
  // whatever unit the record was given in. A known spelling is replaced by speedUnitName's form of
  // it.
  std::string unit = "m/s";
  if (!units.is_none()) {
    unit = utf8Of(units, "units");
    const std::optional<tide::SpeedUnit> named = tide::speedUnitNamed(unit);
    // A spelling of squared knots is refused even where speedUnitNamed finds a unit for it, since
    // the record holds speeds.
    if (!named || tide::isKnotsSquared(unit))
      throw py::value_error("units: \"" + unit + "\" is not one of \"kn\", \"m/s\", \"cm/s\"");
    unit = tide::speedUnitName(*named);
  }
  // The model is loaded after the checks that can do without it, so a wrong flag or unit fails
  // before the data set is opened. Constituent names have to wait, as they can only be looked up
  // in the model.
  const tide::ConstituentModel model = libraryModelOf(dataDirectoryOf(data));
  // The type test goes first because constituents may also be a list, which must not reach utf8Of.
  record.automatic =
      py::isinstance<py::str>(constituents) && utf8Of(constituents, "constituents") == "auto";
  record.constituents = constituentIndices(model, constituents, record.automatic);
  const size_t n = static_cast<size_t>(jd.size());
  // Declared outside the try block, so that the result outlives the scope in which the GIL is
  // released.
  tide::CurrentRecordAnalysis done;
  try {
    // The fit sees plain pointers and a count, and the local arrays keep that memory alive. If it
    // throws, unwinding destroys this guard and takes the GIL back before a handler below creates
    // a Python exception.
    py::gil_scoped_release unlocked;
    done = tide::analyseCurrentRecord(model, {jd.data(), n}, {u.data(), n}, {v.data(), n}, record);
  } catch (const tide::RecordSpanError& e) {
    // The noHeight kind serves velocity records too; here it is reported as there being no instant
    // with both components, since one without the other does not make a usable sample.
    if (e.kind() == tide::RecordSpanError::Kind::noHeight)
      throw py::value_error("u, v: no instant has both as numbers");
    throw py::value_error("times: the record spans no time");
  }
  tide::forEachAnalysisNumber(done.u, requireFinite);
  tide::forEachAnalysisNumber(done.v, requireFinite);
  const size_t k = done.ellipses.size();
  // Hides the namespace's column inside this function. It takes a callable because the ellipse
  // numbers sit one level deeper, as in e.ellipse.semiMajor, where a pointer to a direct member
  // cannot reach.
  auto column = [&](auto get) {
    py::array_t<double> a(static_cast<py::ssize_t>(k));
    for (size_t i = 0; i < k; ++i) a.mutable_data()[i] = get(done.ellipses[i]);
    return a;
  };
  py::list names, from, rows;
  // Relies on analyseCurrentRecord having filled in the current part of the station. The reference
  // points into done, which therefore must stay unchanged until the dicts are complete.
  const tide::StationCurrent& c = *done.station.current;
  // One index runs through done.ellipses, done.station.constituents and c.minor, so the three must
  // have the same order and length.
  for (size_t i = 0; i < k; ++i) {
    const tide::EllipseFit& e = done.ellipses[i];
    names.append(pcString(e.name));
    // inferredFrom is an index into the model, turned into a name here. A fitted constituent adds
    // an empty string instead of nothing, so that from stays as long as names.
    from.append(e.inferredFrom ? pcString(model.identity(*e.inferredFrom).name) : py::str(""));
    py::dict row;
    row["name"] = pcString(e.name);
    row["speed"] = e.speed;
    row["amplitude"] = done.station.constituents[i].amplitude;
    row["phase"] = done.station.constituents[i].phase;
    row["minor_amplitude"] = c.minor[i].amplitude;
    row["minor_phase"] = c.minor[i].phase;
    row["semi_major"] = e.ellipse.semiMajor;
    row["semi_minor"] = e.ellipse.semiMinor;
    row["inclination"] = e.ellipse.inclination;
    row["ellipse_phase"] = e.ellipse.phase;
    rows.append(row);
  }
  // The station dict holds the constants along both axes, from which a current can be predicted,
  // while r below holds the ellipses as columns. The longitude key is left out when none was
  // given, not set to None.
  py::dict s;
  s["name"] = station;
  s["latitude"] = record.latitude;
  if (lon) s["longitude"] = *lon;
  s["kind"] = "current";
  s["units"] = unit;
  s["nodal"] = tide::nodalName(done.u.nodal);
  s["pace"] = tide::paceName(tide::FactorPace::everyTime);  // as the fit took f and u
  s["flood_direction"] = *c.floodDirection;
  s["ebb_direction"] = *c.ebbDirection;
  s["mean_flow"] = c.meanFlow;
  s["mean_flow_across"] = c.meanFlowAcross;
  s["constituents"] = rows;
  py::dict r;
  // The dtype keeps the array one of text even when the list is empty, for which NumPy would
  // otherwise choose float64; its width follows the longest name.
  r["name"] = py::module_::import("numpy").attr("array")(names, py::arg("dtype") = "U");
  r["speed"] = column([](const tide::EllipseFit& e) { return e.speed; });
  r["semi_major"] = column([](const tide::EllipseFit& e) { return e.ellipse.semiMajor; });
  r["semi_minor"] = column([](const tide::EllipseFit& e) { return e.ellipse.semiMinor; });
  r["inclination"] = column([](const tide::EllipseFit& e) { return e.ellipse.inclination; });
  r["phase"] = column([](const tide::EllipseFit& e) { return e.ellipse.phase; });
  r["semi_major_ci"] = column([](const tide::EllipseFit& e) { return e.ci.semiMajor; });
  r["semi_minor_ci"] = column([](const tide::EllipseFit& e) { return e.ci.semiMinor; });
  r["inclination_ci"] = column([](const tide::EllipseFit& e) { return e.ci.inclination; });
  r["phase_ci"] = column([](const tide::EllipseFit& e) { return e.ci.phase; });
  r["semi_major_ci_coloured"] =
      column([](const tide::EllipseFit& e) { return e.ciColoured.semiMajor; });
  r["semi_minor_ci_coloured"] =
      column([](const tide::EllipseFit& e) { return e.ciColoured.semiMinor; });
  r["inclination_ci_coloured"] =
      column([](const tide::EllipseFit& e) { return e.ciColoured.inclination; });
  r["phase_ci_coloured"] = column([](const tide::EllipseFit& e) { return e.ciColoured.phase; });
  r["inferred_from"] = py::module_::import("numpy").attr("array")(from, py::arg("dtype") = "U");
  r["nodal"] = tide::nodalName(done.u.nodal);
  // These are the constant terms of the east and north fits, whereas the station dict gives the
  // mean as mean_flow and mean_flow_across.
  r["mean_u"] = done.u.z0;
  r["mean_v"] = done.v.z0;
  r["station"] = s;
  return r;
}

// Heights and velocities share one signature, and the kind of record is decided by which arguments
// are None. Mixed input is refused, so for example heights together with u alone is an error and u
// is not silently dropped.
py::dict analyse(py::handle times, py::handle heights, py::handle latitude, py::handle constituents,
                 py::handle nodal, py::handle trend, py::handle infer, py::handle rayleigh,
                 py::handle name, py::handle longitude, py::handle data, py::handle u, py::handle v,
                 py::handle units) {
  // Latitude has a default in the Python signature but is required for every convention and both
  // kinds of record, which is why it is checked before the paths part.
  if (latitude.is_none()) throw py::value_error("latitude: the station's latitude is needed");
  if (heights.is_none()) {
    if (u.is_none() || v.is_none())
      throw py::value_error("heights, or a velocity record's u (east) and v (north), are needed");
    return analyseCurrent(times, u, v, latitude, constituents, nodal, trend, infer, rayleigh, name,
                          longitude, data, units);
  }
  if (!u.is_none() || !v.is_none())
    throw py::value_error("heights or u and v: a record of one or the other");
  // The station dict of a height record is written with "m", so a unit given here could not take
  // effect and is refused.
  if (!units.is_none()) throw py::value_error("units: a velocity record's (heights are in m)");
  const py::array_t<double> jd = julianDays(times, "times");
  py::array_t<double, py::array::c_style | py::array::forcecast> h;
  try {
    h = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(heights);
  } catch (py::error_already_set&) {
  }
  if (!h || h.ndim() != 1) throw py::value_error("heights: a 1-d array of numbers is needed");
  // Both counts go into the message, so that 100 times against 99 heights shows as an off-by-one
  // at a glance.
  if (jd.ndim() != 1 || jd.size() != h.size())
    throw py::value_error("times and heights: two 1-d arrays of the same length are needed (" +
                          std::to_string(jd.size()) + " times, " + std::to_string(h.size()) +
                          " heights)");
  tide::AnalysisOptions options;
  options.nodal = conventionOf(nodal);
  const double lat = degreesOf(latitude, "latitude", 90);
  if (options.nodal == tide::Nodal::satellites) options.latitudeDegrees = lat;
  options.trend = flagOf(trend, "trend");
  const bool withInference = flagOf(infer, "infer");
  const double R = realNumberOf(rayleigh).value_or(NAN);
  if (!(R > 0) || !std::isfinite(R)) throw py::value_error("rayleigh: a positive number is needed");
  const std::string station = name.is_none() ? "analysis" : utf8Of(name, "name");
  std::optional<double> lon;
  if (!longitude.is_none()) lon = degreesOf(longitude, "longitude", 360);

  const tide::ConstituentModel model = libraryModelOf(dataDirectoryOf(data));
  const bool automatic =
      py::isinstance<py::str>(constituents) && utf8Of(constituents, "constituents") == "auto";
  const std::vector<size_t> list = constituentIndices(model, constituents, automatic);
  // Pointers and count are taken while the GIL is held; jd and h stay in scope until the function
  // returns and own the memory behind them.
  const double* t = jd.data();
  const double* y = h.data();
  const size_t n = static_cast<size_t>(h.size());
  size_t missing = 0;
  // NaN heights are counted but left in place, so that t[i] and y[i] stay a pair. NaN has to be
  // tested first, as it would also fail isfinite and be reported as infinite.
  for (size_t i = 0; i < n; ++i) {
    if (std::isnan(y[i])) {
      ++missing;
      continue;
    }
    if (!std::isfinite(y[i]))
      throw py::value_error("heights: element " + std::to_string(i) + " is infinite");
  }
  tide::RecordAnalysisOptions record;
  record.automatic = automatic;
  record.constituents = list;
  record.infer = withInference;
  record.rayleigh = R;
  record.nodal = options.nodal;
  record.latitude = lat;
  record.trend = options.trend;
  tide::RecordAnalysis done;
  try {
    py::gil_scoped_release unlocked;
    done = tide::analyseRecord(model, {t, n}, {y, n}, record);
  } catch (const tide::RecordSpanError& e) {
    if (e.kind() == tide::RecordSpanError::Kind::noHeight)
      throw py::value_error("heights: no height is a number");
    throw py::value_error("times: the record spans no time");
  }
  // a and toleranceNote refer into done instead of copying it, so done must not be moved from or
  // assigned again below.
  const tide::AnalysisResult& a = done.result;
  const std::string& toleranceNote = done.toleranceNote;
  tide::forEachAnalysisNumber(a, requireFinite);  // as the command refuses them
  py::list names, from, notes, stationConstituents;
  // Fills names, from and the station's constituents in one pass, which keeps them in the same
  // order as the columns made from a.constituents. In the station entry inferred_from is present
  // only for an inferred constituent; the array has an empty string for the others.
  for (const tide::ConstituentFit& c : a.constituents) {
    names.append(pcString(c.name));
    from.append(c.inferredFrom ? pcString(model.identity(*c.inferredFrom).name) : py::str(""));
    py::dict s;
    s["name"] = pcString(c.name);
    s["speed"] = c.speed;
    s["amplitude"] = c.amplitude;
    s["phase"] = c.phase;
    s["amplitude_ci"] = c.amplitudeCi;
    s["phase_ci"] = c.phaseCi;
    s["amplitude_ci_coloured"] = c.amplitudeCiColoured;
    s["phase_ci_coloured"] = c.phaseCiColoured;
    s["snr"] = c.snr;
    if (c.inferredFrom) s["inferred_from"] = pcString(model.identity(*c.inferredFrom).name);
    stationConstituents.append(s);
  }
  // The notes go from the input to the fit: first missing samples, then the tolerance, then the
  // analysis's own. Two NaN among five heights give "2 of 5 heights are NaN and are left out".
  if (missing > 0)
    notes.append(std::to_string(missing) + " of " + std::to_string(n) +
                 " heights are NaN and are left out");
  if (!toleranceNote.empty()) notes.append(pcString(toleranceNote));
  for (const std::string& note : a.notes) notes.append(pcString(note));
  // This one dict object is put into both the result and its station dict, so a change that a
  // Python caller makes through one shows in the other.
  py::dict statistics;
  statistics["samples"] = a.samples;
  statistics["missing"] = missing;
  statistics["unknowns"] = a.unknowns;
  statistics["duration_hours"] = a.durationHours;
  statistics["rayleigh"] = R;
  statistics["z0_ci"] = a.z0Ci;
  // The trend keys appear in the statistics only if a trend was asked for, while the result's own
  // "trend" key is set in either case.
  if (options.trend) {
    statistics["trend_per_year"] = a.trend;
    statistics["trend_ci"] = a.trendCi;
  }
  statistics["variance_explained"] = a.varianceExplained;
  statistics["residual_rms"] = a.residualRms;
  statistics["residual_max"] = a.residualMax;
  statistics["residual_sigma"] = a.residualSigma;
  // Copied into a plain list, so that the statistics hold ordinary Python values and no NumPy
  // array.
  py::list bands;
  for (double b : a.bandPowerRatio) bands.append(b);
  statistics["band_power_ratio"] = bands;
  statistics["notes"] = notes;
  py::dict s;
  s["name"] = station;
  s["latitude"] = lat;
  if (lon) s["longitude"] = *lon;
  s["units"] = "m";
  // The convention's name comes from the analysis result and not from the argument, so it states
  // what the fit reports having used.
  s["nodal"] = tide::nodalName(a.nodal);
  s["pace"] = tide::paceName(tide::FactorPace::everyTime);
  s["z0"] = a.z0;
  s["constituents"] = stationConstituents;
  s["statistics"] = statistics;

  py::dict r;
  r["name"] = py::module_::import("numpy").attr("array")(names, py::arg("dtype") = "U");
  using F = tide::ConstituentFit;
  // Each call passes a pointer to a member, which selects the field to copy. A further column
  // needs just a further line here, as long as the field is a double of ConstituentFit.
  r["speed"] = column(a.constituents, &F::speed);
  r["amplitude"] = column(a.constituents, &F::amplitude);
  r["phase"] = column(a.constituents, &F::phase);
  r["amplitude_ci"] = column(a.constituents, &F::amplitudeCi);
  r["phase_ci"] = column(a.constituents, &F::phaseCi);
  r["amplitude_ci_coloured"] = column(a.constituents, &F::amplitudeCiColoured);
  r["phase_ci_coloured"] = column(a.constituents, &F::phaseCiColoured);
  r["snr"] = column(a.constituents, &F::snr);
  r["inferred_from"] = py::module_::import("numpy").attr("array")(from, py::arg("dtype") = "U");
  r["nodal"] = tide::nodalName(a.nodal);
  r["z0"] = a.z0;
  r["trend"] = a.trend;
  r["statistics"] = statistics;
  r["station"] = s;
  return r;
}

}  // namespace

// The py::arg entries are matched to the parameters of analyse by position, so both lists must
// change together. The parameters are plain handles, which lets any object through to the checks
// above and their worded ValueErrors. The defaults are repeated in the docstring's signature line
// and have to be kept equal there by hand.
void defineAnalysis(py::module_& m) {
  m.def("analyse", &analyse, py::arg("times"), py::arg("heights") = py::none(),
        py::arg("latitude") = py::none(), py::arg("constituents") = "auto",
        py::arg("nodal") = "satellites", py::arg("trend") = false, py::arg("infer") = false,
        py::arg("rayleigh") = 1.0, py::arg("name") = py::none(), py::arg("longitude") = py::none(),
        py::arg("data") = py::none(), py::arg("u") = py::none(), py::arg("v") = py::none(),
        py::arg("units") = py::none(),
        "analyse(times, heights=None, latitude=None, constituents='auto', nodal='satellites', "
        "trend=False, infer=False, rayleigh=1.0, name=None, longitude=None, data=None, u=None, "
        "v=None, units=None)\n--\n\n"
        "Harmonic analysis of a record of heights, as `helixor analyse` does it: the mean\n"
        "level Z0 (and with trend=True a linear trend) and the amplitude and Greenwich phase\n"
        "lag of each constituent by least squares, with V0 + u and f of every sample from the\n"
        "suite's nodal corrections (nodal: \"satellites\" at `latitude`, \"omit\", \"fixed\"\n"
        "or \"formulas\").\n\n"
        "times: instants (Julian days UT, datetimes, datetime64, ...) in order, any steps\n"
        "and gaps; heights: numbers of the same count, NaN for a missing one (left out and\n"
        "counted). constituents: \"auto\" (those of the data files and the library file that\n"
        "the record separates by the Rayleigh criterion with factor `rayleigh`, less a 5 %\n"
        "tolerance that the notes report; none separated is a ValueError) or names;\n"
        "infer=True infers what the record cannot separate from its neighbour by the\n"
        "equilibrium ratios. latitude: the station's, degrees (not 0 for \"satellites\").\n\n"
        "Returns a dict of arrays, one element per constituent: name, speed (degrees per\n"
        "hour), amplitude (the heights' units), phase (degrees), amplitude_ci and phase_ci\n"
        "(95 % half-widths, white noise), amplitude_ci_coloured and phase_ci_coloured (from\n"
        "the residual's spectrum in the constituent's band), snr, inferred_from (\"\" where\n"
        "fitted); and nodal, z0, trend (per year), statistics (samples, missing,\n"
        "variance_explained, residual_rms, residual_max, ...) and station: a plain dict in\n"
        "the station-file form of `helixor analyse --format json` (name, latitude,\n"
        "longitude where given, units, nodal, z0, constituents [{name, amplitude, phase,\n"
        "...}], statistics), which helixor.Station takes for helixor.predict.\n"
        "A velocity record instead of heights: u (east) and v (north), both of the times'\n"
        "length (NaN where missing), units \"kn\", \"m/s\" (default) or \"cm/s\": one fit of\n"
        "both components, returning per constituent its tidal ellipse, semi_major,\n"
        "semi_minor (positive anticlockwise), inclination (degrees anticlockwise from east,\n"
        "0 to 180) and phase (the Greenwich phase lag of the maximum along the major axis),\n"
        "each with its 95 % half-width (_ci white, _ci_coloured), and station: the current\n"
        "station file (kind current, flood_direction along the largest constituent's major\n"
        "axis, both axes' constants) that helixor.Station takes for predict_current.\n"
        "Raises ValueError for bad arguments and for a record that cannot be analysed.");
}

}  // namespace pyhelixor
