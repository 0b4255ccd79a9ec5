/*
 * Turns Python arguments into a convention, a constituent set and a list of model rows, has the
 * core library compute V0, u and f, and packs the results into NumPy arrays inside a dict. The
 * three bound functions keep one order: dates, convention and latitude are settled first, then the
 * data directory is read, and only then are constituent names looked up, since that needs a loaded
 * model. The row list ties the results together: array columns, names and identity entries all
 * follow it. The heavy computing runs with the GIL released, so Python objects are created before
 * or after it, not during it.
 */
#include "python/conventions.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/constituent_conventions.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/usecases/data_set.h"
#include "python/case.h"
#include "python/data_directory.h"
#include "python/dates.h"
#include "python/errors.h"
#include "python/numbers.h"
#include "python/text.h"

using tide::ConstituentModel;
using tide::Nodal;

namespace py = pybind11;

namespace pyhelixor {

// Text is tested before the general sequence because a Python str is itself iterable: "M2" would
// otherwise become "M" and "2". Pieces are kept exactly as written, blanks and empty pieces
// included, so "M2, S2" gives "M2" and " S2"; judging them is left to the lookup.
std::vector<std::string> constituentSpellings(py::handle constituents) {
  std::vector<std::string> names;
  auto split = [&](const std::string& text) {
    size_t start = 0;
    for (;;) {
      const size_t comma = text.find(',', start);
      // For "M2,S2" the first comma is at 2, so substr(0, 2) gives "M2" and start becomes 3. No
      // further comma is found, and a length of npos then takes the rest, "S2".
      names.push_back(text.substr(start, comma == std::string::npos ? comma : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  };
  if (py::isinstance<py::str>(constituents)) {
    split(utf8Of(constituents, "constituents"));
  } else {
    // Declared outside the try so that only the py::iter call is covered. An error raised later,
    // while the sequence is being walked, reaches the caller unchanged.
    py::iterator it;
    try {
      it = py::iter(constituents);
    } catch (py::error_already_set&) {
      throw py::value_error(
          "constituents: a name, names separated by commas, or a sequence of names is needed");
    }
    // Items are not split at commas: the sequence ["M2,S2"] holds one spelling, not two.
    for (py::handle item : it) {
      if (!py::isinstance<py::str>(item))
        throw py::value_error("constituents: " + py::repr(item).cast<std::string>() +
                              " is not a constituent name");
      names.push_back(utf8Of(item, "constituents"));
    }
  }
  // Only an empty sequence gets here with no names, because split adds at least one piece even for
  // empty text.
  if (names.empty()) throw py::value_error("constituents: no constituent named");
  return names;
}

namespace {

// The library path's set: the data files and the library file beside them, where the
// directory has one.
tide::ConstituentSet librarySetOf(const std::string& directory) {
  tide::DataDirectory files(directory);
  return tide::readConstituentSet(files);
}

// The model's rows named by constituents= (None: all), in the model's order, each once;
// names through findConstituent (the IHO list's names, aliases, any letter case).
std::vector<size_t> rowsOf(py::handle constituents, const ConstituentModel& model,
                           const char* among) {
  if (constituents.is_none()) return allRows(model);
  // One flag per model row removes repeats and restores the model's order at once: names found at
  // rows 2, 0 and 2 give {0, 2}. Two aliases of one constituent likewise give a single column.
  std::vector<bool> chosen(model.size(), false);
  // Unknown names are gathered over the whole loop so that one error lists them all.
  std::string unknown;
  for (const std::string& spelling : constituentSpellings(constituents)) {
    const std::optional<size_t> at = tide::findConstituent(model, spelling);
    if (at)
      chosen[*at] = true;
    else
      unknown += (unknown.empty() ? "\"" : ", \"") + spelling + "\"";
  }
  if (!unknown.empty())
    throw py::value_error("constituents: no " + std::string(among) + " is " + unknown);
  std::vector<size_t> rows;
  for (size_t i = 0; i < chosen.size(); ++i)
    if (chosen[i]) rows.push_back(i);
  return rows;
}

py::array namesOf(const ConstituentModel& model, const std::vector<size_t>& rows) {
  py::list names;
  for (size_t c : rows) names.append(pcString(model.identity(c).name));
  // The "U" dtype makes NumPy size the strings to the longest name, and keeps an empty list a text
  // array where NumPy would otherwise choose floats.
  return py::module_::import("numpy").attr("array")(names, py::arg("dtype") = "U");
}

// The convention's head: "nodal", "latitude" (None where it takes none), "r1", "r2".
void conventionInto(py::dict& r, const char* nodal, const tide::LatitudeFactors& factors,
                    std::optional<double> latitude, bool withFactors) {
  r["nodal"] = nodal;
  r["latitude"] = latitude ? py::object(py::float_(*latitude)) : py::object(py::none());
  // Without factors the keys "r1" and "r2" are absent, not None, whereas "latitude" is set in
  // either case.
  if (withFactors) {
    r["r1"] = factors.R1;
    r["r2"] = factors.R2;
  }
}

// Whether nodal= names the formulas (any letter case), which no build of the table has.
bool namesFormulas(py::handle nodal) {
  // None and anything else that is not text answer false here and go on to buildOf, which decides
  // about them.
  return py::isinstance<py::str>(nodal) &&
         tide::nodalNamed(utf8Of(nodal, "nodal")) == tide::Nodal::formulas;
}

int yearOf(py::handle value, const char* what) {
  const std::optional<long long> whole = wholeNumberOf(value);
  if (!whole)
    throw py::value_error(std::string(what) + ": a year from 1 to 9999 (an int) is needed");
  // The range is tested on the long long, before the cast, so a huge Python int cannot wrap into a
  // plausible year.
  const long long y = *whole;
  if (y < 1 || y > 9999)
    throw py::value_error(std::string(what) + ": " + py::repr(value).cast<std::string>() +
                          " is not a year from 1 to 9999");
  return static_cast<int>(y);
}

// The core fills a block with every constituent of the model, and the chosen columns are then
// copied into the output arrays. All argument checks but the one on names come before the files
// are read.
py::dict argumentsAt(py::handle times, py::handle latitude, py::handle nodal, py::handle satellites,
                     py::handle constituents, py::handle data) {
  const bool formulas = namesFormulas(nodal);
  if (formulas && !satellites.is_none())
    throw py::value_error("satellites=" + py::repr(satellites).cast<std::string>() + " and nodal=" +
                          py::repr(nodal).cast<std::string>() + " name different conventions");
  if (formulas && !latitude.is_none())
    throw py::value_error("latitude: not used with nodal=\"formulas\"");
  // buildOf refuses "formulas", so None is passed in its place. The build it then returns is the
  // default one, and the lines below ignore it whenever formulas is set.
  const tide::CaseConvention build = buildOf(satellites, formulas ? py::none() : nodal);
  const Nodal convention = formulas ? Nodal::formulas : build.treatment;
  // Called even for a convention that takes no latitude, because this is where a latitude given
  // needlessly is refused. The 0 it returns in that case is not reported: lat stays empty.
  const double phi = formulas ? 0 : latitudeOf(latitude, build);
  const std::optional<tide::Latitude> lat =
      !formulas && build.takesLatitude() ? std::optional(tide::Latitude{phi}) : std::nullopt;
  const py::array_t<double> jd = julianDays(times, "times");
  const tide::ConstituentSet set = librarySetOf(dataDirectoryOf(data));
  const ConstituentModel& model = set.model;
  const std::vector<size_t> rows = rowsOf(constituents, model, "constituent of the library set");
  const tide::LatitudeFactors factors = tide::factorsOf(convention, lat);
  // n is the width of a row in the work buffers (the whole model), w the width in the output (the
  // constituents asked for). Mixing them up would read or write the wrong column.
  const size_t instants = static_cast<size_t>(jd.size()), n = model.size(), w = rows.size();
  // The constituents become a new last axis: times of shape (2, 3) with 5 constituents give arrays
  // of shape (2, 3, 5).
  std::vector<py::ssize_t> shape(jd.shape(), jd.shape() + jd.ndim());
  shape.push_back(static_cast<py::ssize_t>(w));
  py::array_t<double> v0Out(shape), uOut(shape), sumOut(shape), fOut(shape);
  // The new arrays are in C order, so one flat index runs through the instants and, within each,
  // the constituents. The instants are read flat too, so julianDays must return contiguous data in
  // C order for the two to correspond.
  double *pv = v0Out.mutable_data(), *pu = uOut.mutable_data(), *ps = sumOut.mutable_data(),
         *pf = fOut.mutable_data();
  // A block of instants at a time: the model's V0, u and f of a block only, then the
  // constituents asked for copied out, so that the memory follows them and not the model;
  // Ctrl-C is answered between blocks.
  constexpr size_t kBlock = 1024;
  // Sized for one block, or for fewer instants if there are fewer, and reused by each block. With
  // no instants the buffers are empty, the loop is skipped and the outputs have zero length.
  std::vector<double> V0(std::min(instants, kBlock) * n), u(V0.size()), f(V0.size());
  // 2500 instants run as blocks of 1024, 1024 and 452; the shorter last one uses only the front of
  // the buffers.
  for (size_t t0 = 0; t0 < instants; t0 += kBlock) {
    const size_t m = std::min(kBlock, instants - t0);
    {
      // Inside this scope only C++ data and raw pointers are used. The closing brace takes the GIL
      // back, which the Python calls in the copying loop need.
      py::gil_scoped_release unlocked;
      tide::argumentsAt(
          model, {jd.data() + t0, m}, convention, factors,
          {std::span(V0).first(m * n), std::span(u).first(m * n), std::span(f).first(m * n)});
    }
    for (size_t t = 0; t < m; ++t)
      for (size_t k = 0; k < w; ++k) {
        // from counts within the block, to over all instants. With w = 3, k = 1, rows[1] = 7, t0 =
        // 1024 and t = 2, the value at 2 * n + 7 goes to 1026 * 3 + 1 = 3079.
        const size_t from = t * n + rows[k], to = (t0 + t) * w + k;
        // The test comes first so that the message, with its Python repr, is built only for a bad
        // value and not for each one copied. Either of the two may be the bad one, hence both
        // calls.
        if (!std::isfinite(u[from]) || !std::isfinite(f[from])) {
          const std::string what = " of " + model.identity(rows[k]).name + " at JD " +
                                   py::repr(py::float_(jd.data()[t0 + t])).cast<std::string>();
          requireFinite(u[from], "u" + what);
          requireFinite(f[from], "f" + what);
        }
        pv[to] = V0[from];
        pu[to] = tide::signedDegrees(u[from]);
        // The sum is formed from u as computed and wrapped once afterwards: V0 = 350 and u = 15
        // make 365, which is given as 5.
        ps[to] = tide::turnDegrees(V0[from] + u[from]);
        pf[to] = f[from];
      }
    // A nonzero result means a signal handler has already set a Python exception;
    // error_already_set carries it out, and the arrays filled so far are dropped.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  py::dict r;
  conventionInto(r, tide::nodalName(convention), factors, lat ? std::optional(phi) : std::nullopt,
                 convention == Nodal::satellites || convention == Nodal::fixed);
  r["constituent_set"] = set.name();
  r["jd"] = jd;
  r["name"] = namesOf(model, rows);
  identityInto(r, model, rows);
  r["v0"] = v0Out;
  r["u"] = uOut;
  r["v0_plus_u"] = sumOut;
  r["f"] = fOut;
  return r;
}

// The core returns one row of values per year, which is copied into arrays of shape (years,
// constituents). There is no satellites argument here, so buildOf gets None for it.
py::dict yearly(py::handle fromYear, py::handle toYear, py::handle nodal, py::handle latitude,
                py::handle constituents, py::handle data) {
  const int first = yearOf(fromYear, "from_year"), last = yearOf(toYear, "to_year");
  if (last < first) throw py::value_error("to_year is before from_year");
  const bool formulas = namesFormulas(nodal);
  const tide::CaseConvention build = buildOf(py::none(), formulas ? py::none() : nodal);
  Nodal treatment = build.treatment;
  std::optional<tide::Latitude> lat;
  if (formulas) {
    if (!latitude.is_none()) throw py::value_error("latitude: not used with nodal=\"formulas\"");
  } else if (build.takesLatitude()) {
    lat = tide::Latitude{latitudeOf(latitude, build)};
  } else {
    // Called only for its check: a latitude given with a convention that takes none is refused.
    // The returned 0 is not needed.
    latitudeOf(latitude, build);
  }
  const tide::ConstituentSet set = librarySetOf(dataDirectoryOf(data));
  const ConstituentModel& model = set.model;
  // Every constituent asked for; under the formulas each by its rule (formulaRule).
  const std::vector<size_t> rows = rowsOf(constituents, model, "constituent of the library set");
  // Under the formulas these stay zero. They are still passed to yearlyTable, but conventionInto
  // is told to leave them out of the result.
  tide::LatitudeFactors factors{};
  if (formulas)
    treatment = Nodal::formulas;
  else
    factors = tide::factorsOf(treatment, lat);
  // Declared before the scope so that the table outlives it and can be copied once the GIL is held
  // again.
  tide::YearlyTable table;
  {
    py::gil_scoped_release unlocked;
    table = tide::yearlyTable(model, first, last, rows, treatment, factors);
  }
  const py::ssize_t years = static_cast<py::ssize_t>(table.years.size()),
                    w = static_cast<py::ssize_t>(rows.size());
  py::array_t<int> year(years);
  py::array_t<double> start(years), middle(years), sum({years, w}), u({years, w}), f({years, w});
  for (py::ssize_t y = 0; y < years; ++y) {
    // The label is counted up from first, not read from the table, so the table's rows must be
    // consecutive years beginning there: with first = 2000, row 3 is labelled 2003.
    year.mutable_data()[y] = first + static_cast<int>(y);
    start.mutable_data()[y] = table.startJd[static_cast<size_t>(y)];
    middle.mutable_data()[y] = table.middleJd[static_cast<size_t>(y)];
    for (py::ssize_t k = 0; k < w; ++k) {
      // Column k must belong to rows[k], because the names and identity entries of the result are
      // built from rows and not from v.constituent.
      const tide::YearlyValue& v = table.years[static_cast<size_t>(y)][static_cast<size_t>(k)];
      if (!formulas) {
        const std::string what =
            " of " + model.identity(v.constituent).name + " in " + std::to_string(first + y);
        requireFinite(v.sum, "V0 + u" + what);
        requireFinite(v.f, "f" + what);
      }
      sum.mutable_data()[y * w + k] = v.sum;
      u.mutable_data()[y * w + k] = v.u;
      f.mutable_data()[y * w + k] = v.f;
    }
  }
  py::dict r;
  conventionInto(r, tide::nodalName(formulas ? Nodal::formulas : treatment), factors,
                 lat ? std::optional(lat->degrees) : std::nullopt,
                 !formulas && treatment != Nodal::omit);
  r["constituent_set"] = set.name();
  r["year"] = year;
  r["start_jd"] = start;
  r["middle_jd"] = middle;
  r["name"] = namesOf(model, rows);
  identityInto(r, model, rows);
  r["v0_plus_u"] = sum;
  r["u"] = u;
  r["f"] = f;
  // This key exists only under the formulas; callers must not expect it with the other
  // conventions.
  if (formulas) {
    py::list without;
    for (const std::string& name : tide::withoutFormulaRule(model, rows)) without.append(name);
    r["without_nodal_rule"] = without;
  }
  return r;
}

// The latitude is required, since the satellites are among the conventions compared. Names are
// looked up in the data files' model alone, so a constituent found only in the library file is
// unknown here.
py::dict compare(py::handle date, py::handle latitude, py::handle constituents, py::handle data) {
  const double jd = julianDay(date, "date");
  const tide::CaseConvention build = tide::caseConventionOf(Nodal::satellites);
  const tide::Latitude lat{latitudeOf(latitude, build)};
  // The shared pointer keeps this model alive to the end of the call, even if another thread has
  // the kept model replaced while the GIL is released.
  const std::shared_ptr<const ConstituentModel> model = dataModelOf(dataDirectoryOf(data));
  const std::vector<size_t> rows = rowsOf(constituents, *model, "constituent of the data files");
  std::vector<tide::ConventionsRow> table;
  {
    py::gil_scoped_release unlocked;
    table = tide::conventionsAt(*model, jd, lat, rows);
  }
  // Only the three table conventions are checked. The formulas' pair is optional, and its absence
  // is a normal result, shown as NaN below.
  for (size_t t = 0; t < 3; ++t)
    for (const tide::ConventionsRow& row : table) {
      const std::string what = " of " + model->identity(row.constituent).name;
      requireFinite(row.conventions[t].u, "u" + what);
      requireFinite(row.conventions[t].f, "f" + what);
    }
  const py::ssize_t w = static_cast<py::ssize_t>(rows.size());
  // The order is tied to the indexes of row.conventions: 0, 1 and 2 are the first three keys, and
  // 3 stands for row.formulas. Reordering the keys alone would mislabel the columns.
  const char* keys[] = {"satellites", "omit", "fixed", "formulas"};
  py::dict r;
  r["jd"] = jd;
  r["latitude"] = lat.degrees;
  const tide::LatitudeFactors factors = tide::factorsOf(Nodal::satellites, lat);
  r["r1"] = factors.R1;
  r["r2"] = factors.R2;
  r["name"] = namesOf(*model, rows);
  for (size_t c = 0; c < 4; ++c) {
    py::array_t<double> f(w), u(w);
    for (py::ssize_t k = 0; k < w; ++k) {
      const tide::ConventionsRow& row = table[static_cast<size_t>(k)];
      // For c = 0 to 2 the pair is present; for c = 3 it may be empty, and NaN then fills the
      // place so that the arrays keep one entry per constituent.
      const std::optional<tide::FactorPair> p =
          c < 3 ? std::optional(row.conventions[c]) : row.formulas;
      f.mutable_data()[k] = p ? p->f : NAN;
      u.mutable_data()[k] = p ? p->u : NAN;
    }
    r[("f_" + std::string(keys[c])).c_str()] = f;
    r[("u_" + std::string(keys[c])).c_str()] = u;
  }
  py::list flags;
  // Flags are taken in table order while the names come from rows, so conventionsAt must return
  // its rows in the order it was given them.
  for (const tide::ConventionsRow& row : table) flags.append(row.flag);
  r["flag"] = py::module_::import("numpy").attr("array")(flags, py::arg("dtype") = "U");
  identityInto(r, *model, rows);
  return r;
}

}  // namespace

// The py::arg entries are matched to the C++ parameters by position, so the two lists must change
// together, as must the signature written out by hand at the head of each docstring. Defaults are
// None throughout, and the functions themselves decide what None means.
void defineConventions(py::module_& m) {
  m.def(
      "arguments_at", &argumentsAt, py::arg("times"), py::arg("latitude") = py::none(),
      py::arg("nodal") = py::none(), py::arg("satellites") = py::none(),
      py::arg("constituents") = py::none(), py::arg("data") = py::none(),
      R"(arguments_at(times, latitude=None, nodal=None, satellites=None, constituents=None, data=None)
--

V0, u and f of the constituents at each instant of `times`, every element (mean
longitudes, node, perigees) taken at that instant and V0 at the instant itself (its time
of day included), as `helixor arguments` gives them. Unlike an interval's case (where V0
and the perigees are taken at the start and u and f at the middle), nothing here depends
on an interval.

times: instants as for node_factors(): dates (0 h), datetimes (naive means UTC),
    datetime64 of any unit, "YYYY/MM/DD" text or Julian days (UT), or an array or
    sequence of them, of the years 1 to 9999.
latitude: the station's latitude in degrees for nodal="satellites" (-90 to 90, not 0),
    refused with the other conventions.
nodal: "satellites" (the satellites scaled by the latitude factors; the default), "omit",
    "fixed" or "formulas" (the standard formulas, a compound's f and u from its
    components', as predict() takes them; no latitude), any letter case; satellites: the
    same as arguments() names them ("latitude-factors", "omit", "fixed-factors"). Given
    both, they must agree.
constituents: None for all, or names (one, separated by commas, or a sequence): the
    data file's names, the IHO list's names and the usual aliases, any letter case; the
    columns keep the model's order.
data: the data directory (TIDE3X.DAT, TIDE3Y.DAT and, where it has one,
    constituents-library.txt); None for helixor.DATA_DIR.

The constituents are the library path's whole set: the data files' and those of
constituents-library.txt beside them (not held to the PC table's 150 entries); a
directory without that file gives the data files' alone.

Returns a dict: "nodal", "latitude" (None without the satellites), "r1", "r2" (the
latitude factors, except with "omit"), "constituent_set" ("data files and library", or
"data files" where the directory has no library file), "jd" (the instants, the shape of times), "name",
"speed", "doodson", "doodson_numbers" of the constituents, and "v0", "u", "v0_plus_u",
"f" of shape jd.shape + (number of constituents,): degrees, V0 and V0 + u in [0, 360),
u in (-180, 180].

Raises ValueError for a bad argument or an unknown name, helixor.DataFileError and
helixor.DataHalt for the data files.)");

  // Here nodal comes before latitude, the reverse of arguments_at, which matters to callers
  // passing arguments by position.
  m.def("yearly", &yearly, py::arg("from_year"), py::arg("to_year"), py::arg("nodal") = py::none(),
        py::arg("latitude") = py::none(), py::arg("constituents") = py::none(),
        py::arg("data") = py::none(),
        R"(yearly(from_year, to_year, nodal=None, latitude=None, constituents=None, data=None)
--

The yearly tables, as `helixor yearly` gives them: for each year V0 + u as the published
yearly tables give it, V0 at January 1, 0 h UT, plus u at the middle of the year (halfway
between its and the next year's January 1, 0 h), and u and f at the middle, every
element taken at those two instants.

from_year, to_year: ints, 1 to 9999 (January 1 in the Julian calendar before 1583).
nodal: "satellites" (the default; with latitude), "omit", "fixed", or "formulas": u and
    f of every constituent by its rule, as the prediction takes them (the standard
    formulas, the IHO list's code or the published tables'; README), V0 the data files'.
latitude: the station's latitude for nodal="satellites", refused otherwise.
constituents, data: as for arguments_at().

Returns a dict: "nodal", "latitude", "r1", "r2", "constituent_set" (as arguments_at),
"year", "start_jd",
"middle_jd" (one per year), "name", "speed", "doodson", "doodson_numbers", and
"v0_plus_u" (in [0, 360)), "u" (in (-180, 180]) and "f" of shape (years, constituents);
with "formulas", "without_nodal_rule": the names of those without a rule (f = 1, u = 0).)");

  // The latitude has no default, so pybind11 raises TypeError when it is left out; an explicit
  // None gets through to latitudeOf, which raises ValueError.
  m.def("compare", &compare, py::arg("date"), py::arg("latitude"),
        py::arg("constituents") = py::none(), py::arg("data") = py::none(),
        R"(compare(date, latitude, constituents=None, data=None)
--

f and u of the data files' constituents at one instant under the four conventions side
by side, as `helixor compare` gives them: the satellites scaled by the latitude factors of
`latitude`, the satellites omitted, the fixed factors, and the closed formulas of the 37
standard constituents (where the constituent is one).

date: the instant (a date at 0 h, a datetime, datetime64, text or Julian day).
latitude: the station's latitude in degrees, -90 to 90, not 0.
constituents, data: as for arguments_at(), among the data files' constituents
    (TIDE3X.DAT and TIDE3Y.DAT).

Returns a dict: "jd", "latitude", "r1", "r2", "name", "f_satellites", "u_satellites",
"f_omit", "u_omit", "f_fixed", "u_fixed", "f_formulas", "u_formulas" (NaN where the
constituent has no formula; u in degrees, (-180, 180]), "flag" ("f", "u" or "f+u" where
two conventions differ by more than 0.01 in f or 1 degree in u, else ""), "speed",
"doodson", "doodson_numbers".)");
}

}  // namespace pyhelixor
