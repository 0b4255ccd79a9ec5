/*
 * Converts between written times and instants, in UTC or in a named zone whose rules come from a
 * separately loaded module. Reading a time subtracts the offset, written or looked up, from the
 * clock reading; writing one adds the zone's offset and shows it. A zone with a null handle is UTC
 * and does not need the module. A grid clock writes evenly spaced UTC times without redoing the
 * date for each.
 */
#include "batch/times.h"

#include <date/date.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "helixor/core/time/time_text.h"
#include "platform/module_interface.h"
#include "platform/modules.h"
#include "platform/pc_error.h"

namespace batch {

namespace {

using std::chrono::seconds;

[[noreturn]] void refuse(std::string_view text, const std::string& why) {
  throw TimeError("\"" + std::string(text) + "\" " + why);
}

// "2024-03-09T12:00:00" of a clock reading (seconds since 1970-01-01T00:00 of the clock, in
// the civil calendar), the fraction of a second only when there is one.
std::string clockText(Instant reading) {
  // Floor, not truncation, keeps times before 1970 in their own day: one second before the epoch
  // is 23:59:59 of 1969-12-31.
  const auto day = date::floor<date::days>(reading);
  return tide::clockTextOf(tide::julianDayOf(std::chrono::sys_days(day)), (reading - day).count());
}

std::string offsetText(seconds offset) {
  return tide::offsetTextOf(offset.count());
}

// The zones module's functions, opened on first use.
const pc::ZoneFunctions& zones() {
  std::string error;
  const auto get = reinterpret_cast<pc::ZoneFunctionsFunction>(
      pc::moduleSymbol(pc::kZonesModule, pc::kZoneFunctionsSymbol, error));
  // Not a fault of the command line: the installation lacks what the run needs.
  if (!get) throw pc::StartupFailure("time zones cannot be read: " + error);
  return *get();
}

}  // namespace

TimeZone TimeZone::named(std::string_view name) {
  TimeZone zone;
  if (name.empty() || name == "UTC") return zone;
  std::string error;
  zone.zone_ = zones().locate(std::string(name), error);
  // A null handle has two meanings: with an error text the zone could not be read, without one the
  // name is unknown.
  if (!zone.zone_ && !error.empty()) throw TimeZoneUnreadable(error);
  if (!zone.zone_) {
    throw TimeError("unknown time zone \"" + std::string(name) +
                    "\" (an IANA name such as Europe/London, America/New_York or UTC)");
  }
  return zone;
}

std::string TimeZone::name() const {
  return zone_ ? zones().name(zone_) : "UTC";
}

seconds TimeZone::offsetAt(Instant instant) const {
  if (!zone_) return seconds(0);
  // The module takes whole seconds; rounding down puts half a second before the epoch at -1, not
  // 0.
  const auto whole = std::chrono::floor<seconds>(instant);
  return seconds(zones().offsetAt(zone_, whole.time_since_epoch().count()));
}

Instant TimeZone::instantOf(std::chrono::sys_seconds local, std::string_view text) const {
  if (!zone_) return local;
  int64_t info[3];
  // The result tells how often the reading occurs: 0 for once, 1 for never, 2 for twice. info[0]
  // and info[1] hold offsets in seconds, and in the gap case info[2] holds the instant of the
  // change.
  switch (zones().localInfo(zone_, local.time_since_epoch().count(), info)) {
    case 0:
      // A reading of 12:00 at an offset of 3600 is 11:00 UTC.
      return Instant(local.time_since_epoch() - seconds(info[0]));
    case 1:
      // Both ends of the gap come from the one instant of change: at 01:00 UTC with offsets 0 and
      // 3600, the clocks skip from 01:00 to 02:00.
      refuse(text, "does not exist in " + name() + ": the clocks skip from " +
                       clockText(std::chrono::sys_seconds(seconds(info[2] + info[0]))) + " to " +
                       clockText(std::chrono::sys_seconds(seconds(info[2] + info[1]))) +
                       " (give the time with its offset)");
    case 2:
      refuse(text, "happens twice in " + name() + " (" + offsetText(seconds(info[0])) + " and " +
                       offsetText(seconds(info[1])) + "): give the time with its offset");
  }
  refuse(text, "cannot be placed in " + name());
}

Instant parseTime(std::string_view text, const TimeZone& zone) {
  tide::TimeText t;
  try {
    t = tide::readTimeText(text);
  } catch (const std::invalid_argument& e) {
    throw TimeError(e.what());
  }
  using std::chrono::microseconds;
  // The day's 0 h is a whole number of days from 1970-01-01: exact in a double.
  const auto day = tide::dayOfJulianDay(t.dayJd);
  // The fraction is split off because zones are looked up in whole seconds, and it is added back
  // at the end: 1,500,000 microseconds are 1 s and 500,000.
  const seconds whole(t.microsecondOfDay / 1'000'000);
  const microseconds fraction(t.microsecondOfDay % 1'000'000);
  const std::chrono::sys_seconds reading{day + whole};
  // An offset written in the text wins over the zone, which also makes it the way to settle a
  // skipped or repeated reading.
  if (t.offsetSeconds) return Instant(reading - seconds(*t.offsetSeconds)) + fraction;
  return zone.instantOf(reading, text) + fraction;
}

std::chrono::seconds parseDuration(std::string_view text) {
  try {
    return seconds(tide::readDurationSeconds(text));
  } catch (const std::invalid_argument& e) {
    throw TimeError(e.what());
  }
}

std::string formatUtc(Instant instant) {
  return clockText(instant) + "Z";
}

UtcGridClock::UtcGridClock(Instant first, std::chrono::seconds step)
    : stepMicroseconds_(std::chrono::duration_cast<std::chrono::microseconds>(step).count()) {
  const auto day = date::floor<date::days>(first);
  dayJd_ = tide::julianDayOf(std::chrono::sys_days(day));
  microsecondOfDay_ = (first - day).count();
}

// Writes the current time at the given place, returns the position after it and moves on by one
// step, so each call gives the next time. No terminating zero is written.
char* UtcGridClock::put(char* at) {
  constexpr int64_t kPerDay = 86'400'000'000;
  if (date_.empty()) tide::appendDateText(date_, dayJd_);
  std::memcpy(at, date_.data(), date_.size());
  at += date_.size();
  *at++ = 'T';
  at = tide::putTimeOfDayText(at, microsecondOfDay_);
  *at++ = 'Z';
  microsecondOfDay_ += stepMicroseconds_;
  // The carry only goes forward, so the step must not be negative. From 23:00 a step of two hours
  // gives 90,000,000,000 microseconds: one day more, and 01:00.
  if (microsecondOfDay_ >= kPerDay) {
    dayJd_ += static_cast<double>(microsecondOfDay_ / kPerDay);
    microsecondOfDay_ %= kPerDay;
    // The date text is kept from call to call; emptying it makes the next call build the new
    // day's.
    date_.clear();
  }
  return at;
}

void UtcGridClock::append(std::string& out) {
  char b[32];
  out.append(b, put(b));
}

std::string formatInZone(Instant instant, const TimeZone& zone) {
  if (zone.isUtc()) return formatUtc(instant);
  const seconds offset = zone.offsetAt(instant);
  return clockText(instant + offset) + offsetText(offset);
}

}  // namespace batch
