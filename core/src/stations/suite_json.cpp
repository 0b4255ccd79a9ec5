// The suite's own station file as JSON: {"name", "latitude", "constituents": [...], ...}.
#include <cmath>
#include <sstream>

#include "station_reading.h"

namespace tide::stations {

namespace {

void readSuiteJson(const json& doc, Station& station, std::vector<RawConstituent>& raw,
                   const std::string& source) {
  station.format = StationFormat::suiteJson;
  // The latitude the nodal factors need; the longitude is the user's to give.
  readIdentity(doc, station, source, true, Position::latitude);
  // A current's units are its speeds' (readIdentity).
  if (const auto units = optionalString(doc, "units", source, "");
      !units.empty() && station.kind == StationKind::tide)
    station.unit = unitOf(units, source, "units");
  if (const auto nodal = optionalString(doc, "nodal", source, ""); !nodal.empty())
    station.nodal = nodalOf(nodal, source, "nodal");
  if (const auto pace = optionalString(doc, "pace", source, ""); !pace.empty())
    station.pace = paceOf(pace, source, "pace");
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
  // A subordinate station's record may give no constituents: its reference's are used.
  if (!station.offsets || doc.contains("constituents"))
    raw = suiteJsonConstituents(listIn(doc, "constituents", source), local, source);
}

bool recognises(const StationDocument& d) {
  if (!d.document) return false;
  const json& doc = *d.document;
  // Or a subordinate station's record, its offsets in place of constituents.
  return doc.contains("constituents") ||
         (doc.contains("offsets") && !doc.contains("harmonic_constituents") &&
          !doc.contains("HarmonicConstituents") && !doc.contains("station"));
}

void read(const StationDocument& d, Station& station, std::vector<RawConstituent>& raw,
          const std::string& source, const StationReadOptions& options) {
  (void)options;
  readSuiteJson(*d.document, station, raw, source);
}

}  // namespace

const StationFormatReader kSuiteJsonFormat{StationFormat::suiteJson, recognises, read};

}  // namespace tide::stations
