// The --units option of the batch commands, read in one place for heights and currents
// alike: m or ft for a tide's heights, kn, m/s or cm/s for a current's speeds.
#pragma once

#include <optional>
#include <string>

#include "helixor/core/stations/station.h"

namespace batch {

struct UnitsChoice {
  std::optional<tide::HeightUnit> height;  // m, ft
  std::optional<tide::SpeedUnit> speed;    // kn, m/s, cm/s
};

// The unit --units names (case-insensitive; knots also as "knots", "kt"). Throws
// lib::BatchUsageError for any other text.
UnitsChoice unitsOption(const std::string& text);

}  // namespace batch
