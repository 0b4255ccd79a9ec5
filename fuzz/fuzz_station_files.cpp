// The station-file reader on any bytes, in each of its formats (the suite's JSON and CSV, a
// national service's JSON, a tide database's record: the format is found from the content).
// The first byte picks the reading: strict or not, and a meridian for a service file's
// local phases. A file is either refused with a StationFileError that says where, or read
// into constituents of the model with amplitudes and phases in their ranges.
#include <cmath>
#include <string>
#include <string_view>

#include "batch/station.h"
#include "fuzz_model.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tide::ConstituentModel& model = fuzzing::libraryModel();
  std::string_view in(reinterpret_cast<const char*>(data), size);
  uint8_t flags = 0;
  if (!fuzzing::take(in, flags)) return 0;
  batch::StationReadOptions options;
  options.strict = (flags & 1) != 0;
  if (flags & 2) options.serviceTimeMeridian = static_cast<double>(flags >> 2) * 15.0 - 180.0;
  batch::Station s;
  try {
    s = batch::readStationText(in, "fuzzed", model, options);
  } catch (const batch::StationFileError& e) {
    if (std::string_view(e.what()).find("fuzzed") == std::string_view::npos) __builtin_trap();
    return 0;
  }
  if (options.strict && !s.skipped.empty()) __builtin_trap();
  for (const batch::StationConstituent& c : s.constituents) {
    if (c.index >= model.size() || c.canonical.empty()) __builtin_trap();
    if (!std::isfinite(c.amplitude) || c.amplitude < 0) __builtin_trap();
    if (!(c.phase >= 0 && c.phase < 360)) __builtin_trap();
    if (c.speed && !std::isfinite(*c.speed)) __builtin_trap();
  }
  if (s.latitude && !(*s.latitude >= -90 && *s.latitude <= 90)) __builtin_trap();
  if (!std::isfinite(s.z0) || !std::isfinite(s.timeMeridian)) __builtin_trap();
  for (const auto& [name, height] : s.datums)
    if (!std::isfinite(height)) __builtin_trap();
  const batch::Station metres = batch::inMetres(s);
  if (metres.constituents.size() != s.constituents.size()) __builtin_trap();
  return 0;
}
