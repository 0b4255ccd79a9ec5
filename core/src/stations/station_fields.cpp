/*
 * Reads single fields out of a station's JSON or text, checks them and either returns them or
 * stores them in a Station. Missing or malformed values that matter go to fail, which throws a
 * StationFileError naming the source and the place in it; the offsets are read leniently and
 * simply stay unset. readIdentity drives the reading of a whole record through the kind, position
 * and current readers. These share state through the Station: the kind reader creates
 * station.current, and readCurrentFields fills it. suiteJsonConstituents turns the list of
 * constituents into raw entries, which are resolved against the model later.
 */
#include <cmath>
#include <sstream>

#include "helixor/core/nodal/nodal.h"
#include "helixor/core/prediction/prediction.h"
#include "station_reading.h"

namespace tide::stations {

// Being [[noreturn]], it lets callers such as unitOf end without a return value and lets others
// use a pointer after testing it. An empty where drops the middle part, so the message is "source:
// what" rather than "source: where: what".
[[noreturn]] void fail(const std::string& source, const std::string& where,
                       const std::string& what) {
  throw StationFileError(source + ": " + (where.empty() ? "" : where + ": ") + what);
}

// Strips blanks and tabs only, so a line end stays. For "  m" followed by a tab, first and last
// are both 2 and substr(2, 1) gives "m".
std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  // Text of blanks alone has to leave here: substr with a start of npos would throw
  // std::out_of_range.
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

std::string lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // bytes outside ASCII, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Case and surrounding blanks do not matter, so " Feet" is feet. Empty text matches nothing and is
// refused, and the message quotes the text as it was given.
HeightUnit unitOf(const std::string& text, const std::string& source, const std::string& where) {
  const std::string u = lower(trimmed(text));
  if (u == "m" || u == "metre" || u == "metres" || u == "meter" || u == "meters" || u == "metric")
    return HeightUnit::metres;
  if (u == "ft" || u == "foot" || u == "feet" || u == "english") return HeightUnit::feet;
  fail(source, where, "units \"" + text + "\" are neither metres (m) nor feet (ft)");
}

// Returns the name nodalName gives for the convention found, not the caller's text, so later code
// meets a single spelling.
std::string nodalOf(const std::string& text, const std::string& source, const std::string& where) {
  if (const std::optional<Nodal> n = nodalNamed(trimmed(text))) return nodalName(*n);
  fail(source, where,
       "nodal convention \"" + text + "\" is none of formulas, satellites, omit, fixed");
}

// Works as nodalOf does, for the pace: the result is paceName's spelling of the value found.
std::string paceOf(const std::string& text, const std::string& source, const std::string& where) {
  if (const std::optional<FactorPace> p = paceNamed(trimmed(text))) return paceName(*p);
  fail(source, where, "pace \"" + text + "\" is none of every, daily, interval, yearly");
}

// Whether the phases are local: "greenwich" (the default) or "local".
bool localReference(const std::string& text, const std::string& source, const std::string& where) {
  // Empty text is refused like any other unknown word, so the caller has to supply the default
  // itself.
  const std::string r = lower(trimmed(text));
  if (r == "greenwich") return false;
  if (r == "local") return true;
  fail(source, where, "phase_reference \"" + text + "\" is neither greenwich nor local");
}

// Both ends are allowed. A NaN would pass both comparisons, so the value must already be finite;
// the callers here get theirs through numberIn, which refuses anything else.
void checkRange(double value, double low, double high, const char* field, const std::string& source,
                const std::string& where) {
  if (value < low || value > high) {
    std::ostringstream s;
    s << field << " " << value << " is outside " << low << " to " << high;
    fail(source, where, s.str());
  }
}

// Counts from one for the reader of the message: index 0 with the name "M2" gives "constituent 1
// (M2)". It runs before the entry is known to be an object, so it tests that itself.
std::string describe(const json& record, size_t i) {
  std::string d = "constituent " + std::to_string(i + 1);
  if (record.is_object() && record.contains("name") && record["name"].is_string())
    d += " (" + record["name"].get<std::string>() + ")";
  return d;
}

// Treats a null value as a missing key, which gives the readers below the same rule. The pointer
// refers into object and is good only while that object lives unchanged.
const json* member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

static double numberIn(const json& value, const char* key, const std::string& source,
                       const std::string& where) {
  if (!value.is_number()) fail(source, where, std::string("\"") + key + "\" is not a number");
  const double v = value.get<double>();
  if (!std::isfinite(v)) fail(source, where, std::string("\"") + key + "\" is not a finite number");
  return v;
}

// A key holding null is reported as missing, because member returns nullptr for it.
double requiredNumber(const json& object, const char* key, const std::string& source,
                      const std::string& where) {
  const json* v = member(object, key);
  if (!v) fail(source, where, std::string("no \"") + key + "\"");
  return numberIn(*v, key, source, where);
}

// Only a missing or null key gives no value. One of the wrong type still fails, so "speed": "28.9"
// is an error and not an absent speed.
std::optional<double> optionalNumber(const json& object, const char* key, const std::string& source,
                                     const std::string& where) {
  const json* v = member(object, key);
  if (!v) return std::nullopt;
  return numberIn(*v, key, source, where);
}

// Missing, null and "" all come back as an empty string, so callers cannot tell them apart and
// treat them alike.
std::string optionalString(const json& object, const char* key, const std::string& source,
                           const std::string& where) {
  const json* v = member(object, key);
  if (!v) return {};
  if (!v->is_string()) fail(source, where, std::string("\"") + key + "\" is not a string");
  return v->get<std::string>();
}

std::string requiredString(const json& object, const char* key, const std::string& source,
                           const std::string& where) {
  const json* v = member(object, key);
  if (!v) fail(source, where, std::string("no \"") + key + "\"");
  if (!v->is_string() || v->get<std::string>().empty())
    fail(source, where, std::string("\"") + key + "\" is not a name");
  return v->get<std::string>();
}

// The key must be present: operator[] on a const json does not add a missing key, and its
// behaviour is then undefined. The reference returned points into object.
const json& listIn(const json& object, const char* key, const std::string& source) {
  const json& list = object[key];
  if (!list.is_array()) fail(source, "", std::string("\"") + key + "\" is not a list");
  return list;
}

// Position::both demands both coordinates, Position::optional neither, and any other value the
// latitude alone. A coordinate that is absent clears the one in station.
void readPosition(const json& object, Station& station, const std::string& source,
                  Position required) {
  const auto lat = required != Position::optional
                       ? std::optional(requiredNumber(object, "latitude", source, ""))
                       : optionalNumber(object, "latitude", source, "");
  const auto lon = required == Position::both
                       ? std::optional(requiredNumber(object, "longitude", source, ""))
                       : optionalNumber(object, "longitude", source, "");
  if (lat) checkRange(*lat, -90, 90, "latitude", source, "");
  // A full turn is allowed either way, so 290 and -70 are both accepted for the same meridian. The
  // value is stored as given, not brought to one range.
  if (lon) checkRange(*lon, -360, 360, "longitude", source, "");
  station.latitude = lat;
  station.longitude = lon;
}

// Heights are stored as the record gives them, with no conversion of units. Without a "datums"
// member only the chart datum is set.
void readDatums(const json& object, Station& station, const std::string& source) {
  station.chartDatum = trimmed(optionalString(object, "chart_datum", source, ""));
  const json* datums = member(object, "datums");
  if (!datums) return;
  if (!datums->is_object()) fail(source, "datums", "not an object of name: height");
  for (const auto& [name, value] : datums->items()) {
    if (value.is_null()) continue;  // a datum the record leaves without a value
    station.datums[name] = numberIn(value, name.c_str(), source, "datums");
  }
}

// The lenient counterpart of optionalNumber: a value of the wrong type counts as absent and raises
// no error.
static std::optional<double> numberAt(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const json* v = member(object, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

static std::string stringAt(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const json* v = member(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Refuses what the prediction cannot stand for, saying what the record is.
static void refuseUnpredictable(const Station& station, const std::string& source) {
  // A subordinate current's offsets are speed ratios and times, checked where they are
  // applied (currentOffsetsOf).
  if (station.kind == StationKind::current) return;
  if (station.offsets && !heightOffsetsAreRatios(*station.offsets))
    fail(source, "offsets",
         "height offsets of type \"" + station.offsets->heightType +
             "\": neither ratios (\"ratio\") nor differences (\"fixed\", \"difference\")");
}

// What the record is ("kind": tide or current), whether it is a subordinate station
// ("type", "offsets") and its offsets as far as it gives them.
static void readKindAndTypeFields(const json& record, Station& station, const std::string& source) {
  // A record without a kind leaves station.kind as it was. The comparison is exact, so "Current"
  // is refused.
  const std::string kind = optionalString(record, "kind", source, "");
  if (kind == "current") {
    station.kind = StationKind::current;
    const std::string units = stringAt(record, "units");
    if (!units.empty() && !speedUnitNamed(units))
      fail(source, "units",
           "\"" + units + "\" is no unit of a current's speed (kn, m/s, cm/s, or kn^2)");
    // Named as the suite names it; knots where the record names none.
    station.currentUnits = speedUnitName(speedUnitNamed(units).value_or(SpeedUnit::knots));
    // Its presence marks the station as a current: readCurrentFields does nothing without it, and
    // resolveStationConstituents refuses a minor axis.
    station.current = StationCurrent{};
    // Taken from the record's own units text, since currentUnits holds only the name of the unit
    // found.
    station.current->squared = isKnotsSquared(units);
  } else if (!kind.empty() && kind != "tide") {
    fail(source, "kind", "\"" + kind + "\" is neither tide nor current");
  }
  const std::string type = optionalString(record, "type", source, "");
  if (!type.empty() && type != "reference" && type != "subordinate")
    fail(source, "type", "\"" + type + "\" is neither reference nor subordinate");
  // A subordinate current's offsets, in the open database's "current" object.
  const json* current = member(record, "current");
  // Stays null for a tide station even if its record has a "current" object, so such offsets are
  // ignored there.
  const json* currentOffsets =
      station.kind == StationKind::current && current && current->is_object()
          ? member(*current, "offsets")
          : nullptr;
  // Flood takes the place of high water and ebb that of low water, so one StationOffsets serves
  // both kinds. The heights are speed ratios, hence the fixed type "ratio". Returning here means
  // that these offsets win over a top-level "offsets".
  if (currentOffsets && currentOffsets->is_object()) {
    StationOffsets o;
    o.reference = stringAt(*currentOffsets, "reference");
    o.floodBeginsTime = numberAt(*currentOffsets, "slack_before_flood");
    o.ebbBeginsTime = numberAt(*currentOffsets, "slack_before_ebb");
    o.highTime = numberAt(*currentOffsets, "flood_time");
    o.lowTime = numberAt(*currentOffsets, "ebb_time");
    o.highHeight = numberAt(*currentOffsets, "flood_speed_ratio");
    o.lowHeight = numberAt(*currentOffsets, "ebb_speed_ratio");
    o.heightType = "ratio";
    station.offsets = o;
    return;
  }
  const json* offsets = member(record, "offsets");
  // No offsets, or an empty {}, leaves station.offsets unset, which marks a station with constants
  // of its own. Offsets with something in them make it subordinate even if the type says
  // "reference", and the type "subordinate" alone gives offsets with nothing filled in.
  if (type != "subordinate" && (!offsets || (offsets->is_object() && offsets->empty()))) return;
  StationOffsets o;
  if (offsets) {
    o.reference = stringAt(*offsets, "reference");
    // The reference may be a string or an object. For an object the id is preferred: {"id": "",
    // "name": "Harbour"} gives "Harbour".
    if (o.reference.empty()) {
      const json* ref = offsets->is_object() ? member(*offsets, "reference") : nullptr;
      if (ref && ref->is_object())
        o.reference = !stringAt(*ref, "id").empty() ? stringAt(*ref, "id") : stringAt(*ref, "name");
    }
    if (const json* time = offsets->is_object() ? member(*offsets, "time") : nullptr) {
      o.highTime = numberAt(*time, "high");
      o.lowTime = numberAt(*time, "low");
    }
    if (const json* height = offsets->is_object() ? member(*offsets, "height") : nullptr) {
      o.highHeight = numberAt(*height, "high");
      o.lowHeight = numberAt(*height, "low");
      o.heightType = stringAt(*height, "type");
    }
  }
  station.offsets = o;
}

// The record's kind and type, refused (before its units and constituents are read) where
// the prediction cannot stand for it.
void readKindAndType(const json& record, Station& station, const std::string& source) {
  // The fields come first because the refusal looks at the kind and offsets they set.
  readKindAndTypeFields(record, station, source);
  refuseUnpredictable(station, source);
}

// The order matters at the end: readCurrentFields needs station.current from readKindAndType, and
// falls back on station.id for the depth.
void readIdentity(const json& record, Station& station, const std::string& source,
                  bool nameRequired, Position position) {
  station.name = nameRequired ? requiredString(record, "name", source, "")
                              : optionalString(record, "name", source, "");
  station.id = optionalString(record, "id", source, "");
  readKindAndType(record, station, source);
  readPosition(record, station, source, position);
  station.timezone = optionalString(record, "timezone", source, "");
  readCurrentFields(record, station, source);
}

void readCurrentFields(const json& whole, Station& station, const std::string& source) {
  if (!station.current) return;
  StationCurrent& c = *station.current;
  // The open database holds them in a "current" object; the suite's file beside the rest.
  const json* nested = member(whole, "current");
  if (nested && !nested->is_object()) fail(source, "current", "not an object");
  const json& record = nested ? *nested : whole;
  auto direction = [&](const char* key) {
    const auto d = optionalNumber(record, key, source, "");
    if (d) checkRange(*d, -360, 360, key, source, "");
    // The value lies within -360 to 360, so adding 720 keeps the argument of fmod positive and the
    // result from 0 up to but not including 360. For -90 that is 630, then 270; for 360 it is
    // 1080, then 0.
    return d ? std::optional(std::fmod(*d + 720.0, 360.0)) : std::nullopt;
  };
  c.floodDirection = direction("flood_direction");
  c.ebbDirection = direction("ebb_direction");
  if (!c.floodDirection)
    fail(source, "flood_direction",
         "a current station gives the direction of its flood (degrees true, towards)");
  c.meanFlow = optionalNumber(record, "mean_flow", source, "").value_or(0);
  c.meanFlowAcross = optionalNumber(record, "mean_flow_across", source, "").value_or(0);
  if (const json* squared = member(record, "squared")) {
    if (!squared->is_boolean()) fail(source, "squared", "not true or false");
    // Either source can set it, so "squared": false does not undo units of knots squared.
    c.squared = c.squared || squared->get<bool>();
  }
  // Read from the whole record, not from the nested object. Without a depth, the part of the id
  // after its last '@' is used: "abc@12" gives "12".
  c.depth = optionalString(whole, "depth", source, "");
  if (c.depth.empty())
    if (const auto at = station.id.rfind('@'); at != std::string::npos)
      c.depth = station.id.substr(at + 1);
}

// Keeps the order of the list and stops at the first bad entry. Amplitudes and phases are passed
// on as written; localPhase only marks them, and resolveStationConstituents checks their ranges
// and converts them.
std::vector<RawConstituent> suiteJsonConstituents(const json& list, bool local,
                                                  const std::string& source) {
  std::vector<RawConstituent> raw;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& r = list[i];
    const std::string where = describe(r, i);
    if (!r.is_object()) fail(source, where, "not an object");
    RawConstituent c;
    c.where = where;
    c.name = requiredString(r, "name", source, where);
    c.amplitude = requiredNumber(r, "amplitude", source, where);
    c.phase = requiredNumber(r, "phase", source, where);
    c.speed = optionalNumber(r, "speed", source, where);
    c.minorAmplitude = optionalNumber(r, "minor_amplitude", source, where);
    c.minorPhase = optionalNumber(r, "minor_phase", source, where);
    // Both or neither: resolveStationConstituents reads minorPhase without a test wherever
    // minorAmplitude is set.
    if (c.minorAmplitude.has_value() != c.minorPhase.has_value())
      fail(source, where, "a minor axis's constant is \"minor_amplitude\" with \"minor_phase\"");
    c.localPhase = local;
    raw.push_back(std::move(c));
  }
  return raw;
}

}  // namespace tide::stations
