/*
 * Converts between instants and the local times of a zone, with the tz database reached through
 * functions loaded from a separate module. A Zone is a bare handle, null for UTC, and the UTC
 * paths return before they touch the module. Reading goes from text to clock reading to instant,
 * writing the other way.
 */
#include "web/zone.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "helixor/core/time/time_text.h"
#include "platform/module_interface.h"
#include "platform/modules.h"
#include "platform/pc_error.h"

namespace web {

namespace {

using std::chrono::seconds;

// The module is loaded at the first call. If that throws, the static stays unset and the next call
// tries again.
const pc::ZoneFunctions& zones() {
  static const pc::ZoneFunctions* functions = [] {
    std::string error;
    const auto get = reinterpret_cast<pc::ZoneFunctionsFunction>(
        pc::moduleSymbol(pc::kZonesModule, pc::kZoneFunctionsSymbol, error));
    if (!get) throw pc::StartupFailure("time zones cannot be read: " + error);
    return get();
  }();
  return *functions;
}

std::string clockText(Instant reading) {
  // Floor, not truncation, keeps the time of day positive before 1970: one second before the epoch
  // is 1969-12-31, 86,399 s.
  const auto day = std::chrono::floor<std::chrono::days>(reading);
  return tide::clockTextOf(tide::julianDayOf(std::chrono::sys_days(day)), (reading - day).count());
}

std::string offsetText(seconds offset) {
  return tide::offsetTextOf(offset.count());
}

}  // namespace

Zone Zone::named(std::string_view name) {
  Zone zone;
  if (name.empty() || name == "UTC") return zone;
  static std::mutex mutex;
  static std::map<std::string, const void*, std::less<>> known;
  // Held through the lookup as well, so that two threads do not add to the map at once.
  const std::lock_guard lock(mutex);
  if (auto it = known.find(name); it != known.end()) {
    zone.zone_ = it->second;
    return zone;
  }
  std::string error;
  zone.zone_ = zones().locate(std::string(name), error);
  if (!zone.zone_)
    throw ZoneError(!error.empty() ? error
                                   : "unknown time zone \"" + std::string(name) +
                                         "\" (an IANA name such as Europe/London or UTC)");
  // Reached by found names only: an unknown one has thrown, so request text cannot fill the map.
  known.emplace(std::string(name), zone.zone_);
  return zone;
}

std::string Zone::name() const {
  return zone_ ? zones().name(zone_) : "UTC";
}

seconds Zone::offsetAt(Instant instant) const {
  if (!zone_) return seconds(0);
  const auto whole = std::chrono::floor<seconds>(instant);
  return seconds(zones().offsetAt(zone_, whole.time_since_epoch().count()));
}

// Local 07:00 at offset -18,000 s gives 12:00 UTC. `text` serves the messages alone.
Instant Zone::instantOf(std::chrono::sys_seconds local, std::string_view text) const {
  if (!zone_) return local;
  int64_t info[3];
  switch (zones().localInfo(zone_, local.time_since_epoch().count(), info)) {
    case 0:
      return Instant(local.time_since_epoch() - seconds(info[0]));
    case 1:
      throw ZoneError("\"" + std::string(text) + "\" does not exist in " + name() +
                      ": the clocks skip that hour (give the time with its offset)");
    default:
      throw ZoneError("\"" + std::string(text) + "\" happens twice in " + name() +
                      ": give the time with its offset");
  }
}

Instant readInstant(std::string_view text, const Zone& zone) {
  tide::TimeText t;
  try {
    t = tide::readTimeText(text);
  } catch (const std::invalid_argument& e) {
    throw ZoneError(e.what());
  }
  const auto day = tide::dayOfJulianDay(t.dayJd);
  const seconds whole(t.microsecondOfDay / 1'000'000);
  const std::chrono::microseconds fraction(t.microsecondOfDay % 1'000'000);
  const std::chrono::sys_seconds reading{day + whole};
  // An offset in the text overrides the zone: 07:00-05:00 is 12:00 UTC in any zone. The fraction
  // is added last because instantOf takes whole seconds.
  if (t.offsetSeconds) return Instant(reading - seconds(*t.offsetSeconds)) + fraction;
  return zone.instantOf(reading, text) + fraction;
}

std::string isoText(Instant instant, const Zone& zone) {
  if (zone.isUtc()) return clockText(instant) + "Z";
  const seconds offset = zone.offsetAt(instant);
  // Shifting the instant by its offset makes the UTC formatter print the local reading.
  return clockText(instant + offset) + offsetText(offset);
}

}  // namespace web
