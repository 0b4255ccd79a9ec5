// Dates and instants handed in from Python, turned into the suite's date records and Julian
// days with the core's calendar (time/date_reading.h). Accepted: datetime.date, datetime.datetime
// (naive means UTC), numpy.datetime64, "YYYY/MM/DD" or "YYYY-MM-DD" text, and Julian days as
// numbers. Python's and NumPy's dates are proleptic Gregorian; a date given as text follows
// the suite's calendar rule (Julian before 1582 October 15, or the calendar it is told to use).
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "helixor/core/time/date_reading.h"

namespace pyhelixor {

// A calendar date of an interval (V0 at 0 h of the start date). `calendarOfStart` is the
// start date's calendar ("GRG" or "JUL", calendarName) when `value` is the end date, empty
// for the start date itself: a
// date typed as text or given as a Julian day is read in that calendar. A date that does
// not exist or is not of the years 1 to 9999 (in the calendar it is read in), a time of day
// other than 0 h, or anything that is not a date raises ValueError naming `what`.
tide::DateRead calendarDate(pybind11::handle value, const char* what,
                            const std::string& calendarOfStart = "");

// One instant as a Julian day (UT): dates at 0 h, datetimes with their time of day, text as
// the batch commands read it (a date, or an ISO 8601 time with a fraction of a second, Z or
// an offset; without one, UTC). Outside
// the years 1 to 9999 of the batch commands' dates (0 h of 0001/01/01 in the Julian
// calendar, JD 1721423.5, to the end of 9999/12/31, JD 5373484.5) it raises ValueError.
double julianDay(pybind11::handle value, const char* what);

// Instants as a float64 array of Julian days, of the shape of `value` (a scalar gives a 0-d
// array): any of the scalars above, an array of Julian days of any real dtype, a datetime64
// array of any unit, or a sequence or object array of scalars, either all dates or all
// Julian days (True and False are neither). NaN, infinities, NaT and instants outside the
// years 1 to 9999 raise ValueError.
pybind11::array_t<double> julianDays(pybind11::handle value, const char* what);

// A datetime64 array (a unit of a whole fraction of a day) whose counts go up by one step
// exactly: its shape and size, and its first and last instants' Julian days, the bits
// julianDays gives them; nothing for any other value, which julianDays then reads (and
// refuses) as always. For the prediction's grid without a Julian day per instant.
struct RegularDatetimes {
  std::vector<pybind11::ssize_t> shape;
  pybind11::ssize_t size = 0;
  double firstJd = 0, lastJd = 0;
};
std::optional<RegularDatetimes> regularDatetimes(pybind11::handle value);

// "JUL" or "GRG": the calendar a date was read in, as calendarDate takes it for the end date.
inline const char* calendarName(const tide::DateRead& date) {
  return date.julianCalendar ? "JUL" : "GRG";
}

}  // namespace pyhelixor
