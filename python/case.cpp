#include "python/case.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "helixor/build_settings.h"
#include "helixor/core/constituent_passes.h"
#include "helixor/core/elements_at.h"
#include "helixor/core/errors.h"
#include "helixor/core/latitude_factors.h"
#include "lib/core_errors.h"
#include "lib/date_interval.h"
#include "lib/pc_data_files.h"
#include "platform/pc_error.h"
#include "python/data_directory.h"
#include "python/dates.h"
#include "python/units.h"

using helixor::BuildSettings;
using helixor::kHelixor;
using helixor::kHelixorOmit;
using helixor::kHelixorPlain;
using lib::closeDateInterval;
using lib::DateInterval;
using lib::DateRecord;
using lib::IntervalProblem;
using lib::kMaxIntervalDays;
using tide::ArgumentsTable;
using tide::argumentSum;
using tide::computeArgumentsTable;
using tide::ConstituentEntry;
using tide::elementDegrees;
using tide::elementsAt;
using tide::ElementsRecord;
using tide::fixedLatitudeFactors;
using tide::LatitudeFactors;
using tide::latitudeFactors;
using tide::SatelliteTreatment;
using tide::treatmentKey;
using tide::unpaddedName;

namespace py = pybind11;

namespace pyhelixor {
namespace {

const BuildSettings& buildOf(py::handle satellites) {
  if (py::isinstance<py::str>(satellites)) {
    const std::string s = satellites.cast<std::string>();
    if (s == "latitude-factors") return kHelixor;
    if (s == "omit") return kHelixorOmit;
    if (s == "fixed-factors") return kHelixorPlain;
  }
  throw py::value_error("satellites: " + py::repr(satellites).cast<std::string>() +
                        " is none of \"latitude-factors\", \"omit\", \"fixed-factors\"");
}

struct Interval {
  DateInterval closed;  // the end moved to the end of its day in the inclusive builds
  DateRecord typedEnd;  // the end date as given
};

// The dates as the build's dialogue and batch command take them: the start date's calendar
// decides the end date's; closeDateInterval applies the build's end rule and span limit.
Interval intervalOf(py::handle start, py::handle end, const BuildSettings& build) {
  Interval iv;
  iv.closed.endInclusive = build.intervalEndInclusive;
  iv.closed.textForm = build.dateTextForm;
  iv.closed.startDate = calendarDate(start, "start");
  iv.closed.endDate = calendarDate(end, "end", iv.closed.startDate.calendar);
  iv.typedEnd = iv.closed.endDate;
  IntervalProblem problem;
  try {
    problem = closeDateInterval(iv.closed);
  } catch (const pc::RunTimeError&) {
    throw py::value_error("end: the date is out of range");
  }
  const int longest = static_cast<int>(kMaxIntervalDays) - (build.intervalEndInclusive ? 1 : 0);
  if (problem == IntervalProblem::endBeforeStart)
    throw py::value_error("the end date is before the start date");
  if (problem == IntervalProblem::tooLong)
    throw py::value_error("the interval is longer than " + std::to_string(longest) +
                          " days (from the start date to the end date)");
  return iv;
}

// {"date": the date as YYYY/MM/DD, "jd": the instant it stands for}.
py::dict dateOf(const DateRecord& d, double jd) {
  py::dict r;
  char text[24];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", d.year, d.month, d.day);
  r["date"] = std::string(text);
  r["jd"] = jd;
  return r;
}

py::dict elementsDict(const ElementsRecord& e) {
  py::dict r;
  r["s"] = elementDegrees(e.s);
  r["h"] = elementDegrees(e.h);
  r["p"] = elementDegrees(e.p);
  r["p1"] = elementDegrees(e.p1);
  r["N"] = elementDegrees(e.N);
  r["w"] = elementDegrees(e.w);
  r["i"] = elementDegrees(e.i);
  r["I"] = elementDegrees(e.I);
  r["nu"] = elementDegrees(e.nu);
  r["xi"] = elementDegrees(e.xi);
  r["nu1"] = elementDegrees(e.nuPrime);
  r["nu2"] = elementDegrees(e.nuDoublePrime);
  r["qu"] = elementDegrees(e.QU);
  r["r"] = elementDegrees(e.R);
  return r;
}

py::dict caseHead(const BuildSettings& build, const Interval& iv) {
  py::dict r;
  r["program"] = build.programName;
  r["satellites"] = treatmentKey(build.satellites);
  r["start"] = dateOf(iv.closed.startDate, iv.closed.startDate.jd);
  r["end"] = dateOf(iv.typedEnd, iv.closed.endDate.jd);
  r["middle_jd"] = iv.closed.midJd;
  return r;
}

double latitudeOf(py::handle latitude, const BuildSettings& build) {
  if (!build.asksLatitude) {
    if (!latitude.is_none())
      throw py::value_error(std::string("latitude: not used with satellites=\"") +
                            treatmentKey(build.satellites) + "\"");
    return 0;
  }
  if (latitude.is_none())
    throw py::value_error(
        "latitude: the station's latitude in degrees is needed with "
        "satellites=\"latitude-factors\"");
  double phi;
  if (PyBool_Check(latitude.ptr()) || !PyNumber_Check(latitude.ptr()))
    throw py::value_error("latitude: " + py::repr(latitude).cast<std::string>() +
                          " is not a number of degrees");
  try {
    phi = py::float_(py::reinterpret_borrow<py::object>(latitude)).cast<double>();
  } catch (py::error_already_set&) {
    throw py::value_error("latitude: " + py::repr(latitude).cast<std::string>() +
                          " is not a number of degrees");
  }
  if (!std::isfinite(phi))
    throw py::value_error("latitude: " + py::repr(latitude).cast<std::string>() +
                          " is not a number of degrees");
  if (!(phi >= -90 && phi <= 90)) throw py::value_error("latitude must lie in -90 to 90 degrees");
  if (phi == 0)
    throw py::value_error(
        "latitude must not be 0: the latitude factor R1, which divides by sin(latitude), has no "
        "value at the equator");
  return phi;
}

}  // namespace

void defineCase(py::module_& m) {
  m.def(
      "elements",
      [](py::handle start, py::handle end, py::handle satellites) {
        const BuildSettings& build = buildOf(satellites);
        Interval iv = intervalOf(start, end, build);
        ElementsRecord e;
        {
          py::gil_scoped_release unlocked;
          e = elementsAt({.startJd = iv.closed.startDate.jd, .middleJd = iv.closed.midJd});
        }
        py::dict r = caseHead(build, iv);
        r["elements"] = elementsDict(e);
        return r;
      },
      py::arg("start"), py::arg("end"), py::arg("satellites") = "latitude-factors",
      R"(elements(start, end, satellites="latitude-factors") -> dict

The elements of a case, as `helixor elements` gives them: s, h, p, p1 at 0 h of the start
date, N, w, i at the middle of the interval, and the lunar-orbit quantities derived from
them.

start, end: dates (datetime.date, datetime.datetime at 0 h UTC, datetime64, "YYYY/MM/DD"
    or "YYYY-MM-DD" text, or the Julian day of 0 h, ending in .5). Text and Julian days of
    the end date are read in the start date's calendar.
satellites: the build whose date rules apply: "latitude-factors" (helixor: the interval
    ends at 0 h of the end date, 0 to 480 days), "omit" or "fixed-factors" (helixor-omit,
    helixor-plain: the interval ends after the end date, 0 to 479 days between the dates).

Returns a dict: "program", "satellites", "start" and "end" ({"date": "YYYY/MM/DD",
"jd": Julian day}; for the end the date as given and the instant the interval ends), "middle_jd", and "elements": a dict of
degrees with the keys s, h, p, p1 (mean longitudes of Moon, Sun, lunar perigee, solar
perigee), N (longitude of the Moon's ascending node), w (obliquity of the ecliptic),
i (inclination of the lunar orbit), I (obliquity of the lunar orbit to the equator),
nu, xi (right ascension and orbit longitude of the intersection), nu1, nu2 (the K1 and
K2 argument terms nu' and nu''), qu (M1 term), r (L2 term).

Raises ValueError for a bad date, an end before the start or too long an interval.)");

  m.def(
      "arguments",
      [](py::handle start, py::handle end, py::handle latitude, py::handle satellites,
         py::handle data) {
        const BuildSettings& build = buildOf(satellites);
        const double phi = latitudeOf(latitude, build);
        Interval iv = intervalOf(start, end, build);
        const std::string directory = dataDirectoryOf(data);
        LatitudeFactors factors;
        if (build.satellites == SatelliteTreatment::latitudeFactors) {
          try {
            factors = latitudeFactors(phi);
          } catch (const tide::LatitudeAtEquator&) {
            throw py::value_error("latitude: the latitude factor R1 has no value at " +
                                  std::to_string(phi) + " degrees");
          }
        } else if (build.satellites == SatelliteTreatment::fixedFactors) {
          factors = fixedLatitudeFactors();
        }
        ElementsRecord e;
        ArgumentsTable table;
        {
          py::gil_scoped_release unlocked;
          e = elementsAt({.startJd = iv.closed.startDate.jd, .middleJd = iv.closed.midJd});
          pc::HostDisk disk;
          lib::PcDataDirectory files(disk, directory);
          table = lib::inPcTerms([&] {
            return computeArgumentsTable(files, e, build.satellites, factors,
                                         build.showsShallowHeading ? 2 : 0);
          });
        }
        py::dict r = caseHead(build, iv);
        r["latitude"] = build.asksLatitude ? py::object(py::float_(phi)) : py::object(py::none());
        if (build.satellites != SatelliteTreatment::omit) {
          r["r1"] = factors.R1;
          r["r2"] = factors.R2;
        }
        r["elements"] = elementsDict(e);
        const py::ssize_t n = static_cast<py::ssize_t>(table.rows.size());
        py::array_t<int> number(n);
        py::array_t<double> v0(n), u(n), v0PlusU(n), f(n);
        py::list names;
        for (py::ssize_t k = 0; k < n; ++k) {
          const ConstituentEntry& c = table.rows[k].constituent;
          number.mutable_data()[k] = table.rows[k].number;
          names.append(unpaddedName(c.name));
          v0.mutable_data()[k] = c.V0;
          u.mutable_data()[k] = c.u;
          // The table's own column: the plain sum, not reduced to one turn.
          v0PlusU.mutable_data()[k] = argumentSum(c);
          f.mutable_data()[k] = c.f;
        }
        r["number"] = number;
        r["name"] = py::module_::import("numpy").attr("array")(names, py::arg("dtype") = "U");
        r["v0"] = v0;
        r["u"] = u;
        r["v0_plus_u"] = v0PlusU;
        r["f"] = f;
        r["main_count"] = table.mainCount;
        return r;
      },
      py::arg("start"), py::arg("end"), py::arg("latitude") = py::none(),
      py::arg("satellites") = "latitude-factors", py::arg("data") = py::none(),
      R"(arguments(start, end, latitude=None, satellites="latitude-factors", data=None) -> dict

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
    (helixor-plain: scaled by fixed R1, R2).
data: the directory holding TIDE3X.DAT and TIDE3Y.DAT (names matched regardless of
    letter case); None for the data shipped with the module (helixor.DATA_DIR).

Returns the dict of elements() with "latitude", "r1" and "r2" (the latitude factors,
except with "omit"), and the table as NumPy arrays in table order: "number" (entry
numbers, the shallow-water numbering included), "name" (without padding), "v0", "u" and
"v0_plus_u" (degrees; V0 + u as the table prints it, not reduced to 0-360), "f";
"main_count" is the number of rows from TIDE3X.DAT.

Raises ValueError for a bad argument, helixor.DataFileError (an OSError, with the PC error
number in pc_error) for a data file that cannot be opened or read, and helixor.DataHalt
(a DataFileError) for a damaged data file or a table over 150 entries.)");
}

}  // namespace pyhelixor
