// The stations of a harmonics file in TCD format (Tide Constituent Database, read through
// libtcd), behind the stations' source interface: found by id, by name, or each in turn.
// A component beside the core: it links libtcd, which the core does not.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_source.h"

namespace tcd {

// The prefix of every TCD station's id: "tcd/" and the record's station id, or its name
// where it has none ("tcd/9414290", "tcd/Port Allen, Hanapepe Bay, ...").
inline constexpr const char* kIdPrefix = "tcd/";

// How many stations of each kind and type a file holds.
struct TcdCounts {
  std::size_t tideReferences = 0, tideSubordinates = 0;
  std::size_t currentReferences = 0, currentSubordinates = 0;
  std::size_t squared = 0;  // current references in knots squared (hydraulic currents)
};

// A TCD file's stations, every record read when the source is made and the file closed
// again: libtcd keeps one open file in global state, so every use of it in the process
// goes through one lock and none outlives the constructor.
//
// Each record becomes a tide::Station (format StationFormat::tcd):
// - id "tcd/" + its station id, else its name. Where several records share one (a
//   reference station and its own subordinate "(sub)" record often do), the reference
//   keeps it, a subordinate takes "-sub" after it, and any still taken a count ("-2", ...),
//   in the file's order: ids never collide within a file.
// - name, position (degrees; 0, 0 is the file's "none"), time zone (the IANA name of its
//   tzfile, without the leading ':'); text converted from ISO-8859-1 to UTF-8.
// - a reference station: its constants (amplitudes in its level units; epochs, the phase
//   lags kappa' referred to the standard time of its zone offset, Station::timeMeridian in
//   degrees east) resolved against the model as every station reader does
//   (tide::resolveStationConstituents, once per constituent of the file's table: Greenwich
//   lags, unknown constituents listed in Station::skipped; see refuseSkipped).
//   Values are the file's scaled integers as decimals (amplitudes to 1e-4, epochs to 0.01
//   degrees, speeds to 1e-7 degrees per hour), not libtcd's single-precision floats.
// - a tide: units ft or m as its level units say; z0 its datum offset (the mean level
//   above its datum), its datum under its usual abbreviation ("Mean Lower Low Water":
//   MLLW, height 0) and MSL at z0 among its datums; nodal "formulas" (the constants of a
//   national service, analysed with the standard node factors).
// - a current (level units knots or knots^2): kind current, currentUnits "knots", and a
//   StationCurrent with the flood (max_direction) and ebb (min_direction) directions in
//   degrees true, the datum offset as the mean flow along the flood axis (in knots, also
//   for knots^2), squared for knots^2 (the constants are of the signed square of the
//   speed: a prediction takes sign(x) sqrt(|x|) before adding the mean flow).
// - a subordinate station: no constants, and StationOffsets: the reference's tcd id;
//   highTime and lowTime in minutes (the max and min time adds: high water or maximum
//   flood, low water or maximum ebb, as if in UTC); heights as "ratio" (level multiplies,
//   1 where the file gives none) or "fixed" (level adds, in the reference's units, 0 where
//   none); the slack offsets floodBeginsTime, ebbBeginsTime (unset where the file says
//   none). Kind, units and time meridian those of its reference; a current subordinate
//   has its own flood and ebb directions.
// Throws tide::StationFileError for a file that cannot be opened as a TCD file, and for a
// record refused (its place named: "FILE: record 12 (NAME): ...").
class TcdStationSource final : public tide::StationSource {
 public:
  TcdStationSource(const std::string& path, const tide::ConstituentModel& model);
  const std::string& description() const override { return path_; }
  std::size_t size() const override { return stations_.size(); }
  const tide::Station& at(std::size_t i) const override;
  const TcdCounts& counts() const { return counts_; }

 private:
  std::string path_;
  std::vector<tide::Station> stations_;
  TcdCounts counts_;
};

// Strict reading of one station of a TCD file (where a station file's reader refuses the
// file): throws tide::StationFileError ("SOURCE: constituents the prediction would skip
// (strict): NAMES") where the station has skipped constituents. A file's source keeps
// every station, strict or not: one station's unknown constituents refuse that station
// alone.
void refuseSkipped(const tide::Station& station, const std::string& source);

// A TCD time offset as the file encodes it (hours * 100 + minutes, "-0130" as -130) in
// minutes (-90).
double offsetMinutes(int hhmm);

// A datum's name as a TCD file writes it ("Mean Lower Low Water", "Approximate Level of
// Mean Lower Low Water") under the abbreviation station records use (MLLW); a name it does
// not know is kept as written.
std::string datumAbbreviation(const std::string& name);

}  // namespace tcd
