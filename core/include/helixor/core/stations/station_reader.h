// Reading one station from the text of a station file or record, its format found from its
// content among the formats of stations/station_formats.h, its constituents resolved
// against a constituent model.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"

namespace tide {

struct StationReadOptions {
  // Refuse a file with a constituent that would be skipped, instead of reporting it.
  bool strict = false;
  // The meridian (degrees east) of a service file's local phases, used only where a
  // constituent has phase_local and no phase_GMT.
  std::optional<double> serviceTimeMeridian;
  // The depth bin ("binNbr") of a service file of current constants that holds several.
  std::optional<int> currentBin;
};

// The largest station file a front end reads (bytes): a station of a few hundred
// constituents takes a few tens of kilobytes.
inline constexpr std::size_t kMaxStationFileBytes = 4 * 1024 * 1024;

// Reads a station from the text of its file (`source` names it in messages), its format
// found from its content (JSON: an object with "constituents", "HarmonicConstituents" or
// "harmonic_constituents"; otherwise the suite's CSV), each constituent's name looked up
// in the model (tide::findConstituent): a name it lacks, or one whose file speed differs
// from the model's by more than 1e-4 degrees per hour, is skipped and listed in
// Station::skipped (with strict, refused). A current station (kind "current") is read with
// its StationCurrent: its flood and ebb directions, mean flows, minor axis constants
// ("minor_amplitude", "minor_phase" beside a constituent's), the knots squared of a
// hydraulic current (units "knots^2" or "squared": true) and its depth bin (after "@" in
// its id); Station::currentUnits names its unit as speedUnitName does. Throws
// StationFileError for a text that cannot be read as a station, and for a station the
// prediction cannot stand for: a subordinate station (type "subordinate", or offsets from
// a reference station), whose offsets it does not apply, a current station without its
// flood direction, and a current station in the suite's CSV form (which cannot hold its
// axes).
Station readStationText(std::string_view text, const std::string& source,
                        const ConstituentModel& model, const StationReadOptions& options = {});

}  // namespace tide
