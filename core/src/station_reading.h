// What the station formats' readers share (core/src/stations/): a constituent as a file
// gives it, the messages' form, the JSON fields' readers, the kind and type of a record,
// and the list of formats a text is read as.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/stations/station.h"
#include "helixor/core/stations/station_reader.h"

namespace tide::stations {

using nlohmann::json;

// One constituent as a file gives it, before its name is looked up.
using RawConstituent = RecordConstituent;

// Throws StationFileError "SOURCE: WHERE: WHAT" (no WHERE when it is empty).
[[noreturn]] void fail(const std::string& source, const std::string& where,
                       const std::string& what);

std::string trimmed(std::string_view s);
std::string lower(std::string s);

// The fields every format may give, checked, with the message's source and place.
HeightUnit unitOf(const std::string& text, const std::string& source, const std::string& where);
std::string nodalOf(const std::string& text, const std::string& source, const std::string& where);
// A pace of u and f by its name (paceName's), or fail.
std::string paceOf(const std::string& text, const std::string& source, const std::string& where);
// Whether the phases are local: "greenwich" (the default) or "local".
bool localReference(const std::string& text, const std::string& source, const std::string& where);
void checkRange(double value, double low, double high, const char* field, const std::string& source,
                const std::string& where);

// ---- JSON fields -------------------------------------------------------------------------
const json* member(const json& object, const char* key);
double requiredNumber(const json& object, const char* key, const std::string& source,
                      const std::string& where);
std::optional<double> optionalNumber(const json& object, const char* key, const std::string& source,
                                     const std::string& where);
std::string optionalString(const json& object, const char* key, const std::string& source,
                           const std::string& where);
std::string requiredString(const json& object, const char* key, const std::string& source,
                           const std::string& where);
const json& listIn(const json& object, const char* key, const std::string& source);
// "constituent 4 (M2)".
std::string describe(const json& record, size_t i);

// Which parts of the position a format requires.
enum class Position { optional, latitude, both };
void readPosition(const json& object, Station& station, const std::string& source,
                  Position required);
// The record's "datums" and its "chart_datum" (the name of one of them).
void readDatums(const json& object, Station& station, const std::string& source);
// The record's kind and type, refused (before its units and constituents are read) where
// the prediction cannot stand for it.
void readKindAndType(const json& record, Station& station, const std::string& source);
// What a JSON station record says of the station itself, in this order: "name" (required
// or not), "id", its kind and type (readKindAndType), its position as the format requires
// it, and "timezone".
void readIdentity(const json& record, Station& station, const std::string& source,
                  bool nameRequired, Position position);
// A current station's fields (a record of kind current): "flood_direction",
// "ebb_direction", "mean_flow", "mean_flow_across", "squared" and "depth" (else the bin
// after "@" of its id), into Station::current.
void readCurrentFields(const json& record, Station& station, const std::string& source);
// A list of {"name", "amplitude", "phase"[, "speed"][, "minor_amplitude", "minor_phase"]}
// records.
std::vector<RawConstituent> suiteJsonConstituents(const json& list, bool local,
                                                  const std::string& source);

// ---- The formats -------------------------------------------------------------------------

// A station's text as its format's reader is given it: the text, and its JSON document
// where the text is JSON (null otherwise).
struct StationDocument {
  std::string_view text;
  const json* document = nullptr;
};

// One format: whether a text is of it, and its reader, which fills the station's fields
// and the constituents as written (resolved afterwards against the model).
struct StationFormatReader {
  StationFormat format;
  bool (*recognises)(const StationDocument& document);
  void (*read)(const StationDocument& document, Station& station, std::vector<RawConstituent>& raw,
               const std::string& source, const StationReadOptions& options);
};

// The formats, one source file each (suite_json.cpp, ...), listed in station_formats.cpp.
extern const StationFormatReader kSuiteJsonFormat;
extern const StationFormatReader kSuiteCsvFormat;
extern const StationFormatReader kServiceJsonFormat;
extern const StationFormatReader kDatabaseJsonFormat;

}  // namespace tide::stations
