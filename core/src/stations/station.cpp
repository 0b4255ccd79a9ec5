/*
 * Gives formats and units their names, reads speed units from text, and converts phases and
 * heights. Text that isn't known gives nullopt, not an exception, so the caller decides what that
 * means. The functions share no changing state; inUnit() works on its own copy of the station and
 * asks heightOffsetsAreRatios() whether the offsets are heights to be scaled.
 */
#include "helixor/core/stations/station.h"

#include <cctype>
#include <cmath>

namespace tide {

const char* stationFormatName(StationFormat format) {
  // With no default case a compiler can warn of an enumerator left out; the empty name is for
  // values outside the enumeration.
  switch (format) {
    case StationFormat::suiteJson:
      return "suite JSON";
    case StationFormat::suiteCsv:
      return "suite CSV";
    case StationFormat::serviceJson:
      return "service JSON";
    case StationFormat::databaseJson:
      return "database JSON";
    case StationFormat::tcd:
      return "TCD";
  }
  return "";
}

const char* heightUnitName(HeightUnit unit) {
  return unit == HeightUnit::feet ? "ft" : "m";
}

const char* speedUnitName(SpeedUnit unit) {
  switch (unit) {
    case SpeedUnit::knots:
      return "kn";
    case SpeedUnit::metresPerSecond:
      return "m/s";
    case SpeedUnit::centimetresPerSecond:
      return "cm/s";
  }
  return "";
}

namespace {
// Drops whitespace everywhere, not only at the ends: " Knots ^2" becomes "knots^2". The casts are
// needed because the cctype functions are undefined for negative chars.
std::string lowerTrimmed(const std::string& text) {
  std::string s;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

bool isKnotsSquared(const std::string& name) {
  const std::string u = lowerTrimmed(name);
  return u == "kn^2" || u == "knots^2" || u == "knot^2" || u == "kt^2" || u == "knotssquared";
}

std::optional<SpeedUnit> speedUnitNamed(const std::string& name) {
  const std::string u = lowerTrimmed(name);
  // A squared knot is reported as plain knots, so a caller to whom the square matters must ask
  // isKnotsSquared() as well.
  if (u == "kn" || u == "knot" || u == "knots" || u == "kt" || u == "kts" || isKnotsSquared(u))
    return SpeedUnit::knots;
  if (u == "m/s" || u == "mps" || u == "metres/second" || u == "meters/second")
    return SpeedUnit::metresPerSecond;
  if (u == "cm/s" || u == "cmps" || u == "centimeters/second" || u == "centimetres/second")
    return SpeedUnit::centimetresPerSecond;
  return std::nullopt;
}

double metresPerSecondIn(SpeedUnit unit) {
  switch (unit) {
    case SpeedUnit::knots:
      return kMetresPerSecondPerKnot;
    case SpeedUnit::metresPerSecond:
      return 1.0;
    case SpeedUnit::centimetresPerSecond:
      return 0.01;
  }
  return 1.0;
}

// The meridian over 15 is the local time's lead on Greenwich in hours, with speed in degrees an
// hour. A local phase of 10 at speed 30 on meridian -75 gives 10 + 150 = 160.
double greenwichPhaseLag(double localPhase, double speed, double meridianEast) {
  const double g = std::fmod(localPhase - speed * meridianEast / 15.0, 360.0);
  const double turned = g < 0 ? g + 360.0 : g;
  // Adding 360 to a tiny negative such as -1e-20 rounds to 360 itself, which must become 0 to stay
  // below 360.
  return turned >= 360.0 ? 0.0 : turned;
}

// Gives what the name stands for when it is no level, and nullopt when it isn't in the table; case
// doesn't matter.
std::optional<std::string> notALevel(const std::string& datum) {
  static const std::map<std::string, std::string> kNotLevels = {
      {"HWI", "the mean high water interval, a time"},
      {"LWI", "the mean low water interval, a time"},
      {"GT", "the great diurnal range, a range"},
      {"MN", "the mean range, a range"},
      {"DHQ", "the mean diurnal high water inequality, a difference of two levels"},
      {"DLQ", "the mean diurnal low water inequality, a difference of two levels"},
  };
  std::string upper = datum;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto it = kNotLevels.find(upper);
  if (it == kNotLevels.end()) return std::nullopt;
  return it->second;
}

std::string levelNames(const Station& station) {
  std::string names;
  for (const auto& [name, height] : station.datums)
    if (!notALevel(name)) names += (names.empty() ? "" : ", ") + name;
  return names;
}

std::optional<bool> heightOffsetsAreRatios(const StationOffsets& offsets) {
  std::string t;
  for (char c : offsets.heightType)
    t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // No type given counts as ratios.
  if (t.empty() || t == "ratio" || t == "ratios") return true;
  if (t == "fixed" || t == "difference" || t == "differences") return false;
  return std::nullopt;
}

Station inUnit(Station station, HeightUnit unit) {
  if (station.unit == unit) return station;
  const double by = unit == HeightUnit::metres ? kMetresPerFoot : 1 / kMetresPerFoot;
  for (auto& c : station.constituents) c.amplitude *= by;
  for (auto& s : station.skipped) s.amplitude *= by;
  for (auto& [name, height] : station.datums) height *= by;
  station.z0 *= by;
  // Ratios have no unit and stay as they are. An unknown type gives nullopt, which doesn't equal
  // false, so its offsets aren't scaled either.
  if (station.offsets && heightOffsetsAreRatios(*station.offsets) == false) {
    if (station.offsets->highHeight) *station.offsets->highHeight *= by;
    if (station.offsets->lowHeight) *station.offsets->lowHeight *= by;
  }
  // Changed together with the values, so a second call for the same unit returns early and scales
  // nothing twice.
  station.unit = unit;
  return station;
}

Station inMetres(Station station) {
  return inUnit(std::move(station), HeightUnit::metres);
}

}  // namespace tide
