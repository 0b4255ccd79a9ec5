#include "batch/times.h"

#include <date/date.h>

#include <cstdio>
#include <optional>

#include "platform/module_interface.h"
#include "platform/modules.h"
#include "platform/pc_error.h"

namespace batch {

namespace {

using std::chrono::seconds;

[[noreturn]] void refuse(std::string_view text, const std::string& why) {
  throw TimeError("\"" + std::string(text) + "\" " + why);
}

// A cursor over the text that reads fixed-width digit fields.
struct Reader {
  std::string_view text;
  size_t at = 0;
  bool done() const { return at == text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  std::optional<int> digits(size_t n) {
    if (text.size() - at < n) return std::nullopt;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
      const char c = text[at + i];
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    at += n;
    return v;
  }
};

constexpr const char* kForms =
    "is not a time (2024-03-09T12:00:00Z, 2024-03-09T12:00+01:00, 2024-03-09T12:00 in the "
    "zone, 2024-03-09 or 2024/03/09)";

std::string twoDigits(long v) {
  char b[24];
  std::snprintf(b, sizeof b, "%02ld", v);
  return b;
}

// "2024-03-09T12:00:00" of a clock reading (seconds since 1970-01-01T00:00 of the clock).
std::string clockText(std::chrono::sys_seconds reading) {
  const auto day = date::floor<date::days>(reading);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<seconds> t{reading - day};
  char b[96];
  std::snprintf(b, sizeof b, "%04d-%02u-%02uT%02ld:%02ld:%02ld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long>(t.hours().count()), static_cast<long>(t.minutes().count()),
                static_cast<long>(t.seconds().count()));
  return b;
}

std::string offsetText(seconds offset) {
  const long total = static_cast<long>(offset.count());
  const long a = total < 0 ? -total : total;
  std::string s = (total < 0 ? "-" : "+") + twoDigits(a / 3600) + ":" + twoDigits(a / 60 % 60);
  if (a % 60 != 0) s += ":" + twoDigits(a % 60);
  return s;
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
  return seconds(zones().offsetAt(zone_, instant.time_since_epoch().count()));
}

Instant TimeZone::instantOf(std::chrono::sys_seconds local, std::string_view text) const {
  if (!zone_) return local;
  int64_t info[3];
  switch (zones().localInfo(zone_, local.time_since_epoch().count(), info)) {
    case 0:
      return Instant(local.time_since_epoch() - seconds(info[0]));
    case 1:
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
  Reader r{text};
  const auto year = r.digits(4);
  if (!year) refuse(text, kForms);
  const char separator = r.peek();
  if (separator != '-' && separator != '/') refuse(text, kForms);
  r.take(separator);
  const auto month = r.digits(2);
  if (!month || !r.take(separator)) refuse(text, kForms);
  const auto day = r.digits(2);
  if (!day) refuse(text, kForms);
  const date::year_month_day ymd{date::year(*year), date::month(static_cast<unsigned>(*month)),
                                 date::day(static_cast<unsigned>(*day))};
  if (!ymd.ok()) refuse(text, "is not a date of the calendar");
  seconds clock(0);
  std::optional<seconds> offset;
  if (!r.done()) {
    if (separator == '/' || !(r.take('T') || r.take(' '))) refuse(text, kForms);
    const auto hour = r.digits(2);
    if (!hour || !r.take(':')) refuse(text, kForms);
    const auto minute = r.digits(2);
    if (!minute) refuse(text, kForms);
    int second = 0;
    if (r.take(':')) {
      const auto s = r.digits(2);
      if (!s) refuse(text, kForms);
      second = *s;
      if (r.peek() == '.' || r.peek() == ',') refuse(text, "has a fraction of a second");
    }
    if (*hour > 23 || *minute > 59 || second > 59) refuse(text, "is not a time of the day");
    clock = seconds(*hour * 3600 + *minute * 60 + second);
    if (r.take('Z') || r.take('z')) {
      offset = seconds(0);
    } else if (r.peek() == '+' || r.peek() == '-') {
      const int sign = r.peek() == '-' ? -1 : 1;
      r.at++;
      const auto oh = r.digits(2);
      if (!oh) refuse(text, kForms);
      int om = 0;
      if (!r.done()) {
        r.take(':');
        const auto m = r.digits(2);
        if (!m) refuse(text, kForms);
        om = *m;
      }
      if (*oh > 23 || om > 59) refuse(text, "has an offset out of range");
      offset = seconds(sign * (*oh * 3600 + om * 60));
    }
    if (!r.done()) refuse(text, kForms);
  }
  const std::chrono::sys_seconds reading{date::sys_days(ymd).time_since_epoch() + clock};
  if (offset) return Instant(reading.time_since_epoch() - *offset);
  return zone.instantOf(reading, text);
}

std::chrono::seconds parseDuration(std::string_view text) {
  constexpr const char* kDuration =
      "is not a duration (a whole number and s, m, h or d: 30s, 6m, 1h, 1d, 1h30m)";
  if (text.empty()) refuse(text, kDuration);
  seconds total(0);
  int lastRank = 5;
  size_t at = 0;
  while (at < text.size()) {
    long long n = 0;
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (n > 1'000'000'000) refuse(text, "is too long a duration");
      n = n * 10 + (text[at++] - '0');
    }
    if (at == start || at == text.size()) refuse(text, kDuration);
    int rank = 0;
    long long unit = 0;
    switch (text[at++]) {
      case 'd':
        rank = 4, unit = 86400;
        break;
      case 'h':
        rank = 3, unit = 3600;
        break;
      case 'm':
        rank = 2, unit = 60;
        break;
      case 's':
        rank = 1, unit = 1;
        break;
      default:
        refuse(text, kDuration);
    }
    if (rank >= lastRank) refuse(text, kDuration);
    lastRank = rank;
    total += seconds(n * unit);
  }
  if (total <= seconds(0)) refuse(text, "is not a positive duration");
  return total;
}

std::string formatUtc(Instant instant) {
  return clockText(instant) + "Z";
}

std::string formatInZone(Instant instant, const TimeZone& zone) {
  if (zone.isUtc()) return formatUtc(instant);
  const seconds offset = zone.offsetAt(instant);
  return clockText(instant + offset) + offsetText(offset);
}

}  // namespace batch
