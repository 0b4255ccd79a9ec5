// Times written as text, read once for every front end: ISO 8601 dates and times of day
// (a fraction of a second, Z or an offset from UTC, or neither) and YYYY/MM/DD dates, the
// date in the civil calendar (calendar.h: Julian before 1582 October 15) of the years 1 to
// 9999; and the ISO 8601 text of an instant in the same calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "helixor/core/time/calendar.h"

namespace tide {

// A time as read from its text.
struct TimeText {
  CalendarDate date;
  double dayJd = 0;                  // the Julian day of 0 h of the date
  bool hasClock = false;             // a time of day was written
  int64_t microsecondOfDay = 0;      // the time of day, its fraction rounded to the microsecond
  std::optional<int> offsetSeconds;  // Z: 0; absent: a clock reading of a zone not written
};

// Reads "2024-03-09T12:00:00Z", "2024-03-09T12:00:00.250+01:00", "2024-03-09T12:00-0500",
// "2024-03-09T12:00+01", a naive "2024-03-09T12:00:00" (or a blank for the T), or a date
// alone, "2024-03-09" or "2024/03/09". Hours 0 to 23, minutes and seconds 0 to 59, any
// number of digits of a fraction (after '.' or ','), offsets up to 23:59. Throws
// std::invalid_argument, its message the text quoted and why it is not a time (a form it
// does not have, a date that does not exist in its calendar, a year outside 1 to 9999).
TimeText readTimeText(std::string_view text);

// The Julian day (UT) of a time read by readTimeText: its offset taken off, a clock
// reading without one taken as UTC. Not range-checked: 0001-01-01T00:00+01:00 lies before
// kFirstJulianDay.
double julianDayOfTimeText(const TimeText& time);

// "2024-03-09T12:00:00" of a Julian day plus `microseconds` (a whole number of days as the
// Julian day of 0 h and the microseconds from there, so that no rounding moves the clock),
// the date in the civil calendar; the fraction of a second written only when it is not 0,
// its trailing zeros dropped. Without a zone letter or offset.
std::string clockTextOf(double dayJd, int64_t microseconds);

// Given a duration's text, a whole number and a unit, s, m, h or d ("30s", "6m", "1h",
// "1d"), or several in falling order ("1h30m", "2d12h"), returns its length in seconds
// (positive). Throws std::invalid_argument, its message the text quoted and why it is not
// a duration (another form, a zero length, a number above 10^9).
int64_t readDurationSeconds(std::string_view text);

// The ISO 8601 text of an offset east of UTC in seconds: "+05:30", "-03:00", "+00:00";
// "+00:44:30" where it has seconds (the local mean times of old zone records).
std::string offsetTextOf(int64_t seconds);

// The two halves of clockTextOf's text, appended to `out`, for writers that keep the date of
// a day while its times go by: "2024-03-09" of the day whose 0 h is the Julian day `dayJd`
// (the civil calendar: Julian before 1582-10-15), and "12:00:00" (with ".25" and so on
// when there is a fraction) of `microsecondOfDay` in [0, 86,400,000,000). The digits are
// written directly, without the C library's formatting.
void appendDateText(std::string& out, double dayJd);
void appendTimeOfDayText(std::string& out, int64_t microsecondOfDay);
// appendTimeOfDayText's text written at `at` (room for 15 characters); returns its end.
char* putTimeOfDayText(char* at, int64_t microsecondOfDay);

}  // namespace tide
