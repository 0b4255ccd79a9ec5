#include "python/dates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "helixor/core/time/calendar.h"
#include "helixor/core/time/date_reading.h"
#include "helixor/core/time/instants.h"
#include "helixor/core/time/time_text.h"
#include "python/text.h"

using tide::DateRead;
using tide::existingDate;

namespace py = pybind11;

namespace pyhelixor {
namespace {

// Being noreturn, it may end a function that has a result, and it lets a catch block replace a
// Python error without a return after it.
[[noreturn]] void refuse(const char* what, const std::string& why) {
  throw py::value_error(std::string(what) + ": " + why);
}

// The instants the batch commands take: 0 h of 0001/01/01 (Julian calendar) to the end of
// 9999/12/31 (Gregorian).
constexpr double kFirstJd = 1721423.5;
// This is also 0 h of the day after 9999/12/31; inRange accepts both limits themselves.
constexpr double kLastJd = 5373484.5;

// Python's repr gives the shortest digits that read back as the same double, so the message shows
// the value that was tested and not one rounded to six decimals.
std::string jdText(double jd) {
  return py::repr(py::float_(jd)).cast<std::string>();
}

// Keeps messages short when the value is a long list or array: a text over 60 is cut to 57 and
// three dots, 60 again.
std::string describe(py::handle value) {
  std::string text = py::repr(value);
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

// The date record of year, month and day in `calendar` ("GRG", "JUL", or "XXX" for the
// suite's rule); a date that the calendar does not have is refused, never carried over.
DateRead recordOf(long year, long month, long day, const std::string& calendar, const char* what) {
  DateRead d;
  std::string reason;
  const auto narrow = [](long v) {
    return static_cast<int>(
        std::clamp<long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  if (!existingDate(narrow(year), narrow(month), narrow(day), calendar, d, reason))
    refuse(what, "the date " + std::to_string(year) + "/" + std::to_string(month) + "/" +
                     std::to_string(day) + " " + reason);
  return d;
}

// The date record of a Julian day of 0 h.
DateRead recordOfJd(double jd, const std::string& calendar, const char* what) {
  if (!std::isfinite(jd)) refuse(what, "the Julian day is not a finite number");
  if (jd - std::floor(jd) != 0.5)
    refuse(what, "a date is needed: a Julian day of 0 h ends in .5, not " + jdText(jd));
  // Beyond 4e9 days the date has no year the calendar reckons with.
  if (!(std::fabs(jd) < 4e9)) refuse(what, "the Julian day is out of range");
  DateRead d;
  d.jd = jd;
  d.julianCalendar = calendar == "JUL" || (calendar != "GRG" && tide::isJulianCalendarDay(jd));
  const tide::DateOfJulianDay r = tide::dateOfJulianDay(jd, d.julianCalendar);
  if (r.date.year < -32768 || r.date.year > 32767) refuse(what, "the Julian day is out of range");
  d.date = r.date;
  d.leap = r.leap;
  if (d.date.year < 1 || d.date.year > 9999)
    refuse(what, "the Julian day " + jdText(jd) + " is not a date of the years 1 to 9999");
  return d;
}

// Date text as the batch commands take it (core time/date_reading): YYYY/MM/DD or YYYY-MM-DD,
// years 1 to 9999, a date its calendar has.
DateRead recordOfText(const std::string& text, const std::string& calendar, const char* what) {
  DateRead d;
  std::string reason;
  if (!tide::readDate(text, calendar, d, reason)) refuse(what, reason);
  return d;
}

// An instant written as text as the batch commands take it: a date (0 h UT, as a date
// text) or an ISO 8601 time (tide::readTimeText), with Z, an offset, or neither (UTC, as a
// naive datetime).
double textJulianDay(const std::string& text, const char* what) {
  if (text.find_first_of("T ") == std::string::npos) return recordOfText(text, "XXX", what).jd;
  try {
    return tide::julianDayOfTimeText(tide::readTimeText(text));
  } catch (const std::invalid_argument& e) {
    refuse(what, e.what());
  }
}

// An instant of the years 1 to 9999, or ValueError naming the range.
double inRange(double jd, const char* what) {
  // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
  // refused too.
  if (!(jd >= kFirstJd && jd <= kLastJd))
    refuse(what, "the Julian day " + jdText(jd) +
                     " lies outside the years 1 to 9999 (Julian days 1721423.5, 0001/01/01 "
                     "0 h, to 5373484.5, the end of 9999/12/31)");
  return jd;
}

py::module_ datetimeModule() {
  return py::module_::import("datetime");
}

py::module_ numpyModule() {
  return py::module_::import("numpy");
}

// A datetime.datetime in UTC: aware values are converted, naive ones taken as UTC.
py::object inUtc(py::handle value, const char* what) {
  // A naive value is returned as it is; only a value with a tzinfo is converted.
  if (value.attr("tzinfo").is_none()) return py::reinterpret_borrow<py::object>(value);
  try {
    py::object utc = datetimeModule().attr("timezone").attr("utc");
    // The conversion can move the day: 2000-01-01 01:00 at +02:00 becomes 1999-12-31 23:00.
    // Callers therefore read year, month and day from the result, not from the value they were
    // given.
    return value.attr("astimezone")(utc).attr("replace")(py::arg("tzinfo") = py::none());
  } catch (py::error_already_set& e) {
    refuse(what, std::string("cannot be taken to UTC: ") + e.what());
  }
}

long attrLong(py::handle value, const char* name) {
  return value.attr(name).cast<long>();
}

// Microseconds since 0 h of a datetime's day.
long long microsecondsOfDay(py::handle dt) {
  // The LL factors force 64-bit arithmetic, since a day has 86,400,000,000 microseconds. 06:00
  // gives 21,600,000,000.
  return ((attrLong(dt, "hour") * 60LL + attrLong(dt, "minute")) * 60LL + attrLong(dt, "second")) *
             1000000LL +
         attrLong(dt, "microsecond");
}

bool isBool(py::handle value) {
  // NumPy's bool_ is not derived from Python's bool, so both have to be asked for.
  return PyBool_Check(value.ptr()) || py::isinstance(value, numpyModule().attr("bool_"));
}

bool isRealNumber(py::handle value) {
  // Truth values go first, because True would pass the int test below and become Julian day 1.
  if (isBool(value)) return false;
  if (PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr())) return true;
  py::module_ np = numpyModule();
  // NumPy's integers and its floats other than float64 are not Python ints or floats and are
  // recognised by their abstract base classes.
  return py::isinstance(value, np.attr("floating")) || py::isinstance(value, np.attr("integer"));
}

// A Python int has no upper limit; one such as 10**400 fits no double, and the OverflowError it
// raises is turned into a refusal here.
double numberValue(py::handle value, const char* what) {
  try {
    return py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>();
  } catch (py::error_already_set&) {
    refuse(what, describe(value) + " is out of range for a Julian day");
  }
}

// Julian day of 1970 January 1, 0 h, where NumPy counts its datetime64 values from.
double unixEpochJd() {
  return tide::kUnixEpochJulianDay;
}

// NumPy stores NaT as the smallest int64. It must be picked out before any arithmetic, or it would
// count as an instant far in the past.
constexpr int64_t kNaT = std::numeric_limits<int64_t>::min();

// Julian days of datetime64 counts: the unit's length in days and whole days first, so that
// a time of day is not lost to rounding against a Julian day of seven digits.
struct DatetimeUnit {
  // unitOf fills one of three forms, and jdOfCount tests them in this order: a whole number of
  // units per day, an approximate number per day, and otherwise units of whole days.
  int64_t unitsPerDay = 0;  // 0: whole-day units of daysPerUnit days
  int64_t daysPerUnit = 1;
  double unitsPerDayApprox = 0;  // femto- and attoseconds: more per day than int64 holds
};

// NumPy units carry a multiplier: "m" with 15 has 1440 / 15 = 96 units per day, "W" with 2 is a
// unit of 14 days.
DatetimeUnit unitOf(const std::string& unit, int64_t multiplier, const char* what) {
  struct Named {
    const char* name;
    double perDay;
  };
  static constexpr Named kUnits[] = {{"h", 24},        {"m", 1440},      {"s", 86400},
                                     {"ms", 86400e3},  {"us", 86400e6},  {"ns", 86400e9},
                                     {"ps", 86400e12}, {"fs", 86400e15}, {"as", 86400e18}};
  DatetimeUnit u;
  if (unit == "D" || unit == "W") {
    u.daysPerUnit = (unit == "W" ? 7 : 1) * multiplier;
    return u;
  }
  for (const Named& n : kUnits) {
    if (unit != n.name) continue;
    // The bound is the number of picoseconds in a day, 8.64e16, which fits int64; the femtoseconds
    // of a day, 8.64e19, do not.
    if (n.perDay <= 86400e12) {
      int64_t perDay = static_cast<int64_t>(n.perDay);
      // A multiplier that does not divide the day, such as 7 hours, has no whole number of units
      // per day and goes on to the approximate form, here 24 / 7.
      if (perDay % multiplier == 0) {
        u.unitsPerDay = perDay / multiplier;
        return u;
      }
    }
    u.unitsPerDayApprox = n.perDay / static_cast<double>(multiplier);
    return u;
  }
  refuse(what, "datetime64 values of unit '" + unit + "' cannot be read");
}

double jdOfCount(int64_t count, const DatetimeUnit& u, double epoch) {
  if (u.unitsPerDay > 0) {
    int64_t whole = count / u.unitsPerDay;
    int64_t rem = count % u.unitsPerDay;
    // C++ division rounds toward zero, so counts before 1970 leave a negative remainder. One hour
    // before the epoch gives whole 0 and rem -1, which become -1 day and 23 hours.
    if (rem < 0) {
      rem += u.unitsPerDay;
      --whole;
    }
    return (epoch + static_cast<double>(whole)) +
           static_cast<double>(rem) / static_cast<double>(u.unitsPerDay);
  }
  if (u.unitsPerDayApprox > 0) return epoch + static_cast<double>(count) / u.unitsPerDayApprox;
  return epoch + static_cast<double>(count) * static_cast<double>(u.daysPerUnit);
}

// Julian days of a datetime64 array (any unit), into out (contiguous, same size).
void datetimeJulianDays(py::array values, double* out, const char* what) {
  py::module_ np = numpyModule();
  if (!values.dtype().attr("isnative").cast<bool>())
    values = values.attr("astype")(values.dtype().attr("newbyteorder")("="));
  py::tuple data = np.attr("datetime_data")(values.dtype());
  std::string unit = data[0].cast<std::string>();
  int64_t multiplier = data[1].cast<int64_t>();
  if (unit == "Y" || unit == "M") {
    values = values.attr("astype")("datetime64[D]");
    unit = "D";
    multiplier = 1;
  }
  if (unit == "generic") refuse(what, "NaT is not a date");
  const DatetimeUnit u = unitOf(unit, multiplier, what);
  py::array_t<int64_t, py::array::c_style> counts =
      np.attr("ascontiguousarray")(values).attr("view")("int64");
  const int64_t* c = counts.data();
  const py::ssize_t n = counts.size();
  const double epoch = unixEpochJd();
  bool nat = false;
  {
    py::gil_scoped_release unlocked;
    if (u.unitsPerDay > 0) {
      // The whole days and the rest carried from count to count while they go forward by
      // less than a day (a grid, a record), a division only where they jump: the same
      // quotient and remainder, so the same Julian days, as jdOfCount's.
      const int64_t perDay = u.unitsPerDay;
      const double units = static_cast<double>(perDay);
      int64_t whole = 0, rem = 0, previous = 0;
      for (py::ssize_t k = 0; k < n; ++k) {
        if (c[k] == kNaT) {
          nat = true;
          break;
        }
        int64_t step = 0;
        if (k > 0 && !__builtin_sub_overflow(c[k], previous, &step) && step >= 0 && step < perDay) {
          rem += step;
          if (rem >= perDay) rem -= perDay, ++whole;
        } else {
          whole = c[k] / perDay;
          rem = c[k] % perDay;
          if (rem < 0) rem += perDay, --whole;
        }
        previous = c[k];
        out[k] = (epoch + static_cast<double>(whole)) + static_cast<double>(rem) / units;
      }
    } else {
      for (py::ssize_t k = 0; k < n; ++k) {
        if (c[k] == kNaT) {
          nat = true;
          break;
        }
        out[k] = jdOfCount(c[k], u, epoch);
      }
    }
  }
  if (nat) refuse(what, "NaT is not a date");
}

bool isDatetime64Scalar(py::handle value) {
  return py::isinstance(value, numpyModule().attr("datetime64"));
}

double datetime64Jd(py::handle value, const char* what) {
  py::array a = numpyModule().attr("asarray")(value);
  double jd = 0;
  datetimeJulianDays(a, &jd, what);
  return jd;
}

}  // namespace

DateRead calendarDate(py::handle value, const char* what, const std::string& calendarOfStart) {
  const std::string rule = calendarOfStart.empty() ? "XXX" : calendarOfStart;
  if (value.is_none()) refuse(what, "a date is needed, not None");
  if (py::isinstance<py::str>(value)) return recordOfText(utf8Of(value, what), rule, what);
  py::module_ dt = datetimeModule();
  if (py::isinstance(value, dt.attr("datetime"))) {
    py::object utc = inUtc(value, what);
    if (microsecondsOfDay(utc) != 0)
      refuse(what, "a date is needed: " + describe(value) + " is not at 0 h UTC");
    return recordOf(attrLong(utc, "year"), attrLong(utc, "month"), attrLong(utc, "day"), "GRG",
                    what);
  }
  if (py::isinstance(value, dt.attr("date")))
    return recordOf(attrLong(value, "year"), attrLong(value, "month"), attrLong(value, "day"),
                    "GRG", what);
  if (isDatetime64Scalar(value)) return recordOfJd(datetime64Jd(value, what), "GRG", what);
  if (isRealNumber(value)) return recordOfJd(numberValue(value, what), rule, what);
  refuse(what, describe(value) + " is not a date");
}

double julianDay(py::handle value, const char* what) {
  if (value.is_none()) refuse(what, "a date or a Julian day is needed, not None");
  if (py::isinstance<py::str>(value))
    return inRange(textJulianDay(utf8Of(value, what), what), what);
  py::module_ dt = datetimeModule();
  if (py::isinstance(value, dt.attr("datetime"))) {
    py::object utc = inUtc(value, what);
    DateRead d =
        recordOf(attrLong(utc, "year"), attrLong(utc, "month"), attrLong(utc, "day"), "GRG", what);
    return inRange(d.jd + static_cast<double>(microsecondsOfDay(utc)) / 86400e6, what);
  }
  if (py::isinstance(value, dt.attr("date")))
    return recordOf(attrLong(value, "year"), attrLong(value, "month"), attrLong(value, "day"),
                    "GRG", what)
        .jd;
  if (isDatetime64Scalar(value)) return inRange(datetime64Jd(value, what), what);
  if (isRealNumber(value)) {
    double jd = numberValue(value, what);
    if (!std::isfinite(jd)) refuse(what, "the Julian day is not a finite number");
    return inRange(jd, what);
  }
  if (isBool(value))
    refuse(what, describe(value) + " is a truth value, not a date or a Julian day");
  refuse(what, describe(value) + " is not a date or a Julian day");
}

std::optional<RegularDatetimes> regularDatetimes(py::handle value) {
  if (!py::isinstance<py::array>(value)) return std::nullopt;
  py::array values = py::reinterpret_borrow<py::array>(value);
  if (values.dtype().kind() != 'M' || !values.dtype().attr("isnative").cast<bool>() ||
      values.size() < 2)
    return std::nullopt;
  py::module_ np = numpyModule();
  py::tuple data = np.attr("datetime_data")(values.dtype());
  const std::string unit = data[0].cast<std::string>();
  if (unit == "Y" || unit == "M" || unit == "generic" || unit == "D" || unit == "W")
    return std::nullopt;
  DatetimeUnit u;
  try {
    u = unitOf(unit, data[1].cast<int64_t>(), "times");
  } catch (const py::value_error&) {
    return std::nullopt;
  }
  if (u.unitsPerDay <= 0) return std::nullopt;
  py::array_t<int64_t, py::array::c_style> counts =
      np.attr("ascontiguousarray")(values).attr("view")("int64");
  const int64_t* c = counts.data();
  const py::ssize_t n = counts.size();
  if (c[0] == kNaT || c[1] <= c[0]) return std::nullopt;
  int64_t step = 0;
  if (__builtin_sub_overflow(c[1], c[0], &step)) return std::nullopt;
  // Each difference taken modulo 2^64 (a loop that vectorises), and the whole span exactly:
  // a difference that wrapped would leave the span short by 2^64.
  const uint64_t unsignedStep = static_cast<uint64_t>(step);
  uint64_t mismatch = 0;
  {
    py::gil_scoped_release unlocked;
    for (py::ssize_t k = 1; k < n; ++k)
      mismatch |= (static_cast<uint64_t>(c[k]) - static_cast<uint64_t>(c[k - 1])) ^ unsignedStep;
  }
  const bool regular = mismatch == 0 && static_cast<__int128>(c[n - 1]) - c[0] ==
                                            static_cast<__int128>(n - 1) * step;
  if (!regular) return std::nullopt;
  RegularDatetimes r;
  r.shape.assign(values.shape(), values.shape() + values.ndim());
  r.size = n;
  r.firstJd = jdOfCount(c[0], u, unixEpochJd());
  r.lastJd = jdOfCount(c[n - 1], u, unixEpochJd());
  // Outside the years 1 to 9999: julianDays refuses it in its words.
  if (!(r.firstJd >= kFirstJd && r.lastJd <= kLastJd)) return std::nullopt;
  return r;
}

// Sorts the input by NumPy's dtype kind. Real numbers and datetime64 arrays are converted in bulk,
// text and object items one at a time through julianDay. The result is a new array of the input's
// shape, never the caller's own.
py::array_t<double> julianDays(py::handle value, const char* what) {
  if (value.is_none()) refuse(what, "a date or a Julian day is needed, not None");
  py::module_ np = numpyModule();
  py::array values;
  if (py::isinstance<py::array>(value)) {
    values = py::reinterpret_borrow<py::array>(value);
  } else if (py::isinstance<py::str>(value) ||
             py::isinstance(value, datetimeModule().attr("date")) || isDatetime64Scalar(value) ||
             isRealNumber(value) || isBool(value)) {
    // An empty shape makes an array of no dimensions with one element, so a single instant comes
    // back as a scalar array and not as one of length 1.
    py::array_t<double> one(std::vector<py::ssize_t>{});
    *one.mutable_data() = julianDay(value, what);
    return one;
  } else {
    // A sequence keeps its items as they are (NumPy would turn a truth value into a number
    // and a number beside a text into a text), so that each is judged by its own kind.
    try {
      values = np.attr("array")(value, py::arg("dtype") = "O");
    } catch (py::error_already_set& e) {
      refuse(what, std::string("not an array of dates: ") + e.what());
    }
  }
  char kind = values.dtype().kind();
  py::array_t<double> out(std::vector<py::ssize_t>(values.shape(), values.shape() + values.ndim()));
  double* o = out.mutable_data();
  const py::ssize_t n = out.size();
  py::list items;
  if (kind == 'O') {
    items = values.attr("ravel")().attr("tolist")();
    // Records which kinds occur, because a sequence holding both is refused. An empty sequence
    // sets neither, skips the loops and comes back as an empty array.
    bool numbers = false, dates = false;
    for (py::handle item : items) {
      if (PyFloat_Check(item.ptr()) || (PyLong_Check(item.ptr()) && !PyBool_Check(item.ptr())) ||
          isRealNumber(item))
        numbers = true;
      else if (py::isinstance<py::str>(item) || py::isinstance<py::bytes>(item) ||
               py::isinstance(item, datetimeModule().attr("date")) || isDatetime64Scalar(item))
        dates = true;
      else
        julianDay(item, what);  // refuses it, saying why
      if (numbers && dates)
        refuse(what, "a sequence holds dates or Julian days, not both (" + describe(value) + ")");
    }
    // Objects that are all numbers are converted together and then treated as a float array.
    if (numbers) {
      try {
        values = np.attr("asarray")(values, py::arg("dtype") = "float64");
      } catch (py::error_already_set&) {
        refuse(what, describe(value) + " holds a number out of range for a Julian day");
      }
      kind = 'f';
    }
  }
  if (kind == 'f' || kind == 'i' || kind == 'u') {
    // Integers are widened to double here, and strided or transposed arrays are laid out in
    // row-major order to match o.
    py::array_t<double, py::array::c_style> jd =
        np.attr("ascontiguousarray")(values, py::arg("dtype") = "float64");
    const double* j = jd.data();
    bool finite = true;
    {
      py::gil_scoped_release unlocked;
      for (py::ssize_t k = 0; k < n; ++k) {
        if (!std::isfinite(j[k])) {
          finite = false;
          break;
        }
        o[k] = j[k];
      }
    }
    if (!finite) refuse(what, "a Julian day is not a finite number");
  } else if (kind == 'M') {
    datetimeJulianDays(values, o, what);
  } else if (kind == 'O' || kind == 'U' || kind == 'S') {
    if (kind == 'S') values = values.attr("astype")("U");
    // For object arrays the items were already listed above; text arrays are listed here, in the
    // same row-major order as o.
    if (kind != 'O') items = values.attr("ravel")().attr("tolist")();
    for (py::ssize_t k = 0; k < n; ++k) {
      py::object item = items[k];
      if (py::isinstance<py::bytes>(item)) {
        try {
          item = item.attr("decode")("ascii");  // as NumPy reads a bytes array as text
        } catch (py::error_already_set&) {
          refuse(what, describe(item) + " is not a date");
        }
      }
      o[k] = julianDay(item, what);
    }
  } else {
    // Reached by kinds with no date meaning, such as arrays of truth values or complex numbers.
    refuse(what, "an array of dtype " + py::str(values.dtype()).cast<std::string>() +
                     " holds no dates or Julian days");
  }
  // The first range test for values converted in bulk; those that came through julianDay merely
  // pass it once more.
  for (py::ssize_t k = 0; k < n; ++k) inRange(o[k], what);
  return out;
}

}  // namespace pyhelixor
