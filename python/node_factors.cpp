/*
 * Adds two functions to the Python module that give f and u of chosen constituents as NumPy
 * arrays, one over instants and one over node longitudes. Both take the same path: the arguments
 * become entry numbers, a thread count and an array of doubles, then sweep finds or makes the
 * result arrays and hands blocks of values to a fill callback. The callbacks work on raw pointers
 * alone and must not touch Python objects, since they run outside the GIL. In the results a row
 * belongs to one swept value and a column to one constituent, in the order of the entry numbers.
 */
#include "python/node_factors.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/constituent_conventions.h"
#include "helixor/core/nodal/nodeprcs.h"
#include "python/blocks.h"
#include "python/conventions.h"
#include "python/dates.h"
#include "python/text.h"
#include "python/units.h"

using tide::computeStandardFactorsAtNode;
using tide::ElementsRecord;
using tide::kStandardCount;
using tide::loadStandardNames;
using tide::StandardConstituent;
using tide::StandardConstituentTable;
using tide::standardFactorsAtInstants;
using tide::standardUDegrees;

namespace py = pybind11;

namespace pyhelixor {
namespace {

// Entry numbers (1 to 37) of the constituents asked for: None for all, one name, names
// separated by commas, or a sequence of names; any letter case, the IHO list's names and
// the usual aliases too (dataFileName), as `orbitron table --constituents` takes them.
std::vector<int> standardNumbers(py::handle constituents) {
  // Loaded for the names that the error text lists; the numbers themselves come from
  // standardNumberOf.
  StandardConstituentTable table;
  loadStandardNames(table);
  std::vector<int> numbers;
  if (constituents.is_none()) {
    for (int k = 1; k <= kStandardCount; ++k) numbers.push_back(k);
    return numbers;
  }
  const std::vector<std::string> names = constituentSpellings(constituents);
  for (const std::string& name : names) {
    // 0 stands for "not found", which cannot clash with a constituent because entry numbers start
    // at 1.
    const int found = tide::standardNumberOf(tide::dataFileName(name));
    if (!found) {
      std::string valid;
      for (int k = 1; k <= kStandardCount; ++k) valid += (k > 1 ? "," : "") + table.entry[k].name;
      throw py::value_error("constituents: unknown constituent \"" + name +
                            "\"; the standard constituents are " + valid +
                            " (or their other names: the IHO list's, LAM2, RHO, ...)");
    }
    // Kept in the order of the names, with no check for repeats; this order becomes the column
    // order of f and u and of each identity array in the result.
    numbers.push_back(found);
  }
  return numbers;
}

// The arrays are reference-counted handles, so a Result may refer to new arrays or to the caller's
// own, and the memory stays alive while either side holds it.
struct Result {
  py::array_t<double> f, u;
};

// The arrays f and u are written into: new ones for out=None, else out's two (a pair of
// writeable, C-contiguous float64 arrays of the result's shape that share no memory with
// each other or with the values swept).
Result outputArrays(py::handle out, const std::vector<py::ssize_t>& shape,
                    const py::array_t<double>& at) {
  // New arrays start with undefined contents, so the sweep has to write every element before they
  // are handed out.
  if (out.is_none()) return {py::array_t<double>(shape), py::array_t<double>(shape)};
  // Spells the shape as Python prints a tuple: 5 instants and 37 constituents give "(5, 37)", a
  // single instant gives "(37,)" with the comma of a one-element tuple.
  std::string wanted = "(";
  for (size_t k = 0; k < shape.size(); ++k)
    wanted += (k ? ", " : "") + std::to_string(shape[k]) + (shape.size() == 1 ? "," : "");
  wanted += ")";
  const std::string need = "out: a pair (f, u) of writeable C-contiguous float64 arrays of shape " +
                           wanted + " is needed";
  // Only a tuple or a list will do; one array whose first dimension is 2 is refused, not split
  // into f and u.
  if (!py::isinstance<py::tuple>(out) && !py::isinstance<py::list>(out))
    throw py::value_error(need);
  py::sequence pair = py::reinterpret_borrow<py::sequence>(out);
  if (pair.size() != 2) throw py::value_error(need);
  std::array<py::array, 2> arrays;
  const char* which[2] = {"f", "u"};
  for (size_t k = 0; k < 2; ++k) {
    py::object item = pair[k];
    if (!py::isinstance<py::array>(item))
      throw py::value_error(need + "; its " + which[k] + " is not an array");
    py::array array = py::reinterpret_borrow<py::array>(item);
    // The dtype must match exactly, because a conversion would make a temporary copy and the
    // results would never reach the caller's memory.
    if (!array.dtype().equal(py::dtype::of<double>()))
      throw py::value_error(need + "; its " + which[k] + " has dtype " +
                            py::str(array.dtype()).cast<std::string>());
    // The number of dimensions is compared first, since std::equal reads shape.size() entries of
    // the array's shape.
    if (array.ndim() != static_cast<py::ssize_t>(shape.size()) ||
        !std::equal(shape.begin(), shape.end(), array.shape()))
      throw py::value_error(need + "; its " + which[k] + " has shape " +
                            py::str(py::getattr(array, "shape")).cast<std::string>());
    // The sweep finds a row by plain pointer arithmetic, so a strided or Fortran-ordered array
    // would get its values in the wrong places.
    if (!(array.flags() & py::array::c_style) || !array.writeable())
      throw py::value_error(need + "; its " + which[k] + " is not writeable and C-contiguous");
    arrays[k] = array;
  }
  // An overlap would let a write to f or u change a swept value that is still to be read, or let u
  // overwrite f.
  py::object shares = py::module_::import("numpy").attr("may_share_memory");
  if (shares(arrays[0], arrays[1]).cast<bool>() || shares(arrays[0], at).cast<bool>() ||
      shares(arrays[1], at).cast<bool>())
    throw py::value_error(need + "; they overlap each other or the values given");
  // Retypes the handles without converting anything, which the dtype test above makes valid; the
  // Result then refers to the caller's own arrays.
  return {py::reinterpret_borrow<py::array_t<double>>(arrays[0]),
          py::reinterpret_borrow<py::array_t<double>>(arrays[1])};
}

// f and u of the chosen constituents for every value of `at` (Julian days or node
// longitudes), the arrays of shape at.shape + (len(numbers),), written into `out` where
// given; fill(values, count, f, u) writes the rows of count values (f and u pointing at the
// first row).
template <typename Fill>
py::dict sweep(const py::array_t<double>& at, const std::vector<int>& numbers, unsigned threads,
               py::handle out, const Fill& fill, const char* valueKey) {
  // The constituents form a new last axis: values of shape (2, 3) with 4 constituents give (2, 3,
  // 4), and a single value with no dimensions gives (4,).
  std::vector<py::ssize_t> shape(at.shape(), at.shape() + at.ndim());
  shape.push_back(static_cast<py::ssize_t>(numbers.size()));
  auto [f, u] = outputArrays(out, shape, at);
  // The pointers are taken before the blocks start, while the GIL is still held, so that the
  // callbacks need only plain memory.
  const double* a = at.data();
  double* fo = f.mutable_data();
  double* uo = u.mutable_data();
  const py::ssize_t n = at.size();
  const auto width = static_cast<py::ssize_t>(numbers.size());
  // Each block writes its own rows, from element first * width on, so threads need no lock between
  // them. With 37 constituents the block that starts at value 65,536 writes from element
  // 2,424,832. A true result has to mean that a Python exception is set, as error_already_set
  // picks that one up.
  if (inBlocks(n, threads, [&](py::ssize_t first, py::ssize_t last) {
        fill(a + first, static_cast<size_t>(last - first), fo + first * width, uo + first * width);
      }))
    throw py::error_already_set();
  StandardConstituentTable names;
  loadStandardNames(names);
  py::list nameList;
  py::array_t<int> number(width);
  for (py::ssize_t j = 0; j < width; ++j) {
    nameList.append(names.entry[numbers[static_cast<size_t>(j)]].name);
    number.mutable_data()[j] = numbers[static_cast<size_t>(j)];
  }
  py::dict result;
  result["number"] = number;
  result["name"] = py::module_::import("numpy").attr("array")(nameList);
  result[valueKey] = at;
  result["f"] = f;
  result["u"] = u;
  // Each one's identity from the core's table of the 37 (the data files' of its name).
  py::array_t<double> speed(width);
  // One row of six whole numbers per constituent, filled through the flat index j * 6 + c: the
  // fourth number of the third constituent is element 15.
  py::array_t<int> multipliers({width, py::ssize_t{6}});
  py::list doodson;
  for (py::ssize_t j = 0; j < width; ++j) {
    const tide::StandardIdentity id = tide::standardIdentity(numbers[static_cast<size_t>(j)]);
    speed.mutable_data()[j] = id.speed;
    doodson.append(id.doodson);
    for (py::ssize_t c = 0; c < 6; ++c)
      multipliers.mutable_data()[j * 6 + c] = id.k[static_cast<size_t>(c)];
  }
  result["speed"] = speed;
  // The dtype is given so that the array holds text even for an empty list, which NumPy would
  // otherwise make float64.
  result["doodson"] = py::module_::import("numpy").attr("array")(doodson, py::arg("dtype") = "U");
  result["doodson_numbers"] = multipliers;
  return result;
}

// Gives a checked float64 copy of N. The input is first viewed as NumPy sees it, because its own
// dtype has to be judged before the conversion hides it.
py::array_t<double> nodeLongitudes(py::handle value) {
  if (value.is_none()) throw py::value_error("N: node longitudes in degrees are needed, not None");
  py::array a;
  try {
    a = py::module_::import("numpy").attr("asarray")(value);
  } catch (py::error_already_set& e) {
    throw py::value_error(std::string("N: not an array of node longitudes: ") + e.what());
  }
  // Floating, signed and unsigned kinds pass. Without this test the conversion to float64 would
  // also accept truth values as 0 and 1, and text such as "12.5".
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u')
    throw py::value_error("N: node longitudes in degrees are needed, not values of dtype " +
                          py::str(a.dtype()).cast<std::string>());
  // A copy: the result must not be the caller's own array.
  py::array_t<double, py::array::c_style> n(py::module_::import("numpy").attr("array")(
      a, py::arg("dtype") = "float64", py::arg("copy") = true, py::arg("order") = "C"));
  // Every value is checked before the sweep starts, since the callbacks run without the GIL and
  // cannot raise a Python error for a bad one. The flat index relies on the C order asked for
  // above, and also covers a single number, an array of no dimensions with size 1.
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

// Both lambdas take bare py::handle arguments, so pybind11 converts nothing by itself and the
// helpers above decide what is accepted and how a refusal is worded.
void defineNodeFactors(py::module_& m) {
  m.def(
      "node_factors",
      [](py::handle when, py::handle constituents, py::handle threads, py::handle out) {
        // Constituents, threads and instants are checked in this order before sweep looks at out,
        // whose required shape depends on the first and the last of them.
        std::vector<int> numbers = standardNumbers(constituents);
        const unsigned t = threadCount(threads);
        py::array_t<double> jd = julianDays(when, "when");
        return sweep(
            jd, numbers, t, out,
            [&numbers](const double* a, size_t count, double* f, double* u) {
              // Writes count rows of f and u; the loop after it then folds u in place into (-180,
              // 180], so that 350 becomes -10.
              standardFactorsAtInstants({a, count}, numbers, f, u);
              for (size_t k = 0; k < count * numbers.size(); ++k) u[k] = tide::signedDegrees(u[k]);
            },
            "jd");
      },
      py::arg("when"), py::arg("constituents") = py::none(), py::arg("threads") = py::none(),
      py::arg("out") = py::none(),
      R"(node_factors(when, constituents=None, threads=None, out=None)
--

The node factors f and nodal corrections u of the 37 standard constituents by
formula, from the elements at each instant of `when` (the start and the middle instant
both that instant), as `orbitron table --date` gives them.

when: a date, datetime (naive means UTC), datetime64, "YYYY/MM/DD" text or Julian day,
    or an array or sequence of them (datetime64 arrays of any unit, real arrays of Julian
    days; a sequence holds dates only or Julian days only), of the years 1 to 9999 (Julian
    days 1721423.5 to 5373484.5, the end of 9999/12/31). A date means 0 h of that day.
constituents: None for all 37 in table order, a name ("M2"), names separated by commas
    ("M2,K1") or a sequence of names, in any letter case; the IHO list's names and the
    usual aliases ("LAM2", "lambda2", "rho") name the same constituents.
threads: the number of threads for a large array (None: the machine's, at most 16);
    the values do not depend on it. Where the system refuses threads, fewer are used.
out: None, or a pair (f, u) of writeable C-contiguous float64 arrays of the result's
    shape, written instead of new ones (and returned in the dict), so that repeated calls
    reuse their memory.

Returns a dict: "number" (entry numbers 1-37) and "name" of the constituents, "jd" (the
Julian days of `when`, its shape), "f" (dimensionless) and "u" (degrees in (-180, 180],
as the batch commands give it), both of shape jd.shape + (number of constituents,), and
each constituent's "speed", "doodson" and "doodson_numbers" (from the core's table of the
37, the same as arguments() gives the data files' constituent of its name). The loop runs without the GIL, on several
threads for large arrays; Ctrl-C stops it within a block of 65,536 instants
(KeyboardInterrupt; out's arrays are then partly written).

Raises ValueError for a bad date, a NaN or infinite Julian day, an unknown name or an
unfit out.)");

  m.def(
      "node_factors_at_node",
      [](py::handle N, py::handle constituents, py::handle threads, py::handle out) {
        std::vector<int> numbers = standardNumbers(constituents);
        const unsigned t = threadCount(threads);
        py::array_t<double> nodes = nodeLongitudes(N);
        // The elements of the epoch are computed once and shared by the blocks through a const
        // reference; only the node differs from value to value.
        const ElementsRecord epoch = elementsAtEpoch2000();
        return sweep(
            nodes, numbers, t, out,
            [&epoch, &numbers](const double* a, size_t count, double* f, double* u) {
              // One table for each call of the callback, so blocks on different threads do not
              // write into the same one.
              StandardConstituentTable table;
              const size_t width = numbers.size();
              for (size_t k = 0; k < count; ++k) {
                // A fresh copy for each value, so that nothing the computation changes in the
                // elements carries over into the next row.
                ElementsRecord e = epoch;
                computeStandardFactorsAtNode(table, e, a[k], kElementsEpochJd);
                for (size_t j = 0; j < width; ++j) {
                  // The entry number is the index itself, with no shift by one, as the names in
                  // the table are read by the same numbers.
                  const StandardConstituent& c = table.entry[numbers[j]];
                  // Row by row: with 3 constituents, the last one of the second value is element 1
                  // * 3 + 2 = 5.
                  f[k * width + j] = c.f;
                  u[k * width + j] = tide::signedDegrees(standardUDegrees(c.u));
                }
              }
            },
            "N");
      },
      py::arg("N"), py::arg("constituents") = py::none(), py::arg("threads") = py::none(),
      py::arg("out") = py::none(),
      R"(node_factors_at_node(N, constituents=None, threads=None, out=None)
--

The node factors f and nodal corrections u of the standard constituents with every
element at the epoch 2000.0 (JD 2451545.0) but the longitude of the Moon's ascending node,
set to each value of N (degrees): what orbitron's node-vector plot draws and
`orbitron table --node` prints.

N: a number or an array of node longitudes in degrees (any real dtype), -1e9 to 1e9.
constituents, threads, out: as for node_factors.

Returns a dict: "number", "name", "N" (float64, the shape of N), "f" and "u" (degrees in
(-180, 180]) of shape N.shape + (number of constituents,), "speed", "doodson" and
"doodson_numbers" as for node_factors.

Raises ValueError for a NaN or infinite longitude, one beyond 1e9 degrees (-1e9 to 1e9:
a longitude is reduced to one turn, and beyond that a double keeps no precision for it)
or an unknown name.)");
}

}  // namespace pyhelixor
