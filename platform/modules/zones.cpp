// The time zones' module (zones.so): a zone's offsets from the system's tz database through
// Howard Hinnant's date library, for batch/times.cpp. A zone's file is checked before the
// library reads it (a damaged one would stop the process there) and read when the zone is
// looked up, so that a fault is told then.
#include <date/tz.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/module_interface.h"

namespace {

// Hands zones out as untyped pointers: locate finds one in the library's database, and the other
// functions cast it back here, so they need a non-null result of locate.
const date::time_zone* zoneOf(const void* zone) {
  return static_cast<const date::time_zone*>(zone);
}

// The folder the date library reads the system's zone files from, found as it finds it.
std::string zoneFolder() {
  struct stat st {};
  if (::stat("/usr/share/zoneinfo/uclibc", &st) == 0 && S_ISDIR(st.st_mode))
    return "/usr/share/zoneinfo/uclibc";
  return "/usr/share/zoneinfo";
}

// A zone file is a few kilobytes; anything larger is no zone file.
constexpr size_t kMaxZoneFileBytes = 1 << 20;

uint32_t bigEndian(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Checks the header at `at` of a TZif file (RFC 8536) and the data block after it, whose
// times are `timeBytes` wide; returns what is wrong, or "" with `next` just past the block.
std::string checkTzifBlock(const std::string& bytes, size_t at, size_t timeBytes, size_t& next) {
  if (bytes.size() < at + 44 || bytes.compare(at, 4, "TZif") != 0)
    return "no TZif header at byte " + std::to_string(at);
  const uint64_t isUt = bigEndian(bytes, at + 20), isStd = bigEndian(bytes, at + 24),
                 leaps = bigEndian(bytes, at + 28), times = bigEndian(bytes, at + 32),
                 types = bigEndian(bytes, at + 36), chars = bigEndian(bytes, at + 40);
  if (types == 0 || chars == 0 || (isUt != 0 && isUt != types) || (isStd != 0 && isStd != types))
    return "the counts of its header at byte " + std::to_string(at) + " contradict each other";
  const uint64_t length =
      times * (timeBytes + 1) + types * 6 + chars + leaps * (timeBytes + 4) + isStd + isUt;
  const size_t data = at + 44;
  if (length > bytes.size() - data) return "cut short: its data ends before its header says";
  for (uint64_t k = 0; k < times; ++k)
    if (static_cast<unsigned char>(bytes[data + times * timeBytes + k]) >= types)
      return "a transition names a local time type it lacks";
  const size_t typesAt = data + times * (timeBytes + 1);
  for (uint64_t k = 0; k < types; ++k)
    if (static_cast<unsigned char>(bytes[typesAt + k * 6 + 5]) >= chars)
      return "a local time type names an abbreviation it lacks";
  next = data + static_cast<size_t>(length);
  return "";
}

// What is wrong with the zone file at path, or "" when it is a TZif file the library reads.
// Checked before the library reads it: a damaged file would stop the process there.
std::string zoneFileFault(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string("cannot be opened (") + std::strerror(errno) + ")";
  struct stat st {};
  std::string bytes, fault;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    fault = "is not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > kMaxZoneFileBytes) {
    fault = "is too large to be a zone file";
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != bytes.size()) fault = "cannot be read";
  }
  ::close(fd);
  if (!fault.empty()) return fault;
  size_t next = 0;
  fault = checkTzifBlock(bytes, 0, 4, next);
  if (fault.empty() && bytes[4] != '\0') {
    // Version 2 and later: the same header again before the 64-bit data.
    const size_t second = next;
    fault = checkTzifBlock(bytes, second, 8, next);
    if (fault.empty() && bytes[second + 4] != bytes[4])
      fault = "its two headers give different versions";
  }
  return fault.empty() ? "" : "is damaged: " + fault;
}

const void* locate(const std::string& name, std::string& error) {
  const date::time_zone* zone = nullptr;
  try {
    zone = date::locate_zone(name);
  } catch (const std::exception& e) {
    // No such name in the database (error left empty), or no database to look in.
    const std::string what = e.what();
    if (what.find("not found in timezone database") == std::string::npos)
      error = "the time zone database cannot be read (" + what + ")";
    return nullptr;
  }
  const std::string path = zoneFolder() + "/" + std::string(zone->name());
  if (const std::string fault = zoneFileFault(path); !fault.empty()) {
    error = "the time zone file " + path + " " + fault;
    return nullptr;
  }
  try {
    // The library reads the file on first use: read now, so that a fault shows here.
    (void)zone->get_info(std::chrono::sys_seconds{});
  } catch (const std::exception& e) {
    error = "the time zone file " + path + " cannot be read (" + e.what() + ")";
    return nullptr;
  }
  return zone;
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
