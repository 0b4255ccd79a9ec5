/*
 * Converts between instants counted from the Unix epoch and Julian days held as doubles, rounding
 * to the nearest unit on the way back.
 */
#include "helixor/core/time/instants.h"

#include <cmath>

namespace tide {

double julianDayOf(Instant instant) {
  // Rounds down before 1970 too, so the fraction is not negative.
  const auto whole = std::chrono::floor<std::chrono::seconds>(instant);
  const auto fraction = instant - whole;
  const double jd =
      static_cast<double>(whole.time_since_epoch().count()) / kSecondsPerDay + kUnixEpochJulianDay;
  return fraction.count() == 0
             ? jd
             : jd + static_cast<double>(fraction.count()) / (kSecondsPerDay * 1e6);
}

std::chrono::sys_days dayOfJulianDay(double dayJd) {
  return std::chrono::sys_days(std::chrono::days(std::llround(dayJd - kUnixEpochJulianDay)));
}

std::chrono::sys_time<std::chrono::milliseconds> millisecondOfJulianDay(double jd) {
  // Near today a double Julian day resolves about 40 microseconds, so rounding recovers the
  // millisecond where truncation could lose one.
  return std::chrono::sys_time<std::chrono::milliseconds>(
      std::chrono::milliseconds(std::llround((jd - kUnixEpochJulianDay) * (kSecondsPerDay * 1e3))));
}

std::chrono::sys_seconds secondOfJulianDay(double jd) {
  return std::chrono::sys_seconds(
      std::chrono::seconds(std::llround((jd - kUnixEpochJulianDay) * kSecondsPerDay)));
}

}  // namespace tide
