// A tide gauge's record (the CSV of `helixor analyse`) on any bytes. The first byte picks
// the reading: the zone of times without an offset (UTC or Europe/Paris), a missing-value
// marker, other column names. A record is refused with an ObservationsError, or read into
// times in order, each with a finite height or a missing one that is counted.
#include <cmath>
#include <string>
#include <string_view>

#include "batch/observations.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  uint8_t flags = 0;
  if (!fuzzing::take(in, flags)) return 0;
  batch::ObservationsOptions options;
  if (flags & 1) {
    static const batch::TimeZone paris = batch::TimeZone::named("Europe/Paris");
    options.zone = paris;
  }
  if (flags & 2) options.missing = "-999";
  if (flags & 4) options.timeColumn = "t", options.heightColumn = "h";
  batch::Observations r;
  try {
    r = batch::readObservationsText(in, "fuzzed", options);
  } catch (const batch::ObservationsError& e) {
    if (std::string_view(e.what()).find("fuzzed") == std::string_view::npos) __builtin_trap();
    return 0;
  }
  if (r.julianDays.empty() || r.julianDays.size() != r.heights.size()) __builtin_trap();
  size_t missing = 0;
  for (size_t k = 0; k < r.heights.size(); ++k) {
    if (!std::isfinite(r.julianDays[k])) __builtin_trap();
    if (k > 0 && r.julianDays[k] < r.julianDays[k - 1]) __builtin_trap();
    if (std::isnan(r.heights[k]))
      ++missing;
    else if (!std::isfinite(r.heights[k]))
      __builtin_trap();
  }
  if (missing != r.missing || r.missingLines.size() > missing) __builtin_trap();
  for (size_t k = 0; k < r.missingLines.size(); ++k)
    if (r.missingLines[k] < 2 || (k > 0 && r.missingLines[k] <= r.missingLines[k - 1]))
      __builtin_trap();
  return 0;
}
