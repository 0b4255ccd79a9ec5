// The time zones' module (zones.so): a zone's offsets from the system's tz database through
// Howard Hinnant's date library, for batch/times.cpp.
#include <date/tz.h>

#include <stdexcept>

#include "platform/module_interface.h"

namespace {

// Hands zones out as untyped pointers: locate finds one in the library's database, and the other
// functions cast it back here, so they need a non-null result of locate.
const date::time_zone* zoneOf(const void* zone) {
  return static_cast<const date::time_zone*>(zone);
}

const void* locate(const std::string& name, std::string& error) {
  try {
    return date::locate_zone(name);
  } catch (const std::exception& e) {
    // An unknown name makes the library throw; the caller gets null and the reason instead.
    error = e.what();
    return nullptr;
  }
}

std::string name(const void* zone) {
  return std::string(zoneOf(zone)->name());
}

int64_t offsetAt(const void* zone, int64_t unixSeconds) {
  const std::chrono::sys_seconds t{std::chrono::seconds(unixSeconds)};
  return zoneOf(zone)->get_info(t).offset.count();
}

int localInfo(const void* zone, int64_t local, int64_t out[3]) {
  const date::local_seconds reading{std::chrono::seconds(local)};
  const date::local_info info = zoneOf(zone)->get_info(reading);
  out[0] = info.first.offset.count();
  out[1] = info.second.offset.count();
  // With clocks going from +3600 to +7200, a skipped reading returns 1 with out = {3600, 7200, the
  // change in Unix seconds}; a repeated one returns 2.
  out[2] = info.first.end.time_since_epoch().count();
  switch (info.result) {
    case date::local_info::unique:
      return 0;
    case date::local_info::nonexistent:
      return 1;
    default:
      return 2;
  }
}

constexpr pc::ZoneFunctions kFunctions{&locate, &name, &offsetAt, &localInfo};

}  // namespace

// The table is static: callers must not free it.
extern "C" __attribute__((visibility("default"))) const pc::ZoneFunctions* suiteZoneFunctionsV1() {
  return &kFunctions;
}
