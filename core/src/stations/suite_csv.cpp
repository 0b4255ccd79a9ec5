// The suite's own station file as CSV: "# key: value" header lines, the column names
// name,amplitude,phase[,speed] and a constituent a line.
#include <charconv>
#include <cmath>
#include <sstream>

#include "station_reading.h"

namespace tide::stations {

namespace {

// from_chars takes no leading plus, so it is skipped here. It ignores the locale, so the decimal
// sign is always a point.
bool csvNumber(const std::string& field, double& value) {
  const char* first = field.data();
  const char* last = first + field.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  // end == last refuses a tail, as in "1.5m", and isfinite refuses the "inf" and "nan" that
  // from_chars reads.
  return error == std::errc() && end == last && first != last && std::isfinite(value);
}

// `field` is only the name used in messages: an empty text gives "no amplitude", for example.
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
    // Without a further comma the count is huge and substr stops at the end of the line. The last
    // field is added before the loop ends, so "M2,,3" gives three fields, the second empty, and
    // "M2," gives two. Quotes have no special meaning.
    fields.push_back(trimmed(std::string_view(line).substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

// Reads in three stages: header lines, the column names, then one constituent a line. Values that
// depend on one another are kept in locals and checked after the loop, since header lines may come
// in any order. A key given twice keeps its last value.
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
    // getline leaves the carriage return of files with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(number);
    const std::string t = trimmed(line);
    // Tested before the header lines, as a comment starts with # too; comments and blank lines may
    // stand anywhere, even among the constituents.
    if (t.empty() || t.rfind("##", 0) == 0) continue;
    if (t[0] == '#') {
      if (columnsSeen) fail(source, where, "a header line after the column names");
      const std::string body = trimmed(std::string_view(t).substr(1));
      // The first colon parts key and value, so a value may hold colons itself.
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
        // Wider than the -180 to 360 that a search position may have.
        checkRange(*longitude, -360, 360, "longitude", source, where);
      } else if (key == "timezone") {
        station.timezone = value;
      } else if (key == "units") {
        station.unit = unitOf(value, source, where);
      } else if (key == "nodal") {
        station.nodal = nodalOf(value, source, where);
      } else if (key == "pace") {
        station.pace = paceOf(value, source, where);
      } else if (key == "z0") {
        station.z0 = csvField(value, "z0", source, where);
      } else if (key == "phase_reference") {
        local = localReference(value, source, where);
      } else if (key == "time_meridian") {
        meridian = csvField(value, "time_meridian", source, where);
        checkRange(*meridian, -180, 180, "time_meridian", source, where);
      } else if (key.rfind("datum ", 0) == 0 && !trimmed(key.substr(6)).empty()) {
        // The name is what follows the six characters of "datum ": "datum MHW: 1.2" sets
        // datums["MHW"] to 1.2.
        station.datums[trimmed(key.substr(6))] = csvField(value, "datum", source, where);
      } else if (key == "chart_datum") {
        station.chartDatum = trimmed(value);
      } else if (key == "kind" || key == "type") {
        // The pair is wrapped as a JSON object of one member, the form readKindAndType takes, so
        // both keys go through one function.
        readKindAndType(json{{key, value}}, station, source + ": " + where);
        if (station.kind == StationKind::current)
          fail(source, where,
               "kind: a current station is read from the suite's JSON form, which holds its "
               "flood and ebb directions and mean flow");
      } else {
        fail(source, where,
             "unknown header key \"" + key +
                 "\" (name, id, latitude, longitude, timezone, units, nodal, pace, z0, "
                 "phase_reference, time_meridian, datum NAME, chart_datum, kind, type)");
      }
      continue;
    }
    // The first line that is neither blank, comment nor header has to be the column names; each
    // later one is a constituent.
    const auto fields = splitCommas(line);
    if (!columnsSeen) {
      std::vector<std::string> names;
      // Case is ignored in the column names, but their order is fixed.
      for (const auto& f : fields) names.push_back(lower(f));
      const std::vector<std::string> plain{"name", "amplitude", "phase"};
      const std::vector<std::string> speed{"name", "amplitude", "phase", "speed"};
      if (names != plain && names != speed)
        fail(source, where, "the column names are not name,amplitude,phase[,speed]");
      columnsSeen = true;
      withSpeed = names == speed;
      continue;
    }
    // The count must be exact: with a speed column, a line without a speed still needs its last
    // comma.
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
    // A blank speed leaves c.speed unset, where a blank amplitude or phase is an error.
    if (withSpeed && !fields[3].empty()) c.speed = csvField(fields[3], "speed", source, c.where);
    raw.push_back(std::move(c));
  }
  if (!columnsSeen) fail(source, "", "no column names name,amplitude,phase and no constituents");
  if (!haveName) fail(source, "", "no \"# name:\" header line");
  // The latitude is required, while a missing longitude is passed on as no value.
  if (!latitude) fail(source, "", "no \"# latitude:\" header line");
  if (local && !meridian)
    fail(source, "", "phase_reference is local but no \"# time_meridian:\" is given");
  // A meridian of 0 is Greenwich's own and contradicts nothing, so it passes without a local
  // reference.
  if (!local && meridian && *meridian != 0)
    fail(source, "", "time_meridian is given but the phases are Greenwich's");
  station.latitude = latitude;
  station.longitude = longitude;
  station.timeMeridian = meridian.value_or(0);
  // One phase reference holds for the whole file, so every constituent gets the same flag.
  for (auto& c : raw) c.localPhase = local;
}

// Takes any text that comes without a parsed JSON document and does not look at the text itself,
// so unfit text fails in readSuiteCsv with its line number. The suite's JSON reader requires a
// document, so the two never claim the same input.
bool recognises(const StationDocument& d) {
  return d.document == nullptr;
}

// Adapts readSuiteCsv to the signature the format readers share; this format has no use for the
// options.
void read(const StationDocument& d, Station& station, std::vector<RawConstituent>& raw,
          const std::string& source, const StationReadOptions& options) {
  (void)options;
  readSuiteCsv(d.text, station, raw, source);
}

}  // namespace

// recognises and read are local to this unit, so other code reaches them through this object.
const StationFormatReader kSuiteCsvFormat{StationFormat::suiteCsv, recognises, read};

}  // namespace tide::stations
