// Instants as std::chrono time points of the system clock (UTC, leap seconds not counted)
// and as Julian days (UT): the one conversion between the two, so that every front end
// turns an instant into a Julian day, and back, with the same bits.
#pragma once

#include <chrono>

namespace tide {

// The Julian day of the Unix epoch, 1970-01-01T00:00:00Z, where std::chrono::system_clock
// counts from.
inline constexpr double kUnixEpochJulianDay = 2440587.5;
// Seconds of a day of UT.
inline constexpr double kSecondsPerDay = 86400;

// An instant to the microsecond.
using Instant = std::chrono::sys_time<std::chrono::microseconds>;

// The Julian day of an instant: its whole seconds over kSecondsPerDay from the epoch, plus
// its fraction of a second (the instant of a whole second is then the nearest double to it).
double julianDayOf(Instant instant);

// The Julian day of 0 h of a day (whole days from the epoch: exact).
inline double julianDayOf(std::chrono::sys_days day) {
  return static_cast<double>(day.time_since_epoch().count()) + kUnixEpochJulianDay;
}
// The day whose 0 h is the Julian day dayJd (one ending in .5), to the nearest day.
std::chrono::sys_days dayOfJulianDay(double dayJd);

// The instant of the Julian day jd to the nearest millisecond (a Julian day of seven digits
// holds no finer time: 1e-10 day) or to the nearest second. jd must be finite and within
// the years of std::chrono's counts (beyond, the rounding's result is unspecified).
std::chrono::sys_time<std::chrono::milliseconds> millisecondOfJulianDay(double jd);
std::chrono::sys_seconds secondOfJulianDay(double jd);

// Seconds from the Unix epoch of the Julian day jd, as a double (the time axis of a plot).
inline double unixSecondsOfJulianDay(double jd) {
  return (jd - kUnixEpochJulianDay) * kSecondsPerDay;
}

}  // namespace tide
