/*
 * Binds the elements and arguments functions to Python: dates, latitude and convention are read
 * into a request, computed without the GIL and returned as a dict, the table as NumPy arrays. The
 * convention from buildOf comes first, because it decides how the end date closes the interval,
 * whether a latitude is taken and how rows are numbered. A single case and the batch in manyCases
 * both go through latitudeOf, intervalOf and requestOf to computeCase, and so obey the same rules.
 * The functions outside the unnamed namespace can also be called from the module's other sources.
 */
#include "python/case.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/constituent_passes.h"
#include "helixor/core/errors.h"
#include "helixor/core/nodal/constituent_conventions.h"
#include "helixor/core/nodal/latitude_factors.h"
#include "helixor/core/time/calendar.h"
#include "helixor/core/usecases/data_set.h"
#include "python/data_directory.h"
#include "python/dates.h"
#include "python/text.h"
#include "python/units.h"

using CaseBuild = tide::CaseConvention;
using tide::elementsAt;
using tide::ElementsRecord;
using tide::LatitudeFactors;
using tide::Nodal;
using tide::satellitesKey;
using tide::unpaddedName;

namespace py = pybind11;

namespace pyhelixor {
namespace {

// Keeps the dates as typed beside the instants computed from them, because the two differ when the
// end day is included: the same start and end date then still span one day. Results show the typed
// date, calculations use closed.
struct Interval {
  tide::DateRead start;
  tide::DateRead typedEnd;    // the end date as given
  tide::CaseInterval closed;  // the instants: the end after the end day in the inclusive rule
};

// The longest interval of an arguments table, in days from the start to the end instant:
// its u and f are those of the middle instant, which serve at most this span.
constexpr double kLongestTableDays = 480;

// The table's numbers of its rows: its shallow-water rows after two numbers left for their
// heading in the latitude factors' convention, as the printed table numbers them.
int tableNumberOf(int row, size_t mainCount, const CaseBuild& build) {
  // Rows count from 1. With 10 mains, row 10 stays 10 in every convention, while row 11, the first
  // shallow-water row, becomes 13 with the latitude factors and stays 11 otherwise. The count is
  // cast to int so that the comparison is between signed numbers.
  const int gap = build.treatment == Nodal::satellites ? 2 : 0;
  return row > static_cast<int>(mainCount) ? row + gap : row;
}

// The dates as the batch command takes them: the start date's calendar decides the end
// date's; caseIntervalOfDays applies the convention's end rule, the span is at most
// kLongestTableDays.
Interval intervalOf(py::handle start, py::handle end, const CaseBuild& build) {
  // The start must be read before the end, since the name of its calendar is handed to the reading
  // of the end date.
  Interval iv;
  iv.start = calendarDate(start, "start");
  iv.typedEnd = calendarDate(end, "end", calendarName(iv.start));
  try {
    // The core reports an interval it refuses as invalid_argument, and its text is passed on
    // unchanged as the ValueError's message.
    iv.closed = tide::caseIntervalOfDays(iv.start.jd, iv.typedEnd.jd, build.intervalEnd);
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  // The test uses the closed instants but the message speaks of the typed dates. In the inclusive
  // rule dates 479 days apart make 480 days and pass, and 480 apart make 481 and fail; hence the 1
  // taken off the limit in the text.
  if (iv.closed.endJd - iv.closed.startJd > kLongestTableDays)
    throw py::value_error(
        "the interval is longer than " +
        std::to_string(static_cast<int>(kLongestTableDays) -
                       (build.intervalEnd == tide::IntervalEnd::inclusive ? 1 : 0)) +
        " days (from the start date to the end date)");
  return iv;
}

// {"date": the date as YYYY/MM/DD, "jd": the instant it stands for}.
py::dict dateOf(const tide::DateRead& d, double jd) {
  // The instant is passed separately and not taken from d, because for an inclusive end it lies
  // after the day that d names.
  py::dict r;
  r["date"] = tide::dateText(d.date);
  r["jd"] = jd;
  return r;
}

// Keys are case-sensitive: "i" and "I" are two different angles, as are "p" and "p1". The caller
// must pass values already converted to degrees, since nothing is converted here.
py::dict elementsDict(const tide::ElementsInDegrees& e) {
  py::dict r;
  r["s"] = e.s;
  r["h"] = e.h;
  r["p"] = e.p;
  r["p1"] = e.p1;
  r["N"] = e.N;
  r["w"] = e.w;
  r["i"] = e.i;
  r["I"] = e.I;
  r["nu"] = e.nu;
  r["xi"] = e.xi;
  r["nu1"] = e.nuPrime;
  r["nu2"] = e.nuDoublePrime;
  r["qu"] = e.QU;
  r["r"] = e.R;
  return r;
}

// The part that both functions return for a single case. "satellites" names the convention that
// was resolved, so a caller who gave nodal or neither argument still learns which one applied.
py::dict caseHead(const CaseBuild& build, const Interval& iv) {
  py::dict r;
  r["satellites"] = satellitesKey(build.treatment);
  r["start"] = dateOf(iv.start, iv.closed.startJd);
  r["end"] = dateOf(iv.typedEnd, iv.closed.endJd);
  r["middle_jd"] = iv.closed.middleJd;
  return r;
}

// True for a list, a tuple or an array of at least one dimension: many cases at once.
bool isSequenceOfCases(py::handle value) {
  // Text is deliberately not counted, although Python treats it as a sequence: "2024/01/31" is one
  // date and not ten cases. An array of no dimensions holds one value and is a single case too.
  if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) return true;
  if (py::isinstance<py::array>(value)) return py::reinterpret_borrow<py::array>(value).ndim() > 0;
  return false;
}

// The request of one case of the build.
tide::CaseRequest requestOf(const Interval& iv, const CaseBuild& build, double phi) {
  // For a convention without latitude, phi is just the 0 that latitudeOf returns as a filler. The
  // request then carries no latitude at all, so that this 0 cannot be taken for the equator.
  return tide::CaseRequest{
      .interval = iv.closed,
      .treatment = build.treatment,
      .latitude = build.takesLatitude() ? std::optional(tide::Latitude{phi}) : std::nullopt};
}

// Many cases of the same build and data in one call: the arrays of starts, ends and
// (where the build takes one) latitudes, a latitude given once holding for every case.
py::dict manyCases(py::handle start, py::handle end, py::handle latitude, const CaseBuild& build,
                   const std::string& directory) {
  // The caller has already found start to be a list, tuple or array. The handle owns nothing, so a
  // reference is borrowed into an object before it is cast to a sequence.
  const py::sequence starts = py::reinterpret_borrow<py::object>(start).cast<py::sequence>();
  if (!isSequenceOfCases(end))
    throw py::value_error("end: as many end dates as start dates are needed");
  const py::sequence ends = py::reinterpret_borrow<py::object>(end).cast<py::sequence>();
  const size_t cases = py::len(starts);
  if (py::len(ends) != cases)
    throw py::value_error("end: " + std::to_string(py::len(ends)) + " end dates for " +
                          std::to_string(cases) + " start dates");
  // A single latitude, or None, is not expanded into a list: the same handle goes through
  // latitudeOf for each case below, so it meets the same checks as separate values would.
  const bool manyLatitudes = isSequenceOfCases(latitude);
  py::sequence latitudes;
  if (manyLatitudes) {
    latitudes = py::reinterpret_borrow<py::object>(latitude).cast<py::sequence>();
    if (py::len(latitudes) != cases)
      throw py::value_error("latitude: " + std::to_string(py::len(latitudes)) + " latitudes for " +
                            std::to_string(cases) + " cases");
  }
  std::vector<tide::CaseRequest> requests;
  requests.reserve(cases);
  py::array_t<double> startJd(static_cast<py::ssize_t>(cases)),
      endJd(static_cast<py::ssize_t>(cases)), middleJd(static_cast<py::ssize_t>(cases)),
      latitudes1(static_cast<py::ssize_t>(cases));
  // Everything that needs Python objects is done in this loop, which leaves plain C++ requests for
  // the one that runs without the GIL. A bad date or latitude in any case therefore raises before
  // the data files are opened or a case is computed.
  for (size_t k = 0; k < cases; ++k) {
    const double phi = latitudeOf(manyLatitudes ? latitudes[k] : latitude, build);
    const Interval iv = intervalOf(starts[k], ends[k], build);
    requests.push_back(requestOf(iv, build, phi));
    startJd.mutable_data()[k] = iv.closed.startJd;
    endJd.mutable_data()[k] = iv.closed.endJd;
    middleJd.mutable_data()[k] = iv.closed.middleJd;
    // NaN marks a case without latitude; the filler 0 in phi would read as a station on the
    // equator.
    latitudes1.mutable_data()[k] = build.takesLatitude() ? phi : NAN;
  }
  // The shared pointer must be held to the end of the function: model refers into the object it
  // owns, and other Python threads can run while the GIL is released below.
  const std::shared_ptr<const tide::ConstituentModel> data = tide::openDataFiles(directory);
  const tide::ConstituentModel& model = *data;
  const py::ssize_t n = static_cast<py::ssize_t>(model.size());
  const py::ssize_t c = static_cast<py::ssize_t>(cases);
  // One row per case and one column per constituent. Without cases the arrays have shape (0, n),
  // and the names and identity columns are filled all the same.
  py::array_t<double> v0({c, n}), u({c, n}), v0PlusU({c, n}), f({c, n});
  // Raw pointers are taken while the GIL is held, so that the unlocked loop writes to memory
  // without touching the array objects.
  double *pv0 = v0.mutable_data(), *pu = u.mutable_data(), *ps = v0PlusU.mutable_data(),
         *pf = f.mutable_data();
  std::vector<tide::ConstituentRow> firstRows;
  {
    py::gil_scoped_release unlocked;
    for (size_t k = 0; k < cases; ++k) {
      // Cases are computed one after another, each from its own request and the shared model,
      // which is only read here.
      const tide::CaseResult r = tide::computeCase(requests[k], model);
      for (size_t i = 0; i < r.rows.size(); ++i) {
        // The arrays are in row-major order, so with n = 60 constituent 5 of case 2 lies at 2 * 60
        // + 5 = 125. The stride is the model's size, and computeCase must give no more rows than
        // that.
        const size_t at = k * static_cast<size_t>(n) + i;
        pv0[at] = r.rows[i].V0;
        // u is shown as a signed correction, so 350 becomes -10, while the sum is brought into one
        // turn: V0 = 350 with u = 20 gives 10, not 370.
        pu[at] = tide::signedDegrees(r.rows[i].u);
        ps[at] = tide::turnDegrees(r.rows[i].V0 + r.rows[i].u);
        pf[at] = r.rows[i].f;
      }
      if (k == 0) firstRows = r.rows;
    }
  }
  py::array_t<int> number(n);
  py::list names;
  // Numbers and names depend on the model and the convention but not on dates or latitude, so they
  // are made once as 1-d arrays for all cases.
  for (py::ssize_t i = 0; i < n; ++i) {
    const int row = static_cast<int>(i) + 1;
    number.mutable_data()[i] = tableNumberOf(row, model.mains.size(), build);
    const size_t at = static_cast<size_t>(i);
    // Model rows run through the mains and then the compounds. With 10 mains, index 12 is
    // therefore the compound at index 2.
    names.append(pcString(tide::unpaddedName(at < model.mains.size()
                                                 ? model.mains[at].name
                                                 : model.compounds[at - model.mains.size()].name)));
  }
  py::dict r;
  r["satellites"] = satellitesKey(build.treatment);
  r["start_jd"] = startJd;
  r["end_jd"] = endJd;
  r["middle_jd"] = middleJd;
  r["latitude"] = latitudes1;
  r["number"] = number;
  r["name"] = py::module_::import("numpy").attr("array")(names, py::arg("dtype") = "U");
  r["v0"] = v0;
  r["u"] = u;
  r["v0_plus_u"] = v0PlusU;
  r["f"] = f;
  r["main_count"] = static_cast<int>(model.mains.size());
  identityInto(r, model, allRows(model));
  return r;
}

}  // namespace

// Settles the convention from two optional arguments that name the same choices in different
// words. Either may be given alone, both if they agree, and neither for the default; a value that
// is not understood raises instead of falling back to the default.
CaseBuild buildOf(py::handle satellites, py::handle nodal) {
  std::optional<Nodal> bySatellites, byNodal;
  // The formulas are no build's: refused here with every other name.
  const auto satelliteConvention = [](py::handle value, const char* what) -> std::optional<Nodal> {
    // Gives an empty optional for a non-str, an unknown name and a convention without satellites
    // alike. The callers turn that into an error which lists the names of the argument concerned.
    if (!py::isinstance<py::str>(value)) return std::nullopt;
    const std::optional<Nodal> n = tide::nodalNamed(utf8Of(value, what));
    return n && tide::usesSatellites(*n) ? n : std::nullopt;
  };
  if (!satellites.is_none()) {
    bySatellites = satelliteConvention(satellites, "satellites");
    if (!bySatellites)
      throw py::value_error("satellites: " + py::repr(satellites).cast<std::string>() +
                            " is none of \"latitude-factors\", \"omit\", \"fixed-factors\"");
  }
  if (!nodal.is_none()) {
    byNodal = satelliteConvention(nodal, "nodal");
    if (!byNodal)
      throw py::value_error("nodal: " + py::repr(nodal).cast<std::string>() +
                            " is none of \"satellites\", \"omit\", \"fixed\"");
  }
  // The resolved conventions are compared, not the texts, so satellites="latitude-factors"
  // together with nodal="satellites" is accepted.
  if (bySatellites && byNodal && *bySatellites != *byNodal)
    throw py::value_error("satellites=" + py::repr(satellites).cast<std::string>() + " and nodal=" +
                          py::repr(nodal).cast<std::string>() + " name different conventions");
  // The nesting reads as satellites, else nodal, else the default. Which of the first two leads
  // does not matter, as they are equal here if both were given.
  return tide::caseConventionOf(bySatellites.value_or(byNodal.value_or(Nodal::satellites)));
}

// Returns the checked latitude, or 0 as a filler when the convention takes none, so callers must
// ask takesLatitude before they use or show the value. A latitude that would have no effect is
// refused, not ignored.
double latitudeOf(py::handle latitude, const CaseBuild& build) {
  if (!build.takesLatitude()) {
    if (!latitude.is_none())
      throw py::value_error(std::string("latitude: not used with satellites=\"") +
                            satellitesKey(build.treatment) + "\"");
    return 0;
  }
  if (latitude.is_none())
    throw py::value_error(
        "latitude: the station's latitude in degrees is needed with "
        "satellites=\"latitude-factors\"");
  double phi;
  // Two kinds of value have to be stopped before the conversion: True, which Python would turn
  // into 1 degree, and text such as "45", which the float constructor would parse.
  if (PyBool_Check(latitude.ptr()) || !PyNumber_Check(latitude.ptr()))
    throw py::value_error("latitude: " + py::repr(latitude).cast<std::string>() +
                          " is not a number of degrees");
  try {
    // Passing the number check does not mean that a float can be made: a complex number has none,
    // and an int may be too large for a double. Python's own error is replaced by the same wording
    // as above.
    phi = py::float_(py::reinterpret_borrow<py::object>(latitude)).cast<double>();
  } catch (py::error_already_set&) {
    throw py::value_error("latitude: " + py::repr(latitude).cast<std::string>() +
                          " is not a number of degrees");
  }
  // A Python float may be NaN or infinite and reaches this point without an error, so it is
  // refused before the core's check.
  if (!std::isfinite(phi))
    throw py::value_error("latitude: " + py::repr(latitude).cast<std::string>() +
                          " is not a number of degrees");
  try {
    // LatitudeAtEquator is caught ahead of invalid_argument so that it gets a message of its own;
    // other refusals keep the core's text.
    tide::checkLatitude(tide::Latitude{phi});
  } catch (const tide::LatitudeAtEquator& e) {
    // A tiny latitude other than 0 can end up here too. Telling its caller that the latitude must
    // not be 0 would mislead, so the value itself is shown.
    if (phi != 0)
      throw py::value_error("latitude " + py::repr(py::float_(phi)).cast<std::string>() +
                            " is too close to the equator: its sine is 0, so " + e.what());
    throw py::value_error(std::string("latitude must not be 0: ") + e.what());
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  return phi;
}

// Adds the columns "speed", "doodson" and "doodson_numbers" to r, replacing any under those keys.
// rows holds indices into the model and sets the order of the output, so a caller can ask for a
// selection; each index must be below model.size().
void identityInto(py::dict& r, const tide::ConstituentModel& model,
                  const std::vector<size_t>& rows) {
  const py::ssize_t n = static_cast<py::ssize_t>(rows.size());
  py::array_t<double> speed(n);
  py::array_t<int> numbers({n, py::ssize_t{6}});
  py::list doodson;
  for (py::ssize_t k = 0; k < n; ++k) {
    const tide::ConstituentIdentity id = model.identity(rows[static_cast<size_t>(k)]);
    speed.mutable_data()[k] = id.speed;
    doodson.append(id.doodson);
    // Six multipliers per constituent lie side by side in the n by 6 array: number 3 of row 2 goes
    // to position 2 * 6 + 3 = 15.
    for (py::ssize_t j = 0; j < 6; ++j)
      numbers.mutable_data()[k * 6 + j] = id.k[static_cast<size_t>(j)];
  }
  r["speed"] = speed;
  r["doodson"] = py::module_::import("numpy").attr("array")(doodson, py::arg("dtype") = "U");
  r["doodson_numbers"] = numbers;
}

// Callers should keep the returned pointer for as long as they hold references into the model,
// because the pointer is what is sure to keep it alive.
std::shared_ptr<const tide::ConstituentModel> dataModelOf(const std::string& directory) {
  return tide::openDataFiles(directory);
}

// The identity selection for identityInto: a model of four constituents gives 0, 1, 2, 3, that is,
// the whole table in its own order.
std::vector<size_t> allRows(const tide::ConstituentModel& model) {
  std::vector<size_t> rows(model.size());
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  return rows;
}

// Both functions take bare handles, so that a wrong type meets the worded checks above instead of
// a general signature error. Argument names are matched to the lambda's parameters by position.
void defineCase(py::module_& m) {
  m.def(
      "elements",
      [](py::handle start, py::handle end, py::handle satellites, py::handle nodal) {
        const CaseBuild build = buildOf(satellites, nodal);
        // The interval depends on the build even though no table is made: with the end day
        // included, the closing instant moves and the middle moves with it.
        Interval iv = intervalOf(start, end, build);
        ElementsRecord e;
        {
          // Only plain C++ values are used in this block, and e is declared before it so that the
          // result is still there once the GIL is held again.
          py::gil_scoped_release unlocked;
          e = elementsAt(iv.closed.instants());
        }
        py::dict r = caseHead(build, iv);
        // elementsAt's record is converted to degrees here, whereas computeCase in the other
        // function already delivers its elements in the form that elementsDict takes.
        r["elements"] = elementsDict(tide::inDegrees(e));
        return r;
      },
      py::arg("start"), py::arg("end"), py::arg("satellites") = py::none(),
      py::arg("nodal") = py::none(),
      R"(elements(start, end, satellites=None, nodal=None)
--

The elements of a case, as `helixor elements` gives them: s, h, p, p1 at 0 h of the start
date, N, w, i at the middle of the interval, and the lunar-orbit quantities derived from
them.

start, end: dates (datetime.date, datetime.datetime at 0 h UTC, datetime64, "YYYY/MM/DD"
    or "YYYY-MM-DD" text, or the Julian day of 0 h, ending in .5) of the years 1 to 9999,
    as the batch commands take them. Text and Julian days of the end date are read in the
    start date's calendar.
satellites: the build whose date rules apply: "latitude-factors" (helixor: the interval
    ends at 0 h of the end date, 0 to 480 days), "omit" or "fixed-factors" (helixor-omit,
    helixor-plain: the interval ends after the end date, 0 to 479 days between the dates);
    None for "latitude-factors".
nodal: the same by the names of the batch commands' --nodal: "satellites" (=
    "latitude-factors"), "omit" (= "omit"), "fixed" (= "fixed-factors"); None for the
    default. Given both, satellites and nodal must name the same convention.

Returns a dict: "satellites", "start" and "end" ({"date": "YYYY/MM/DD",
"jd": Julian day}; for the end the date as given and the instant the interval ends), "middle_jd", and "elements": a dict of
degrees with the keys s, h, p, p1 (mean longitudes of Moon, Sun, lunar perigee, solar
perigee), N (longitude of the Moon's ascending node), w (obliquity of the ecliptic),
i (inclination of the lunar orbit), I (obliquity of the lunar orbit to the equator),
nu, xi (right ascension and orbit longitude of the intersection), nu1, nu2 (the K1 and
K2 argument terms nu' and nu''), qu (M1 term), r (L2 term).

Raises ValueError for a bad date, an end before the start or too long an interval.)");

  // The order of arguments differs from elements: latitude comes third, before satellites, so a
  // convention given by position would be read as a latitude.
  m.def(
      "arguments",
      [](py::handle start, py::handle end, py::handle latitude, py::handle satellites,
         py::handle data, py::handle nodal) {
        const CaseBuild build = buildOf(satellites, nodal);
        // start alone decides between one case and many, and this must happen before the latitude
        // is read, because a list of latitudes would fail as a single number. manyCases then
        // requires end to be a sequence as well.
        if (isSequenceOfCases(start))
          return manyCases(start, end, latitude, build, dataDirectoryOf(data));
        // Latitude is checked before the dates, as in the loop of manyCases, so a case with both
        // wrong reports the latitude either way.
        const double phi = latitudeOf(latitude, build);
        Interval iv = intervalOf(start, end, build);
        const std::string directory = dataDirectoryOf(data);
        const tide::CaseRequest request = requestOf(iv, build, phi);
        // The pointer is kept in a local because the model is needed twice: for the computation
        // without the GIL and again for the identity columns at the end.
        const std::shared_ptr<const tide::ConstituentModel> model = tide::openDataFiles(directory);
        tide::CaseResult result;
        {
          py::gil_scoped_release unlocked;
          result = tide::computeCase(request, *model);
        }
        const LatitudeFactors& factors = result.factors;
        py::dict r = caseHead(build, iv);
        // Both branches are wrapped as py::object because the conditional operator needs one
        // common type. None stands for no latitude here, where the batch's float array has NaN.
        r["latitude"] =
            build.takesLatitude() ? py::object(py::float_(phi)) : py::object(py::none());
        // Without satellites there is nothing for these factors to scale, so the keys are absent
        // and a caller should test for them.
        if (build.treatment != Nodal::omit) {
          r["r1"] = factors.R1;
          r["r2"] = factors.R2;
        }
        r["elements"] = elementsDict(result.elements);
        const py::ssize_t n = static_cast<py::ssize_t>(result.rows.size());
        py::array_t<int> number(n);
        py::array_t<double> v0(n), u(n), v0PlusU(n), f(n);
        py::list names;
        for (py::ssize_t k = 0; k < n; ++k) {
          const tide::ConstituentRow& c = result.rows[static_cast<size_t>(k)];
          // The row's own number goes in, counted from 1 through mains and shallow-water rows, and
          // the gap for the heading is added where the convention has one.
          number.mutable_data()[k] =
              tableNumberOf(c.number, static_cast<size_t>(result.mainCount), build);
          names.append(pcString(c.name));
          v0.mutable_data()[k] = c.V0;
          u.mutable_data()[k] = tide::signedDegrees(c.u);
          v0PlusU.mutable_data()[k] = tide::turnDegrees(c.V0 + c.u);
          f.mutable_data()[k] = c.f;
        }
        r["number"] = number;
        r["name"] = py::module_::import("numpy").attr("array")(names, py::arg("dtype") = "U");
        r["v0"] = v0;
        r["u"] = u;
        r["v0_plus_u"] = v0PlusU;
        r["f"] = f;
        r["main_count"] = result.mainCount;
        // These columns follow the model's order while those above follow result.rows. They line
        // up only as long as computeCase returns one row per constituent in the model's order.
        identityInto(r, *model, allRows(*model));
        return r;
      },
      py::arg("start"), py::arg("end"), py::arg("latitude") = py::none(),
      py::arg("satellites") = py::none(), py::arg("data") = py::none(),
      py::arg("nodal") = py::none(),
      R"(arguments(start, end, latitude=None, satellites=None, data=None, nodal=None)
--

The arguments table of a case, as `helixor table` gives it: for every constituent of
TIDE3X.DAT (main constituents, their satellites summed into u and f) and TIDE3Y.DAT
(shallow-water constituents, combined from the mains) its equilibrium argument V0 at
0 h of the start date, and its nodal correction u and node factor f at the middle of the
interval.

start, end: dates, as for elements(); the same build's date rules and limits.
latitude: the station's latitude in degrees (north positive), needed with
    "latitude-factors" (-90 to 90, not 0: R1 has no value at the equator), refused with
    the other two treatments.
satellites: "latitude-factors" (helixor: the third-degree satellites scaled by R1, R2
    of the latitude), "omit" (helixor-omit: they are left out) or "fixed-factors"
    (helixor-plain: scaled by fixed R1, R2); None for "latitude-factors".
nodal: the same by --nodal's names, as for elements().
data: the directory holding TIDE3X.DAT and TIDE3Y.DAT (names matched regardless of
    letter case); None for the data shipped with the module (helixor.DATA_DIR).

Returns the dict of elements() with "latitude", "r1" and "r2" (the latitude factors,
except with "omit"), and the table as NumPy arrays in table order: "number" (entry
numbers, the shallow-water numbering included), "name" (without padding), "v0", "u" and
"v0_plus_u" (degrees; u in (-180, 180], V0 and V0 + u in [0, 360), as the batch
commands give them), "f", and each constituent's "speed" (degrees per mean solar hour),
"doodson" (the number "255.555", "" where it has no such form) and "doodson_numbers"
(int, shape (n, 6): the multipliers of tau, s, h, p, N' and p1); "main_count" is the
number of rows from TIDE3X.DAT. These are the data files' constituents in the table's
numbering, however many the files hold; arguments_at() and yearly() give the library
path's whole set.

Many cases in one call: start and end as lists or arrays of equal length (and latitude as
one number for all or one per case) give the table of every case, as 2-D arrays of cases
x constituents "v0", "u", "v0_plus_u", "f", with the arrays "start_jd", "end_jd",
"middle_jd" and "latitude" (NaN where the build takes none) of the cases; "number",
"name" and "main_count" as above. The data files are read once and kept between calls,
read again only when one of them changes (its device, inode, size or modification time).

Raises ValueError for a bad argument, helixor.DataFileError (an OSError, with errno and
filename where the system said why) for a data file that cannot be opened or read, and
helixor.DataHalt (a DataFileError) for a damaged data file.)");
}

}  // namespace pyhelixor
