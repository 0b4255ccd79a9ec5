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

tide::ConstituentModel libraryModelOf(const std::string& directory) {
  return *tide::openDataSet(directory);
}

tide::Nodal conventionOf(py::handle nodal) {
  if (!py::isinstance<py::str>(nodal))
    throw py::value_error("nodal: \"satellites\", \"omit\", \"fixed\" or \"formulas\" is needed");
  const std::string n = utf8Of(nodal, "nodal");
  if (const std::optional<tide::Nodal> named = tide::nodalNamed(n)) return *named;
  throw py::value_error("nodal: \"" + n +
                        "\" is none of \"satellites\", \"omit\", \"fixed\", \"formulas\"");
}

double degreesOf(py::handle value, const char* what, double limit) {
  const std::optional<double> number = realNumberOf(value);
  if (!number) throw py::value_error(std::string(what) + ": a number of degrees is needed");
  const double v = *number;
  if (!std::isfinite(v) || v < -limit || v > limit)
    throw py::value_error(std::string(what) + ": " + py::repr(value).cast<std::string>() +
                          " is not in -" + std::to_string(static_cast<int>(limit)) + " to " +
                          std::to_string(static_cast<int>(limit)) + " degrees");
  return v;
}

bool flagOf(py::handle value, const char* what) {
  if (!PyBool_Check(value.ptr())) throw py::value_error(std::string(what) + ": True or False");
  return value.ptr() == Py_True;
}

py::array_t<double> column(const std::vector<tide::ConstituentFit>& fits,
                           double tide::ConstituentFit::*field) {
  py::array_t<double> out(static_cast<py::ssize_t>(fits.size()));
  for (size_t i = 0; i < fits.size(); ++i) out.mutable_data()[i] = fits[i].*field;
  return out;
}

py::dict analyse(py::handle times, py::handle heights, py::handle latitude, py::handle constituents,
                 py::handle nodal, py::handle trend, py::handle infer, py::handle rayleigh,
                 py::handle name, py::handle longitude, py::handle data) {
  const py::array_t<double> jd = julianDays(times, "times");
  py::array_t<double, py::array::c_style | py::array::forcecast> h;
  try {
    h = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(heights);
  } catch (py::error_already_set&) {
  }
  if (!h || h.ndim() != 1) throw py::value_error("heights: a 1-d array of numbers is needed");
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
  std::vector<size_t> list;
  const bool automatic =
      py::isinstance<py::str>(constituents) && utf8Of(constituents, "constituents") == "auto";
  if (!automatic) {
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
  }
  const double* t = jd.data();
  const double* y = h.data();
  const size_t n = static_cast<size_t>(h.size());
  size_t missing = 0;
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
  const tide::AnalysisResult& a = done.result;
  const std::string& toleranceNote = done.toleranceNote;
  tide::forEachAnalysisNumber(a, requireFinite);  // as the command refuses them
  py::list names, from, notes, stationConstituents;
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
  if (missing > 0)
    notes.append(std::to_string(missing) + " of " + std::to_string(n) +
                 " heights are NaN and are left out");
  if (!toleranceNote.empty()) notes.append(pcString(toleranceNote));
  for (const std::string& note : a.notes) notes.append(pcString(note));
  py::dict statistics;
  statistics["samples"] = a.samples;
  statistics["missing"] = missing;
  statistics["unknowns"] = a.unknowns;
  statistics["duration_hours"] = a.durationHours;
  statistics["rayleigh"] = R;
  statistics["z0_ci"] = a.z0Ci;
  if (options.trend) {
    statistics["trend_per_year"] = a.trend;
    statistics["trend_ci"] = a.trendCi;
  }
  statistics["variance_explained"] = a.varianceExplained;
  statistics["residual_rms"] = a.residualRms;
  statistics["residual_max"] = a.residualMax;
  statistics["residual_sigma"] = a.residualSigma;
  py::list bands;
  for (double b : a.bandPowerRatio) bands.append(b);
  statistics["band_power_ratio"] = bands;
  statistics["notes"] = notes;
  py::dict s;
  s["name"] = station;
  s["latitude"] = lat;
  if (lon) s["longitude"] = *lon;
  s["units"] = "m";
  s["nodal"] = tide::nodalName(a.nodal);
  s["pace"] = tide::paceName(tide::FactorPace::everyTime);
  s["z0"] = a.z0;
  s["constituents"] = stationConstituents;
  s["statistics"] = statistics;

  py::dict r;
  r["name"] = py::module_::import("numpy").attr("array")(names, py::arg("dtype") = "U");
  using F = tide::ConstituentFit;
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

void defineAnalysis(py::module_& m) {
  m.def("analyse", &analyse, py::arg("times"), py::arg("heights"), py::arg("latitude"),
        py::arg("constituents") = "auto", py::arg("nodal") = "satellites", py::arg("trend") = false,
        py::arg("infer") = false, py::arg("rayleigh") = 1.0, py::arg("name") = py::none(),
        py::arg("longitude") = py::none(), py::arg("data") = py::none(),
        "analyse(times, heights, latitude, constituents='auto', nodal='satellites', "
        "trend=False, infer=False, rayleigh=1.0, name=None, longitude=None, data=None)\n--\n\n"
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
        "Raises ValueError for bad arguments and for a record that cannot be analysed.");
}

}  // namespace pyhelixor
