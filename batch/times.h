// Times in and out of the prediction commands: ISO 8601 instants (UTC, with an offset, or
// a zone's local time), YYYY/MM/DD dates, durations such as 6m, and ISO 8601 output in UTC
// or in a time zone named by IANA, its daylight saving from the system's tz database (read
// through the zones module, platform/module_interface.h, opened only when a zone is named).
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "helixor/core/time/instants.h"

namespace batch {

// A time, duration or zone that cannot be read; the message says which text and why.
class TimeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The system's tz database or a zone's file in it that cannot be read or is damaged: no
// fault of the command line. The message names the file.
class TimeZoneUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// To the microsecond, as times are read (tide::readTimeText).
using tide::Instant;

// UTC, or a zone of the system's tz database (/usr/share/zoneinfo) by its IANA name.
class TimeZone {
 public:
  TimeZone() = default;  // UTC
  // "UTC" (or an empty name) is UTC without the database; any other name is looked up
  // there; throws TimeError for a name it lacks or when the zones module cannot be opened,
  // TimeZoneUnreadable when the database or the zone's file cannot be read or is damaged.
  static TimeZone named(std::string_view name);
  bool isUtc() const { return zone_ == nullptr; }
  std::string name() const;
  // The offset from UTC in force at an instant (daylight saving included).
  std::chrono::seconds offsetAt(Instant instant) const;

  // The instant at which the zone's clocks read `local` (seconds since 1970-01-01T00:00 of
  // the clock's reading). A reading that does not exist (the hour skipped when the clocks go
  // forward) or that exists twice (the hour repeated when they go back) is refused with a
  // TimeError that says so: an offset given with the time settles it.
  Instant instantOf(std::chrono::sys_seconds local, std::string_view text) const;

 private:
  const void* zone_ = nullptr;  // the zones module's
};

// Reads an instant: "2024-03-09T12:00:00Z", with a fraction of a second
// ("2024-03-09T12:00:00.250Z"), with an offset ("+01:00", "-0500", "+01"), naive
// ("2024-03-09T12:00:00", "2024-03-09T12:00", a blank for the T) in `zone`, a date alone
// ("2024-03-09" or "2024/03/09", midnight in `zone`); the date in the civil calendar (Julian
// before 1582-10-15), years 1 to 9999 (tide::readTimeText). Throws TimeError for any other
// text, a field out of range (month 13, 24:01, February 30) or a date the calendar does
// not have (1582-10-10).
Instant parseTime(std::string_view text, const TimeZone& zone = {});

// The Julian day (UT) of an instant (the core's one conversion), and the instant of a
// Julian day (to the millisecond: tide::millisecondOfJulianDay).
using tide::julianDayOf;
inline Instant instantOfJulianDay(double jd) {
  return tide::millisecondOfJulianDay(jd);
}

// Reads a positive duration: a whole number and a unit, s, m, h or d ("30s", "6m", "1h",
// "1d"), or several in falling order ("1h30m"); throws TimeError otherwise.
std::chrono::seconds parseDuration(std::string_view text);

// "2024-03-09T12:00:00Z" (a fraction of a second only when there is one), the date in the
// civil calendar.
std::string formatUtc(Instant instant);
// The UTC texts of a grid's instants one after the other, each the text formatUtc gives it:
// the date written once per day, the time of day carried from the grid's whole seconds.
class UtcGridClock {
 public:
  UtcGridClock(Instant first, std::chrono::seconds step);
  // Appends the current instant's text ("2024-03-09T12:00:00Z") and moves to the next.
  void append(std::string& out);
  // The same text written at `at` (room for 27 characters); returns its end.
  char* put(char* at);

 private:
  double dayJd_ = 0;              // 0 h of the current day
  int64_t microsecondOfDay_ = 0;  // the current instant within it
  int64_t stepMicroseconds_ = 0;
  std::string date_;  // the current day's "2024-03-09", empty until written
};

// The instant as the zone's clocks read it with its offset, "2024-03-09T07:00:00-05:00";
// in UTC, formatUtc's text.
std::string formatInZone(Instant instant, const TimeZone& zone);

}  // namespace batch
