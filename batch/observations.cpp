/*
 * Parses a CSV record into parallel lists of times and heights. readObservationsFile fetches the
 * bytes and names their source; readObservationsText walks the lines, takes the column positions
 * from the first non-blank one and checks the later ones against it. Faults in rows are gathered
 * and thrown together at the end, while a fault of the header or a time going back ends the
 * reading at once. A row without a value keeps its time and gets NaN, so both lists stay the same
 * length.
 */
#include "batch/observations.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "batch/terminal_text.h"
#include "platform/input_file.h"

namespace batch {

namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return std::string(s.substr(first, last - first + 1));
}

// The fields of one line; false when a quote is not closed.
bool fieldsOf(std::string_view line, std::vector<std::string>& fields) {
  // A small state machine: quoted says that the scan is inside quotes, wasQuoted that the current
  // field had them. A quoted field keeps its blanks, an unquoted one is trimmed.
  fields.clear();
  std::string field;
  bool quoted = false, wasQuoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        // A doubled quote inside quotes stands for one: "a""b" reads a"b. The second is stepped
        // over, or it would close the field.
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && trimmed(field).empty()) {
      // Blanks before the opening quote are dropped. A quote after other text does not open
      // anything and stays in the field as a character.
      quoted = wasQuoted = true;
      field.clear();
    } else if (c == ',') {
      fields.push_back(wasQuoted ? field : trimmed(field));
      field.clear();
      wasQuoted = false;
    } else {
      field += c;
    }
  }
  fields.push_back(wasQuoted ? field : trimmed(field));
  return !quoted;
}

bool isNan(const std::string& text) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t == "nan" || t == "+nan" || t == "-nan";
}

bool finiteNumber(const std::string& text, double& value) {
  // from_chars takes no leading plus sign, so it is stepped over here.
  const char* first = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, value);
  // The whole text must be used up: "1.5m" stops before the m and is refused, as are an empty text
  // and an infinity.
  return first != last && ec == std::errc() && end == last && std::isfinite(value);
}

}  // namespace

Observations readObservationsText(std::string_view text, const std::string& source,
                                  const ObservationsOptions& options) {
  Observations out;
  std::vector<std::string> fields;
  size_t lineNumber = 0, timeAt = 0, heightAt = 0, width = 0;
  bool header = false;
  size_t bad = 0;
  std::string badList;
  // A marker that is a number stands for every spelling of that number (-999, -999.0,
  // -9.99e2); any other marker for its text.
  double markerValue = NAN;
  const bool numericMarker = finiteNumber(options.missing, markerValue);
  auto isMarker = [&](const std::string& h) {
    // Without a marker nothing matches here; empty heights are caught before this is asked.
    if (options.missing.empty()) return false;
    double value = NAN;
    return numericMarker ? finiteNumber(h, value) && value == markerValue : h == options.missing;
  };
  auto badRow = [&](size_t line, const std::string& why) {
    // All bad rows are counted, but only the first kBadRowsListed get their text.
    if (bad++ < kBadRowsListed) badList += "\n  line " + std::to_string(line) + ": " + why;
  };
  // A byte-order mark (UTF-8, as some spreadsheets write one) is not part of the header.
  size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // A text ending in LF gives one more, empty line here, skipped as blank; without a final LF
  // start becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (trimmed(line).empty()) continue;
    if (!fieldsOf(line, fields)) {
      if (!header) throw ObservationsError(source + ": line 1: a quote is not closed");
      badRow(lineNumber, "a quote is not closed");
      continue;
    }
    if (!header) {
      header = true;
      width = fields.size();
      auto column = [&](const std::string& name, const char* option) {
        for (size_t i = 0; i < fields.size(); ++i)
          if (fields[i] == name) return i;
        std::string names;
        for (const std::string& f : fields) names += (names.empty() ? "" : ", ") + f;
        throw ObservationsError(source + ": line " + std::to_string(lineNumber) + ": no column \"" +
                                name + "\" (" + option + "); the header names " + names);
      };
      timeAt = column(options.timeColumn, "--time-column");
      heightAt = column(options.heightColumn, "--height-column");
      continue;
    }
    // Checked before the fields are indexed: timeAt and heightAt are positions in the header and
    // hold only for a row as wide.
    if (fields.size() != width) {
      badRow(lineNumber,
             std::to_string(fields.size()) + " fields, the header has " + std::to_string(width));
      continue;
    }
    double jd = 0;
    try {
      jd = julianDayOf(parseTime(fields[timeAt], options.zone));
    } catch (const TimeError& e) {
      badRow(lineNumber, e.what());
      continue;
    }
    const std::string& h = fields[heightAt];
    double height = NAN;
    if (h.empty() || isNan(h) || isMarker(h)) {
      // The row is not bad: height is still NaN and is stored below with its time.
      ++out.missing;
      if (out.missingLines.size() < kBadRowsListed) out.missingLines.push_back(lineNumber);
    } else if (!finiteNumber(h, height)) {
      badRow(lineNumber, "height \"" + h + "\" is not a number" +
                             (options.missing.empty()
                                  ? ""
                                  : " nor the missing-value marker \"" + options.missing + "\""));
      continue;
    }
    // Equal times pass. Once a row is bad the order is no longer looked at, since the run of bad
    // rows is what will be thrown.
    if (bad == 0 && !out.julianDays.empty() && jd < out.julianDays.back())
      throw ObservationsError(source + ": line " + std::to_string(lineNumber) + ": the time " +
                              fields[timeAt] +
                              " is before the row above it: the times must be in order");
    out.julianDays.push_back(jd);
    out.heights.push_back(height);
  }
  if (bad > 0)
    throw ObservationsError(source + ": " + std::to_string(bad) +
                            (bad == 1 ? " row cannot be read" : " rows cannot be read") +
                            (bad > kBadRowsListed
                                 ? " (the first " + std::to_string(kBadRowsListed) + ")"
                                 : std::string()) +
                            ":" + badList);
  if (!header) throw ObservationsError(source + ": empty: no header row");
  if (out.julianDays.empty()) throw ObservationsError(source + ": no rows after the header");
  return out;
}

Observations readObservationsFile(const std::string& path, const ObservationsOptions& options) {
  std::string text;
  const pc::InputRead read = path == "-" ? pc::readStandardInput(kMaxObservationsBytes, text)
                                         : pc::readInputFile(path, kMaxObservationsBytes, text);
  // A path holding a NUL is named with it escaped: a message is a C string.
  const std::string source = path == "-" ? "standard input" : lib::escapedForTerminal(path);
  if (!read)
    throw ObservationsError(source + ": " + pc::inputFaultText(read, kMaxObservationsBytes));
  return readObservationsText(text, source, options);
}

}  // namespace batch
