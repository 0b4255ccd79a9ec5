// A station as the prediction takes it: its identity, position, kind (tide or current),
// type (reference, or subordinate with its offsets), units, datums, time zone, the nodal
// convention its constants were made with, and its constants resolved against a
// constituent model. Read from text by stations/station_reader.h.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tide {

// A station file or record that cannot be read as one: the message names the source, the
// line or the record and the field.
class StationFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The formats a station is read from (stations/station_formats.h lists their readers; a
// harmonics file in TCD format is read by the TCD component beside the core, tcd/).
enum class StationFormat { suiteJson, suiteCsv, serviceJson, databaseJson, tcd };
// "suite JSON", "suite CSV", "service JSON", "database JSON", "TCD".
const char* stationFormatName(StationFormat format);

// The unit of a station's heights. The file's unit is kept (a station in feet predicts in
// feet) and named; inMetres converts a station.
enum class HeightUnit { metres, feet };
const char* heightUnitName(HeightUnit unit);  // "m" or "ft"
// The international foot (1959): 0.3048 m exactly.
inline constexpr double kMetresPerFoot = 0.3048;

// The unit of a current's speeds: knots (the international nautical mile, 1852 m, per
// hour: 1852 / 3600 = 0.514444 m/s), metres or centimetres per second.
enum class SpeedUnit { knots, metresPerSecond, centimetresPerSecond };
const char* speedUnitName(SpeedUnit unit);  // "kn", "m/s" or "cm/s"
// The unit a name stands for, case-insensitive: kn, knot(s), kt, m/s, cm/s, and the
// knots squared of a hydraulic current (kn^2, knots^2: its square root in knots);
// nothing for another text.
std::optional<SpeedUnit> speedUnitNamed(const std::string& name);
// Whether a unit's name is that of knots squared (a hydraulic current's constants).
bool isKnotsSquared(const std::string& name);
// Metres per second in one of the unit.
inline constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
double metresPerSecondIn(SpeedUnit unit);

struct StationConstant {
  std::string name;             // as the file writes it
  std::string canonical;        // the constituent model's name for it ("LDA2" for "lambda2")
  std::size_t index = 0;        // its index in the model the file was read with
  double amplitude = 0;         // in the station's unit
  double phase = 0;             // Greenwich phase lag, degrees in [0, 360)
  std::optional<double> speed;  // degrees per mean solar hour, where the file gives one
};

// What a station's record predicts: the tide's height, or a tidal current (a speed along
// its flood and ebb directions about a mean flow).
enum class StationKind { tide, current };

// A subordinate station's offsets from its reference station, as the record gives them
// (the fields it leaves out unset); usecases/station_curve.h applies a tide station's.
// For a current station "high" is the maximum flood and "low" the maximum ebb, the
// heights are speed ratios or differences, and the slack times are offsets of their own.
struct StationOffsets {
  std::string reference;                        // the reference station's id or name
  std::optional<double> highTime, lowTime;      // minutes added to the reference's times
  std::optional<double> highHeight, lowHeight;  // a ratio or a height, as heightType says
  std::string heightType;                       // "ratio", "fixed" or as the record says
  // A current's slack before flood and before ebb: minutes added to the reference's.
  std::optional<double> floodBeginsTime, ebbBeginsTime;
};

// What a current station's record says beyond its constituents (which are those of the
// speed along the major (flood) axis). Directions in degrees true, towards which the water
// flows; speeds in the station's current units (Station::currentUnits).
struct StationCurrent {
  std::optional<double> floodDirection, ebbDirection;  // degrees true, towards
  double meanFlow = 0;        // the mean flow along the flood axis, positive in flood
  double meanFlowAcross = 0;  // the mean flow along the minor axis (90 degrees to the left
                              // of flood, anticlockwise), where the record gives one
  // The constituents of the speed along the minor axis (a rotary current); empty for a
  // reversing current given along its major axis only.
  std::vector<StationConstant> minor;
  // A hydraulic current whose constants are of the speed's square with its sign (knots
  // squared): the prediction is sign(x) sqrt(|x|).
  bool squared = false;
  std::string depth;  // the depth or bin the record is of ("5" of noaa/COD0911@5), or empty
};

// A constituent of the file that the prediction goes on without, and why.
struct SkippedConstituent {
  std::string name;  // as written
  double amplitude = 0;
  std::string reason;  // "not a constituent of the suite's model", or a speed that differs
};

struct Station {
  std::string name;  // empty where the file gives none (a service's JSON)
  std::string id;
  std::optional<double> latitude, longitude;  // degrees (north, east)
  std::string timezone;                       // IANA name, or empty
  HeightUnit unit = HeightUnit::metres;
  // The meridian (degrees east) of the time the file's phases were referred to; 0 for
  // Greenwich. The constituents' phases are Greenwich phase lags whatever it is.
  double timeMeridian = 0;
  double z0 = 0;                         // mean level above the station datum
  std::map<std::string, double> datums;  // name -> height above the station datum
  // The name of the datum of the station's charts (LAT, MLLW, ...) as the record gives it
  // ("chart_datum"), or empty; a tide table's heights are above it when it is one of datums.
  std::string chartDatum;
  std::optional<std::string> nodal;  // "formulas", "satellites", "omit" or "fixed"
  // The pace of u and f the constants were analysed with ("every", "daily", "interval" or
  // "yearly"), where the file names one: a prediction takes it unless told otherwise.
  std::optional<std::string> pace;
  std::vector<StationConstant> constituents;
  std::vector<SkippedConstituent> skipped;
  StationFormat format = StationFormat::suiteJson;
  StationKind kind = StationKind::tide;
  // A subordinate station's offsets; absent for a reference station.
  std::optional<StationOffsets> offsets;
  std::string currentUnits;  // a current station's speed unit as the record names it
  // A current station's axes, mean flow and minor-axis constants; absent for a tide.
  std::optional<StationCurrent> current;
};

// Given a phase lag g referred to the standard time of the meridian S (degrees east) and
// the constituent's speed a (degrees per mean solar hour), returns the Greenwich phase lag
// G = g - a S / 15, in [0, 360).
//
// From h = f H cos(V0 + u - g) where V0 is the Greenwich equilibrium argument taken at the
// instant whose UTC clock reading equals the local standard time t_local = t_UTC + S / 15
// hours: V0(t_local as UTC) = V0(t_UTC) + a S / 15, so h = f H cos(V0(t_UTC) + u - (g - a
// S / 15)). With S west-positive this is Schureman's g = kappa - a S / 15 (Manual of
// Harmonic Analysis and Prediction of Tides, 1958, on the epochs kappa, kappa' and g),
// kappa being the Greenwich epoch G; the species term p L of kappa = kappa' + p L enters
// only for the local epoch kappa' referred to the station's own meridian L, which no
// format read here uses.
double greenwichPhaseLag(double localPhase, double speed, double meridianEast);

// What a datum's name stands for where it is no level that heights can be given above: the
// intervals and ranges that station records list beside their datums ("HWI": "the mean
// high water interval, a time"; also LWI, GT, MN, DHQ, DLQ), or nothing for a level. Such
// a name is refused as a datum and may still be shown as a statistic.
std::optional<std::string> notALevel(const std::string& datum);

// The names of the station's datums that are levels, separated by ", ".
std::string levelNames(const Station& station);

// The station with its heights (amplitudes, Z0, datums, a subordinate's height differences
// but not its ratios) in `unit`, 0.3048 m to the foot (kMetresPerFoot).
Station inUnit(Station station, HeightUnit unit);

// The station with its heights in metres: inUnit(station, HeightUnit::metres).
Station inMetres(Station station);

// Whether a subordinate's height offsets are ratios ("ratio", or none named) rather than
// differences ("fixed", "difference"); std::nullopt for a name that is neither.
std::optional<bool> heightOffsetsAreRatios(const StationOffsets& offsets);

}  // namespace tide
