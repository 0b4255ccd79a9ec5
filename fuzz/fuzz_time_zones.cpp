// Time zones by name, instants and durations as the prediction commands read them: the
// bytes are a zone name, a time and a duration, split at NUL bytes. A name is a zone of
// the tz database or refused; a time read in it is written back as ISO 8601 in UTC and in
// the zone and reads back to the same instant; a duration is positive or refused.
#include <chrono>
#include <string>
#include <string_view>

#include "batch/times.h"
#include "fuzz_support.h"

namespace {

using std::chrono::seconds;

// Years that four digits hold whatever the zone's offset.
bool writableYear(batch::Instant t) {
  using namespace std::chrono;
  const year_month_day ymd{floor<days>(t)};
  return ymd.year() >= year(1) && ymd.year() <= year(9998);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string_view zoneName = fuzzing::takeUntil(in, '\0');
  const std::string_view timeText = fuzzing::takeUntil(in, '\0');
  const std::string_view durationText = fuzzing::takeUntil(in, '\0');

  try {
    const seconds d = batch::parseDuration(durationText);
    if (d <= seconds(0)) __builtin_trap();
  } catch (const batch::TimeError&) {
  }

  batch::TimeZone zone;
  try {
    zone = batch::TimeZone::named(zoneName);
  } catch (const batch::TimeError& e) {
    if (std::string_view(e.what()).empty()) __builtin_trap();
    return 0;
  }
  if (zone.name().empty()) __builtin_trap();
  batch::Instant t;
  try {
    t = batch::parseTime(timeText, zone);
  } catch (const batch::TimeError& e) {
    if (std::string_view(e.what()).empty()) __builtin_trap();
    return 0;
  }
  const seconds offset = zone.offsetAt(t);
  if (offset < -seconds(26 * 3600) || offset > seconds(26 * 3600)) __builtin_trap();
  if (!writableYear(t)) return 0;
  // Written with its offset, in UTC and in the zone, the instant reads back as it is.
  if (batch::parseTime(batch::formatUtc(t)) != t) __builtin_trap();
  if (batch::parseTime(batch::formatInZone(t, zone), zone) != t) __builtin_trap();
  // Without its offset, the zone's clock reading is that instant, or is refused as a
  // reading the clocks skip or show twice.
  std::string local = batch::formatInZone(t, zone);
  if (!zone.isUtc()) {
    // YYYY-MM-DDThh:mm:ss and its fraction of a second, without the offset after them.
    local.resize(local.find_first_of("+-", 19));
    try {
      if (batch::parseTime(local, zone) != t) __builtin_trap();
    } catch (const batch::TimeError&) {
    }
  }
  return 0;
}
