#include "batch/station.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/nodal/nodal.h"
#include "lib/terminal_text.h"
#include "platform/input_file.h"

namespace batch {

namespace {

using nlohmann::json;

// A file's speed and the model's differ by more than this: not the same constituent.
constexpr double kSpeedTolerance = 1e-4;

// One constituent as a file gives it, before its name is looked up.
struct RawConstituent {
  std::string name;
  double amplitude = 0;
  double phase = 0;
  std::optional<double> speed;
  bool localPhase = false;  // referred to the time meridian, not Greenwich
  std::string where;        // "line 12" or "constituent 4 (M2)", for messages
};

[[noreturn]] void fail(const std::string& source, const std::string& where,
                       const std::string& what) {
  throw StationFileError(source + ": " + (where.empty() ? "" : where + ": ") + what);
}

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return std::string(s.substr(first, last - first + 1));
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

HeightUnit unitOf(const std::string& text, const std::string& source, const std::string& where) {
  const std::string u = lower(trimmed(text));
  if (u == "m" || u == "metre" || u == "metres" || u == "meter" || u == "meters" || u == "metric")
    return HeightUnit::metres;
  if (u == "ft" || u == "foot" || u == "feet" || u == "english") return HeightUnit::feet;
  fail(source, where, "units \"" + text + "\" are neither metres (m) nor feet (ft)");
}

std::string nodalOf(const std::string& text, const std::string& source, const std::string& where) {
  if (const std::optional<tide::Nodal> n = tide::nodalNamed(trimmed(text)))
    return tide::nodalName(*n);
  fail(source, where,
       "nodal convention \"" + text + "\" is none of formulas, satellites, omit, fixed");
}

// Whether the phases are local: "greenwich" (the default) or "local".
bool localReference(const std::string& text, const std::string& source, const std::string& where) {
  const std::string r = lower(trimmed(text));
  if (r == "greenwich") return false;
  if (r == "local") return true;
  fail(source, where, "phase_reference \"" + text + "\" is neither greenwich nor local");
}

void checkRange(double value, double low, double high, const char* field, const std::string& source,
                const std::string& where) {
  if (value < low || value > high) {
    std::ostringstream s;
    s << field << " " << value << " is outside " << low << " to " << high;
    fail(source, where, s.str());
  }
}

void checkConstituentNumbers(const RawConstituent& c, const std::string& source) {
  if (c.amplitude < 0) fail(source, c.where, "amplitude is negative");
  // A phase lag in degrees lies within one turn either way; a larger value is not one.
  if (c.phase < -360 || c.phase > 360)
    fail(source, c.where, "phase " + std::to_string(c.phase) + " is not a phase lag in degrees");
  if (c.speed && *c.speed < 0) fail(source, c.where, "speed is negative");
}

// ---- JSON ------------------------------------------------------------------------------

std::string describe(const json& record, size_t i) {
  std::string d = "constituent " + std::to_string(i + 1);
  if (record.is_object() && record.contains("name") && record["name"].is_string())
    d += " (" + record["name"].get<std::string>() + ")";
  return d;
}

const json* member(const json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

double numberIn(const json& value, const char* key, const std::string& source,
                const std::string& where) {
  if (!value.is_number()) fail(source, where, std::string("\"") + key + "\" is not a number");
  const double v = value.get<double>();
  if (!std::isfinite(v)) fail(source, where, std::string("\"") + key + "\" is not a finite number");
  return v;
}

double requiredNumber(const json& object, const char* key, const std::string& source,
                      const std::string& where) {
  const json* v = member(object, key);
  if (!v) fail(source, where, std::string("no \"") + key + "\"");
  return numberIn(*v, key, source, where);
}

std::optional<double> optionalNumber(const json& object, const char* key, const std::string& source,
                                     const std::string& where) {
  const json* v = member(object, key);
  if (!v) return std::nullopt;
  return numberIn(*v, key, source, where);
}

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

const json& listIn(const json& object, const char* key, const std::string& source) {
  const json& list = object[key];
  if (!list.is_array()) fail(source, "", std::string("\"") + key + "\" is not a list");
  return list;
}

// Which parts of the position a format requires.
enum class Position { optional, latitude, both };

void readPosition(const json& object, Station& station, const std::string& source,
                  Position required) {
  const auto lat = required != Position::optional
                       ? std::optional(requiredNumber(object, "latitude", source, ""))
                       : optionalNumber(object, "latitude", source, "");
  const auto lon = required == Position::both
                       ? std::optional(requiredNumber(object, "longitude", source, ""))
                       : optionalNumber(object, "longitude", source, "");
  if (lat) checkRange(*lat, -90, 90, "latitude", source, "");
  if (lon) checkRange(*lon, -360, 360, "longitude", source, "");
  station.latitude = lat;
  station.longitude = lon;
}

void readDatums(const json& object, Station& station, const std::string& source) {
  const json* datums = member(object, "datums");
  if (!datums) return;
  if (!datums->is_object()) fail(source, "datums", "not an object of name: height");
  for (const auto& [name, value] : datums->items()) {
    if (value.is_null()) continue;  // a datum the record leaves without a value
    station.datums[name] = numberIn(value, name.c_str(), source, "datums");
  }
}

std::optional<double> numberAt(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const json* v = member(object, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::string stringAt(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const json* v = member(object, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::string minutesText(double minutes) {
  std::ostringstream s;
  s << (minutes > 0 ? "+" : "") << minutes << " min";
  return s.str();
}

// Refuses what the prediction cannot stand for, saying what the record is.
void refuseUnpredictable(const Station& station, const std::string& source) {
  if (station.kind == StationKind::current)
    fail(source, "kind",
         "a current station (its constants are of a tidal current's speed" +
             (station.currentUnits.empty() ? std::string() : ", in " + station.currentUnits) +
             ", along its flood and ebb directions): the suite predicts tide heights only and "
             "does not predict currents yet");
  if (!station.offsets) return;
  const StationOffsets& o = station.offsets.value();
  std::string what;
  if (!o.reference.empty()) what += "reference " + o.reference;
  auto add = [&](const std::string& part) { what += (what.empty() ? "" : "; ") + part; };
  if (o.highTime || o.lowTime)
    add("times " + (o.highTime ? minutesText(*o.highTime) : std::string("?")) + " at high water, " +
        (o.lowTime ? minutesText(*o.lowTime) : std::string("?")) + " at low water");
  if (o.highHeight || o.lowHeight) {
    std::ostringstream h;
    const bool ratio = o.heightType.empty() || o.heightType == "ratio";
    auto one = [&](const std::optional<double>& v) {
      if (!v) return std::string("?");
      std::ostringstream t;
      t << (ratio ? "x" : (*v > 0 ? "+" : "")) << *v;
      return t.str();
    };
    h << "heights " << one(o.highHeight) << " at high water, " << one(o.lowHeight)
      << " at low water";
    if (!ratio) h << " (" << o.heightType << ")";
    add(h.str());
  }
  fail(source, "offsets",
       "a subordinate station" + (what.empty() ? std::string() : " (" + what + ")") +
           ": the suite does not apply a subordinate station's offsets yet, and its "
           "constituents alone would give its reference station's tides; predict the "
           "reference station instead");
}

// What the record is ("kind": tide or current), whether it is a subordinate station
// ("type", "offsets") and its offsets as far as it gives them.
void readKindAndTypeFields(const json& record, Station& station, const std::string& source) {
  const std::string kind = optionalString(record, "kind", source, "");
  if (kind == "current") {
    station.kind = StationKind::current;
    station.currentUnits = stringAt(record, "units");
  } else if (!kind.empty() && kind != "tide") {
    fail(source, "kind", "\"" + kind + "\" is neither tide nor current");
  }
  const std::string type = optionalString(record, "type", source, "");
  if (!type.empty() && type != "reference" && type != "subordinate")
    fail(source, "type", "\"" + type + "\" is neither reference nor subordinate");
  const json* offsets = member(record, "offsets");
  if (type != "subordinate" && (!offsets || (offsets->is_object() && offsets->empty()))) return;
  StationOffsets o;
  if (offsets) {
    o.reference = stringAt(*offsets, "reference");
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
  readKindAndTypeFields(record, station, source);
  refuseUnpredictable(station, source);
}

json parsedJson(std::string_view text, const std::string& source) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    // The byte offset of the fault as a line and column.
    const size_t at = std::min(static_cast<size_t>(e.byte > 0 ? e.byte - 1 : 0), text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    fail(source, "line " + std::to_string(line) + ", column " + std::to_string(column),
         "not valid JSON");
  } catch (const json::out_of_range& e) {
    // A number too large for a double ("1e999"): the parser names the number.
    const std::string what = e.what();
    const auto quote = what.find('\'');
    fail(source, "",
         "a number out of range" +
             (quote == std::string::npos ? std::string() : " (" + what.substr(quote) + ")"));
  }
}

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
    c.localPhase = local;
    raw.push_back(std::move(c));
  }
  return raw;
}

void readSuiteJson(const json& doc, Station& station, std::vector<RawConstituent>& raw,
                   const std::string& source) {
  station.format = StationFormat::suiteJson;
  station.name = requiredString(doc, "name", source, "");
  station.id = optionalString(doc, "id", source, "");
  readKindAndType(doc, station, source);
  // The latitude the nodal factors need; the longitude is the user's to give.
  readPosition(doc, station, source, Position::latitude);
  station.timezone = optionalString(doc, "timezone", source, "");
  if (const auto units = optionalString(doc, "units", source, ""); !units.empty())
    station.unit = unitOf(units, source, "units");
  if (const auto nodal = optionalString(doc, "nodal", source, ""); !nodal.empty())
    station.nodal = nodalOf(nodal, source, "nodal");
  station.z0 = optionalNumber(doc, "z0", source, "").value_or(0);
  readDatums(doc, station, source);
  const std::string reference = optionalString(doc, "phase_reference", source, "");
  const bool local = !reference.empty() && localReference(reference, source, "phase_reference");
  const auto meridian = optionalNumber(doc, "time_meridian", source, "");
  if (local && !meridian)
    fail(source, "", "phase_reference is local but no \"time_meridian\" is given");
  if (!local && meridian && *meridian != 0)
    fail(source, "", "\"time_meridian\" is given but the phases are Greenwich's");
  if (meridian) checkRange(*meridian, -180, 180, "time_meridian", source, "");
  station.timeMeridian = meridian.value_or(0);
  raw = suiteJsonConstituents(listIn(doc, "constituents", source), local, source);
}

void readServiceJson(const json& doc, Station& station, std::vector<RawConstituent>& raw,
                     const std::string& source, const StationReadOptions& options) {
  station.format = StationFormat::serviceJson;
  const json* units = member(doc, "units");
  if (!units || !units->is_string())
    fail(source, "", "no \"units\" (meters or feet) for the amplitudes");
  station.unit = unitOf(units->get<std::string>(), source, "units");
  station.name = optionalString(doc, "name", source, "");
  station.id = optionalString(doc, "id", source, "");
  readPosition(doc, station, source, Position::optional);
  const json& list = listIn(doc, "HarmonicConstituents", source);
  for (size_t i = 0; i < list.size(); ++i) {
    const json& r = list[i];
    RawConstituent c;
    c.where = describe(r, i);
    if (!r.is_object()) fail(source, c.where, "not an object");
    c.name = requiredString(r, "name", source, c.where);
    c.amplitude = requiredNumber(r, "amplitude", source, c.where);
    c.speed = optionalNumber(r, "speed", source, c.where);
    if (const auto greenwich = optionalNumber(r, "phase_GMT", source, c.where)) {
      c.phase = *greenwich;
    } else if (const auto local = optionalNumber(r, "phase_local", source, c.where)) {
      if (!options.serviceTimeMeridian)
        fail(source, c.where, "only \"phase_local\" is given and no time meridian for it");
      c.phase = *local;
      c.localPhase = true;
      station.timeMeridian = *options.serviceTimeMeridian;
    } else {
      fail(source, c.where, "no \"phase_GMT\"");
    }
    raw.push_back(std::move(c));
  }
}

void readDatabaseJson(const json& record, Station& station, std::vector<RawConstituent>& raw,
                      const std::string& source) {
  station.format = StationFormat::databaseJson;
  station.name = optionalString(record, "name", source, "");
  station.id = optionalString(record, "id", source, "");
  readKindAndType(record, station, source);
  readPosition(record, station, source, Position::both);
  station.timezone = optionalString(record, "timezone", source, "");
  readDatums(record, station, source);
  // The record's heights are about its own zero, MSL among its datums: that is Z0.
  if (const auto msl = station.datums.find("MSL"); msl != station.datums.end())
    station.z0 = msl->second;
  raw = suiteJsonConstituents(listIn(record, "harmonic_constituents", source), false, source);
}

// ---- CSV -------------------------------------------------------------------------------

bool csvNumber(const std::string& field, double& value) {
  const char* first = field.data();
  const char* last = first + field.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last && std::isfinite(value);
}

double csvField(const std::string& text, const char* field, const std::string& source,
                const std::string& where) {
  const std::string t = trimmed(text);
  if (t.empty()) fail(source, where, std::string("no ") + field);
  double v = 0;
  if (!csvNumber(t, v))
    fail(source, where, std::string(field) + " \"" + t + "\" is not a finite number");
  return v;
}

std::vector<std::string> splitCommas(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  while (true) {
    const auto comma = line.find(',', start);
    fields.push_back(trimmed(std::string_view(line).substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

void readSuiteCsv(std::string_view text, Station& station, std::vector<RawConstituent>& raw,
                  const std::string& source) {
  station.format = StationFormat::suiteCsv;
  std::istringstream in{std::string(text)};
  bool haveName = false, local = false, columnsSeen = false, withSpeed = false;
  std::optional<double> meridian;
  std::optional<double> latitude, longitude;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(number);
    const std::string t = trimmed(line);
    if (t.empty() || t.rfind("##", 0) == 0) continue;
    if (t[0] == '#') {
      if (columnsSeen) fail(source, where, "a header line after the column names");
      const std::string body = trimmed(std::string_view(t).substr(1));
      const auto colon = body.find(':');
      if (colon == std::string::npos)
        fail(source, where, "a header line is \"# key: value\" (a free comment begins with ##)");
      const std::string key = trimmed(std::string_view(body).substr(0, colon));
      const std::string value = trimmed(std::string_view(body).substr(colon + 1));
      if (key == "name") {
        station.name = value;
        haveName = !value.empty();
      } else if (key == "id") {
        station.id = value;
      } else if (key == "latitude") {
        latitude = csvField(value, "latitude", source, where);
        checkRange(*latitude, -90, 90, "latitude", source, where);
      } else if (key == "longitude") {
        longitude = csvField(value, "longitude", source, where);
        checkRange(*longitude, -360, 360, "longitude", source, where);
      } else if (key == "timezone") {
        station.timezone = value;
      } else if (key == "units") {
        station.unit = unitOf(value, source, where);
      } else if (key == "nodal") {
        station.nodal = nodalOf(value, source, where);
      } else if (key == "z0") {
        station.z0 = csvField(value, "z0", source, where);
      } else if (key == "phase_reference") {
        local = localReference(value, source, where);
      } else if (key == "time_meridian") {
        meridian = csvField(value, "time_meridian", source, where);
        checkRange(*meridian, -180, 180, "time_meridian", source, where);
      } else if (key.rfind("datum ", 0) == 0 && !trimmed(key.substr(6)).empty()) {
        station.datums[trimmed(key.substr(6))] = csvField(value, "datum", source, where);
      } else if (key == "kind" || key == "type") {
        readKindAndType(json{{key, value}}, station, source + ": " + where);
      } else {
        fail(source, where,
             "unknown header key \"" + key +
                 "\" (name, id, latitude, longitude, timezone, units, nodal, z0, "
                 "phase_reference, time_meridian, datum NAME, kind, type)");
      }
      continue;
    }
    const auto fields = splitCommas(line);
    if (!columnsSeen) {
      std::vector<std::string> names;
      for (const auto& f : fields) names.push_back(lower(f));
      const std::vector<std::string> plain{"name", "amplitude", "phase"};
      const std::vector<std::string> speed{"name", "amplitude", "phase", "speed"};
      if (names != plain && names != speed)
        fail(source, where, "the column names are not name,amplitude,phase[,speed]");
      columnsSeen = true;
      withSpeed = names == speed;
      continue;
    }
    const size_t wanted = withSpeed ? 4 : 3;
    if (fields.size() != wanted)
      fail(source, where,
           std::to_string(fields.size()) + " fields where the columns are " +
               std::to_string(wanted));
    RawConstituent c;
    c.where = where;
    c.name = fields[0];
    if (c.name.empty()) fail(source, where, "no name");
    c.where += " (" + c.name + ")";
    c.amplitude = csvField(fields[1], "amplitude", source, c.where);
    c.phase = csvField(fields[2], "phase", source, c.where);
    if (withSpeed && !fields[3].empty()) c.speed = csvField(fields[3], "speed", source, c.where);
    raw.push_back(std::move(c));
  }
  if (!columnsSeen) fail(source, "", "no column names name,amplitude,phase and no constituents");
  if (!haveName) fail(source, "", "no \"# name:\" header line");
  if (!latitude) fail(source, "", "no \"# latitude:\" header line");
  if (local && !meridian)
    fail(source, "", "phase_reference is local but no \"# time_meridian:\" is given");
  if (!local && meridian && *meridian != 0)
    fail(source, "", "time_meridian is given but the phases are Greenwich's");
  station.latitude = latitude;
  station.longitude = longitude;
  station.timeMeridian = meridian.value_or(0);
  for (auto& c : raw) c.localPhase = local;
}

// ---- Names and phases ------------------------------------------------------------------

void resolve(Station& station, const std::vector<RawConstituent>& raw,
             const tide::ConstituentModel& model, const std::string& source,
             const StationReadOptions& options) {
  if (raw.empty()) fail(source, "", "no constituents");
  std::map<size_t, std::string> seen;  // model index -> where it was
  for (const RawConstituent& c : raw) {
    checkConstituentNumbers(c, source);
    const auto index = tide::findConstituent(model, c.name);
    if (!index) {
      station.skipped.push_back({c.name, c.amplitude, "not a constituent of the suite's model"});
      continue;
    }
    const tide::ConstituentIdentity id = model.identity(*index);
    if (c.speed && std::abs(*c.speed - id.speed) > kSpeedTolerance) {
      std::ostringstream reason;
      reason.precision(10);
      reason << "speed " << *c.speed << " degrees per hour in the file, " << id.speed
             << " for the suite's " << id.name;
      station.skipped.push_back({c.name, c.amplitude, reason.str()});
      continue;
    }
    if (const auto it = seen.find(*index); it != seen.end())
      fail(source, c.where, "the same constituent (" + id.name + ") as " + it->second);
    seen.emplace(*index, c.where);
    StationConstituent s;
    s.name = c.name;
    s.canonical = id.name;
    s.index = *index;
    s.amplitude = c.amplitude;
    s.speed = c.speed;
    s.phase = c.localPhase
                  ? greenwichPhaseLag(c.phase, c.speed.value_or(id.speed), station.timeMeridian)
                  : greenwichPhaseLag(c.phase, 0, 0);
    station.constituents.push_back(std::move(s));
  }
  if (options.strict && !station.skipped.empty()) {
    std::string names;
    for (const auto& s : station.skipped) names += (names.empty() ? "" : ", ") + s.name;
    fail(source, "", "constituents the prediction would skip (strict): " + names);
  }
  if (station.constituents.empty())
    fail(source, "", "none of its " + std::to_string(raw.size()) + " constituents is known");
}

}  // namespace

const char* stationFormatName(StationFormat format) {
  switch (format) {
    case StationFormat::suiteJson:
      return "suite JSON";
    case StationFormat::suiteCsv:
      return "suite CSV";
    case StationFormat::serviceJson:
      return "service JSON";
    case StationFormat::databaseJson:
      return "database JSON";
  }
  return "";
}

const char* heightUnitName(HeightUnit unit) {
  return unit == HeightUnit::feet ? "ft" : "m";
}

double greenwichPhaseLag(double localPhase, double speed, double meridianEast) {
  const double g = std::fmod(localPhase - speed * meridianEast / 15.0, 360.0);
  const double turned = g < 0 ? g + 360.0 : g;
  return turned >= 360.0 ? 0.0 : turned;
}

Station readStationText(std::string_view text, const std::string& source,
                        const tide::ConstituentModel& model, const StationReadOptions& options) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) fail(source, "", "empty: no station in it");
  Station station;
  std::vector<RawConstituent> raw;
  if (text[first] == '{' || text[first] == '[') {
    const json doc = parsedJson(text, source);
    if (!doc.is_object()) fail(source, "", "not a JSON object of a station");
    if (doc.contains("HarmonicConstituents")) {
      readServiceJson(doc, station, raw, source, options);
    } else if (doc.contains("harmonic_constituents")) {
      readDatabaseJson(doc, station, raw, source);
    } else if (doc.contains("station") && doc["station"].is_object() &&
               doc["station"].contains("harmonic_constituents")) {
      // A record exported with what was made of it beside it ({"station": RECORD, ...}).
      readDatabaseJson(doc["station"], station, raw, source);
    } else if (doc.contains("constituents")) {
      readSuiteJson(doc, station, raw, source);
    } else {
      fail(source, "",
           "no list of constituents (\"constituents\", \"HarmonicConstituents\" or "
           "\"harmonic_constituents\")");
    }
  } else {
    readSuiteCsv(text, station, raw, source);
  }
  resolve(station, raw, model, source, options);
  return station;
}

Station readStationFile(const std::string& path, const tide::ConstituentModel& model,
                        const StationReadOptions& options) {
  std::string text;
  const pc::InputRead read = pc::readInputFile(path, kMaxStationFileBytes, text);
  // A path holding a NUL is named with it escaped: a message is a C string.
  if (!read)
    throw StationFileError(lib::escapedForTerminal(path) + ": " +
                           pc::inputFaultText(read, kMaxStationFileBytes));
  return readStationText(text, path, model, options);
}

Station readStationStandardInput(const tide::ConstituentModel& model,
                                 const StationReadOptions& options) {
  std::string text;
  const pc::InputRead read = pc::readStandardInput(kMaxStationFileBytes, text);
  if (!read)
    throw StationFileError("standard input: " + pc::inputFaultText(read, kMaxStationFileBytes));
  return readStationText(text, "standard input", model, options);
}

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

Station inMetres(Station station) {
  if (station.unit == HeightUnit::metres) return station;
  for (auto& c : station.constituents) c.amplitude *= kMetresPerFoot;
  for (auto& s : station.skipped) s.amplitude *= kMetresPerFoot;
  for (auto& [name, height] : station.datums) height *= kMetresPerFoot;
  station.z0 *= kMetresPerFoot;
  station.unit = HeightUnit::metres;
  return station;
}

}  // namespace batch
