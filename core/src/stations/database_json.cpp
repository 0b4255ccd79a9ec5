// An open tide database's station record as JSON: {"id", "harmonic_constituents": [...], ...},
// alone or exported with what was made of it beside it ({"station": RECORD, ...}).
#include <cmath>
#include <sstream>

#include "station_reading.h"

namespace tide::stations {

namespace {

void readDatabaseJson(const json& record, Station& station, std::vector<RawConstituent>& raw,
                      const std::string& source) {
  station.format = StationFormat::databaseJson;
  readIdentity(record, station, source, false, Position::both);
  readDatums(record, station, source);
  // The record's heights are about its own zero, MSL among its datums: that is Z0.
  if (const auto msl = station.datums.find("MSL"); msl != station.datums.end())
    station.z0 = msl->second;
  raw = suiteJsonConstituents(listIn(record, "harmonic_constituents", source), false, source);
}

// A record exported with what was made of it beside it ({"station": RECORD, ...}).
const json* wrapped(const json& doc) {
  const json* station = member(doc, "station");
  return station && station->is_object() && station->contains("harmonic_constituents") ? station
                                                                                       : nullptr;
}

bool recognises(const StationDocument& d) {
  return d.document && (d.document->contains("harmonic_constituents") || wrapped(*d.document));
}

void read(const StationDocument& d, Station& station, std::vector<RawConstituent>& raw,
          const std::string& source, const StationReadOptions& options) {
  (void)options;
  const json& doc = *d.document;
  readDatabaseJson(doc.contains("harmonic_constituents") ? doc : *wrapped(doc), station, raw,
                   source);
}

}  // namespace

const StationFormatReader kDatabaseJsonFormat{StationFormat::databaseJson, recognises, read};

}  // namespace tide::stations
