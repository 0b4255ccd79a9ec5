#include "python/node_factors.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "helixor/core/elements_at.h"
#include "helixor/core/nodeprcs.h"
#include "python/dates.h"
#include "python/text.h"
#include "python/units.h"

using tide::CaseInstants;
using tide::computeStandardFactors;
using tide::computeStandardFactorsAtNode;
using tide::elementsAt;
using tide::ElementsRecord;
using tide::kStandardCount;
using tide::loadStandardNames;
using tide::StandardConstituent;
using tide::StandardConstituentTable;
using tide::standardUDegrees;

namespace py = pybind11;

namespace pyhelixor {
namespace {

// Entry numbers (1 to 37) of the constituents asked for: None for all, one name, names
// separated by commas, or a sequence of names; matched as orbitron's menu matches them
// (upper-cased, exact).
std::vector<int> standardNumbers(py::handle constituents) {
  StandardConstituentTable table;
  loadStandardNames(table);
  std::vector<int> numbers;
  if (constituents.is_none()) {
    for (int k = 1; k <= kStandardCount; ++k) numbers.push_back(k);
    return numbers;
  }
  std::vector<std::string> names;
  auto splitNames = [&](const std::string& text) {
    size_t start = 0;
    for (;;) {
      size_t comma = text.find(',', start);
      names.push_back(text.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  };
  if (py::isinstance<py::str>(constituents)) {
    splitNames(utf8Of(constituents, "constituents"));
  } else {
    py::iterator it;
    try {
      it = py::iter(constituents);
    } catch (py::error_already_set&) {
      throw py::value_error(
          "constituents: a name, names separated by commas, or a sequence "
          "of names is needed");
    }
    for (py::handle item : it) {
      if (!py::isinstance<py::str>(item))
        throw py::value_error("constituents: " + py::repr(item).cast<std::string>() +
                              " is not a constituent name");
      names.push_back(utf8Of(item, "constituents"));
    }
  }
  if (names.empty()) throw py::value_error("constituents: no constituent named");
  for (std::string name : names) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int found = 0;
    for (int k = 1; k <= kStandardCount && !found; ++k)
      if (table.entry[k].name == name) found = k;
    if (!found) {
      std::string valid;
      for (int k = 1; k <= kStandardCount; ++k) valid += (k > 1 ? "," : "") + table.entry[k].name;
      throw py::value_error("constituents: unknown constituent \"" + name +
                            "\"; the standard constituents are " + valid);
    }
    numbers.push_back(found);
  }
  return numbers;
}

// The number of threads of a sweep: None for the machine's (at most 16), else 1 to 256.
unsigned threadCount(py::handle threads) {
  if (threads.is_none()) return std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
  if (PyBool_Check(threads.ptr()) || !PyLong_Check(threads.ptr()))
    throw py::value_error("threads: a whole number from 1 to 256 or None is needed");
  long long t = PyLong_AsLongLong(threads.ptr());
  if (PyErr_Occurred()) PyErr_Clear();
  if (t < 1 || t > 256)
    throw py::value_error("threads: a whole number from 1 to 256 or None is needed");
  return static_cast<unsigned>(t);
}

// Runs body(first, last) over [0, n) in slices on up to `threads` threads (one slice for
// small n). The results do not depend on the slicing.
template <typename Body>
void inSlices(py::ssize_t n, unsigned threads, const Body& body) {
  const py::ssize_t kSmall = 4096;
  if (n < kSmall || threads == 1) {
    body(0, n);
    return;
  }
  threads = static_cast<unsigned>(std::min<py::ssize_t>(threads, n / kSmall + 1));
  std::vector<std::thread> workers;
  const py::ssize_t per = (n + threads - 1) / threads;
  for (unsigned t = 1; t < threads; ++t) {
    py::ssize_t first = std::min(n, per * t), last = std::min(n, per * (t + 1));
    workers.emplace_back([&body, first, last] { body(first, last); });
  }
  body(0, std::min(n, per));
  for (std::thread& w : workers) w.join();
}

struct Result {
  py::array_t<double> f, u;
};

// f and u of the chosen constituents for every value of `at` (Julian days or node
// longitudes), the arrays of shape at.shape + (len(numbers),); fill(table, e, value)
// computes the whole standard table for one value.
template <typename Fill>
py::dict sweep(const py::array_t<double>& at, const std::vector<int>& numbers, unsigned threads,
               const Fill& fill, const char* valueKey) {
  std::vector<py::ssize_t> shape(at.shape(), at.shape() + at.ndim());
  shape.push_back(static_cast<py::ssize_t>(numbers.size()));
  py::array_t<double> f(shape), u(shape);
  const double* a = at.data();
  double* fo = f.mutable_data();
  double* uo = u.mutable_data();
  const py::ssize_t n = at.size();
  const size_t width = numbers.size();
  {
    py::gil_scoped_release unlocked;
    inSlices(n, threads, [&](py::ssize_t first, py::ssize_t last) {
      StandardConstituentTable table;
      for (py::ssize_t k = first; k < last; ++k) {
        fill(table, a[k]);
        for (size_t j = 0; j < width; ++j) {
          const StandardConstituent& c = table.entry[numbers[j]];
          fo[k * width + j] = c.f;
          uo[k * width + j] = standardUDegrees(c.u);
        }
      }
    });
  }
  StandardConstituentTable names;
  loadStandardNames(names);
  py::list nameList;
  py::array_t<int> number(static_cast<py::ssize_t>(width));
  for (size_t j = 0; j < width; ++j) {
    nameList.append(names.entry[numbers[j]].name);
    number.mutable_data()[j] = numbers[j];
  }
  py::dict result;
  result["number"] = number;
  result["name"] = py::module_::import("numpy").attr("array")(nameList);
  result[valueKey] = at;
  result["f"] = f;
  result["u"] = u;
  return result;
}

py::array_t<double> nodeLongitudes(py::handle value) {
  if (value.is_none()) throw py::value_error("N: node longitudes in degrees are needed, not None");
  py::array a;
  try {
    a = py::module_::import("numpy").attr("asarray")(value);
  } catch (py::error_already_set& e) {
    throw py::value_error(std::string("N: not an array of node longitudes: ") + e.what());
  }
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u')
    throw py::value_error("N: node longitudes in degrees are needed, not values of dtype " +
                          py::str(a.dtype()).cast<std::string>());
  // A copy: the result must not be the caller's own array.
  py::array_t<double, py::array::c_style> n(py::module_::import("numpy").attr("array")(
      a, py::arg("dtype") = "float64", py::arg("copy") = true, py::arg("order") = "C"));
  for (py::ssize_t k = 0; k < n.size(); ++k) {
    const double v = n.data()[k];
    if (!std::isfinite(v)) throw py::value_error("N: a node longitude is not finite");
    if (!tide::isUsableNodeLongitude(v))
      throw py::value_error(
          "N: " + py::repr(py::float_(v)).cast<std::string>() +
          " is beyond 1e9 degrees, too large to reduce to one turn with precision");
  }
  return n;
}

}  // namespace

void defineNodeFactors(py::module_& m) {
  m.def(
      "node_factors",
      [](py::handle when, py::handle constituents, py::handle threads) {
        std::vector<int> numbers = standardNumbers(constituents);
        const unsigned t = threadCount(threads);
        py::array_t<double> jd = julianDays(when, "when");
        return sweep(
            jd, numbers, t,
            [](StandardConstituentTable& table, double instant) {
              computeStandardFactors(table, elementsAt(CaseInstants::at(instant)));
            },
            "jd");
      },
      py::arg("when"), py::arg("constituents") = py::none(), py::arg("threads") = py::none(),
      R"(node_factors(when, constituents=None, threads=None)
--

The node factors f and nodal corrections u of orbitron's 37 standard constituents by
formula, from the elements at each instant of `when` (the start and the middle instant
both that instant), as `orbitron table --date` gives them.

when: a date, datetime (naive means UTC), datetime64, "YYYY/MM/DD" text or Julian day,
    or an array or sequence of them (datetime64 arrays of any unit, real arrays of Julian
    days; a sequence holds dates only or Julian days only), of the years 1 to 9999 (Julian
    days 1721423.5 to 5373484.5, the end of 9999/12/31). A date means 0 h of that day.
constituents: None for all 37 in table order, a name ("M2"), names separated by commas
    ("M2,K1") or a sequence of names; upper-cased and matched exactly.
threads: the number of threads for a large array (None: the machine's, at most 16);
    the values do not depend on it.

Returns a dict: "number" (entry numbers 1-37) and "name" of the constituents, "jd" (the
Julian days of `when`, its shape), "f" (dimensionless) and "u" (degrees, 0 to 360), both
of shape jd.shape + (number of constituents,). The loop runs without the GIL, on several
threads for large arrays.

Raises ValueError for a bad date, a NaN or infinite Julian day, or an unknown name.)");

  m.def(
      "node_factors_at_node",
      [](py::handle N, py::handle constituents, py::handle threads) {
        std::vector<int> numbers = standardNumbers(constituents);
        const unsigned t = threadCount(threads);
        py::array_t<double> nodes = nodeLongitudes(N);
        const ElementsRecord epoch = elementsAtEpoch2000();
        return sweep(
            nodes, numbers, t,
            [&epoch](StandardConstituentTable& table, double node) {
              ElementsRecord e = epoch;
              computeStandardFactorsAtNode(table, e, node, kElementsEpochJd);
            },
            "N");
      },
      py::arg("N"), py::arg("constituents") = py::none(), py::arg("threads") = py::none(),
      R"(node_factors_at_node(N, constituents=None, threads=None)
--

The node factors f and nodal corrections u of the standard constituents with every
element at the epoch 2000.0 (JD 2451545.0) but the longitude of the Moon's ascending node,
set to each value of N (degrees): what orbitron's node-vector plot draws and
`orbitron table --node` prints.

N: a number or an array of node longitudes in degrees (any real dtype), -1e9 to 1e9.
constituents, threads: as for node_factors.

Returns a dict: "number", "name", "N" (float64, the shape of N), "f" and "u" (degrees)
of shape N.shape + (number of constituents,).

Raises ValueError for a NaN or infinite longitude, one beyond 1e9 degrees (-1e9 to 1e9:
a longitude is reduced to one turn, and beyond that a double keeps no precision for it)
or an unknown name.)");
}

}  // namespace pyhelixor
