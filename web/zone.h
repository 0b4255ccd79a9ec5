// Time zones and ISO 8601 times as the service reads and writes them: UTC or a zone of
// the system's tz database by its IANA name (the zones module, platform/module_interface.h),
// times read by the core's one reader (tide::readTimeText) and written as the batch
// commands write them, "2024-03-09T07:00:00-05:00" (UTC: "...Z").
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

#include "helixor/core/time/instants.h"

namespace web {

using tide::Instant;

// A zone name or a time that cannot be used; the message says which and why.
class ZoneError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class Zone {
 public:
  Zone() = default;  // UTC
  // "UTC" or empty: UTC; any other name looked up in the tz database (kept for the rest of
  // the process, safe from several threads). Throws ZoneError for a name it lacks, and
  // pc::StartupFailure when the zones module cannot be opened.
  static Zone named(std::string_view name);
  bool isUtc() const { return zone_ == nullptr; }
  std::string name() const;
  std::chrono::seconds offsetAt(Instant instant) const;
  // The instant at which the zone's clocks read `local`; ZoneError for a reading the
  // clocks skip or repeat.
  Instant instantOf(std::chrono::sys_seconds local, std::string_view text) const;

 private:
  const void* zone_ = nullptr;
};

// An ISO 8601 time or a date (midnight), a naive one in `zone`; ZoneError otherwise.
Instant readInstant(std::string_view text, const Zone& zone);

// The instant as the zone's clocks read it, with its offset; in UTC with Z.
std::string isoText(Instant instant, const Zone& zone);

}  // namespace web
