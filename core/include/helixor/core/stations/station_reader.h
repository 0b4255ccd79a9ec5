// Reading one station from the text of a station file or record, its format found from its
// content among the formats of stations/station_formats.h, its constituents resolved
// against a constituent model.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Station::skipped (with strict, refused). A subordinate station (type "subordinate", or
// offsets from a reference station) is read with its offsets and without constituents: those
// its record may repeat are its reference's (usecases/station_curve.h predicts it from its
// reference). A current station (kind "current") is read with its StationCurrent: its flood
// and ebb directions, mean flows, minor axis constants ("minor_amplitude", "minor_phase"
// beside a constituent's), the knots squared of a hydraulic current (units "knots^2" or
// "squared": true) and its depth bin (after "@" in its id); Station::currentUnits names its
// unit as speedUnitName does. Throws StationFileError for a text that cannot be read as a
// station, and for a station the prediction cannot stand for: a subordinate whose height
// offsets are neither ratios nor differences, a current station without its flood
// direction, and a current station in the suite's CSV form (which cannot hold its axes).
Station readStationText(std::string_view text, const std::string& source,
                        const ConstituentModel& model, const StationReadOptions& options = {});

// One constituent as a station record gives it, before its name is looked up in a model.
struct RecordConstituent {
  std::string name;             // as the record writes it
  double amplitude = 0;         // in the station's unit
  double phase = 0;             // a phase lag in degrees, Greenwich's or local (localPhase)
  std::optional<double> speed;  // degrees per mean solar hour, where the record gives one
  bool localPhase = false;      // referred to the time meridian (Station::timeMeridian)
  // A current's constants along its minor axis (StationCurrent::minor), where given.
  std::optional<double> minorAmplitude, minorPhase;
  std::string where;  // "line 12" or "constituent 4 (M2)", for messages
};

// Given a station read so far (its timeMeridian set) and the constituents its record gives,
// appends to Station::constituents each one the model has, its phase as a Greenwich lag
// (greenwichPhaseLag, with the record's speed where it gives one, else the model's), and to
// Station::skipped each one the model lacks or whose speed differs from the model's by more
// than 1e-4 degrees per hour. Throws StationFileError ("SOURCE: WHERE: ...") for a negative
// amplitude or speed, a phase outside -360 to 360, the same constituent twice, no
// constituents or none known, and (options.strict) any constituent skipped. The readers of
// every format resolve their constituents through it.
void resolveStationConstituents(Station& station, const std::vector<RecordConstituent>& raw,
                                const ConstituentModel& model, const std::string& source,
                                const StationReadOptions& options = {});

}  // namespace tide
