// A national ocean service's harmonic constituents as JSON: {"units", "HarmonicConstituents":
// [...]}.
#include <cmath>
#include <sstream>

#include "station_reading.h"

namespace tide::stations {

namespace {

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

bool recognises(const StationDocument& d) {
  return d.document && d.document->contains("HarmonicConstituents");
}

void read(const StationDocument& d, Station& station, std::vector<RawConstituent>& raw,
          const std::string& source, const StationReadOptions& options) {
  readServiceJson(*d.document, station, raw, source, options);
}

}  // namespace

const StationFormatReader kServiceJsonFormat{StationFormat::serviceJson, recognises, read};

}  // namespace tide::stations
