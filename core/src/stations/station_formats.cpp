// The station formats, listed once, and the reading of a station's text through them: its
// format found from its content, its constituents resolved against the model.
#include <cmath>
#include <map>
#include <sstream>

#include "helixor/core/constituents/library_constituents.h"
#include "plain_json.h"
#include "station_reading.h"

namespace tide {

namespace {

using namespace stations;

// The formats in the order a text is tried against them: a service's and a database's
// JSON (recognised by their lists' names), the suite's JSON, and the suite's CSV for text
// that is not JSON. A new format is a source file of its own and a line here.
const StationFormatReader* const kFormats[] = {&kServiceJsonFormat, &kDatabaseJsonFormat,
                                               &kSuiteJsonFormat, &kSuiteCsvFormat};

// A file's speed and the model's differ by more than this: not the same constituent.
constexpr double kSpeedTolerance = 1e-4;

void checkConstituentNumbers(const RawConstituent& c, const std::string& source) {
  if (c.amplitude < 0) fail(source, c.where, "amplitude is negative");
  // A phase lag in degrees lies within one turn either way; a larger value is not one.
  if (c.phase < -360 || c.phase > 360)
    fail(source, c.where, "phase " + std::to_string(c.phase) + " is not a phase lag in degrees");
  if (c.speed && *c.speed < 0) fail(source, c.where, "speed is negative");
}

json parsedJson(std::string_view text, const std::string& source) {
  if (std::optional<json> plain = plainJson(text)) return std::move(*plain);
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

}  // namespace

void resolveStationConstituents(Station& station, const std::vector<RecordConstituent>& raw,
                                const ConstituentModel& model, const std::string& source,
                                const StationReadOptions& options) {
  // A subordinate station is predicted from its reference's constants; where its record
  // repeats them (an open tide database's does), they are not its own and are not read.
  if (station.offsets) return;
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
    StationConstant s;
    s.name = c.name;
    s.canonical = id.name;
    s.index = *index;
    s.amplitude = c.amplitude;
    s.speed = c.speed;
    s.phase = c.localPhase
                  ? greenwichPhaseLag(c.phase, c.speed.value_or(id.speed), station.timeMeridian)
                  : greenwichPhaseLag(c.phase, 0, 0);
    if (c.minorAmplitude) {
      if (!station.current) fail(source, c.where, "a minor axis's constant in a tide station");
      if (*c.minorAmplitude < 0) fail(source, c.where, "minor_amplitude is negative");
      if (*c.minorPhase < -360 || *c.minorPhase > 360)
        fail(source, c.where, "minor_phase is not a phase lag in degrees");
      StationConstant m = s;
      m.amplitude = *c.minorAmplitude;
      m.phase = c.localPhase ? greenwichPhaseLag(*c.minorPhase, c.speed.value_or(id.speed),
                                                 station.timeMeridian)
                             : greenwichPhaseLag(*c.minorPhase, 0, 0);
      station.current->minor.push_back(std::move(m));
    }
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

Station readStationText(std::string_view text, const std::string& source,
                        const tide::ConstituentModel& model, const StationReadOptions& options) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) fail(source, "", "empty: no station in it");
  Station station;
  std::vector<RawConstituent> raw;
  std::optional<json> doc;
  if (text[first] == '{' || text[first] == '[') {
    doc = parsedJson(text, source);
    if (!doc->is_object()) fail(source, "", "not a JSON object of a station");
  }
  const StationDocument document{text, doc ? &*doc : nullptr};
  const StationFormatReader* format = nullptr;
  for (const StationFormatReader* f : kFormats)
    if (f->recognises(document)) {
      format = f;
      break;
    }
  if (!format)
    fail(source, "",
         "no list of constituents (\"constituents\", \"HarmonicConstituents\" or "
         "\"harmonic_constituents\")");
  format->read(document, station, raw, source, options);
  resolveStationConstituents(station, raw, model, source, options);
  return station;
}

}  // namespace tide
