// A national ocean service's harmonic constituents as JSON: {"units", "HarmonicConstituents":
// [...]}.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "station_reading.h"

namespace tide::stations {

namespace {

// Reads constituents of height. The unit is required, because the amplitudes mean nothing without
// it; name, id and position may be missing. Rows go to raw in the order of the list, and the first
// bad row ends the reading through fail().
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
    // Set before the row is known to be an object, so that the failure on the next line can say
    // which row it was.
    c.where = describe(r, i);
    if (!r.is_object()) fail(source, c.where, "not an object");
    c.name = requiredString(r, "name", source, c.where);
    c.amplitude = requiredNumber(r, "amplitude", source, c.where);
    c.speed = optionalNumber(r, "speed", source, c.where);
    // The Greenwich phase wins when a row has both; the local one isn't looked at then.
    if (const auto greenwich = optionalNumber(r, "phase_GMT", source, c.where)) {
      c.phase = *greenwich;
    } else if (const auto local = optionalNumber(r, "phase_local", source, c.where)) {
      // A local phase can only be referred to Greenwich with the meridian of its time, which the
      // row doesn't carry, so it has to come from the options.
      if (!options.serviceTimeMeridian)
        fail(source, c.where, "only \"phase_local\" is given and no time meridian for it");
      c.phase = *local;
      // The phase is stored as given, not converted. The mark is on the constituent, so one list
      // may mix both kinds, while the meridian is the station's and the same for each marked row.
      c.localPhase = true;
      station.timeMeridian = *options.serviceTimeMeridian;
    } else {
      fail(source, c.where, "no \"phase_GMT\"");
    }
    raw.push_back(std::move(c));
  }
}

// Whether the list is of a current's constants: per depth bin the axes' amplitudes and
// phases ("majorAmplitude", ...).
bool currentConstants(const json& doc) {
  // Only the first row is looked at, so an empty list is read as one of heights.
  const json* list = member(doc, "HarmonicConstituents");
  return list && list->is_array() && !list->empty() && (*list)[0].is_object() &&
         (*list)[0].contains("majorAmplitude");
}

// A national ocean service's current constants: {"units", "HarmonicConstituents": [{"binNbr",
// "constituentName", "majorAmplitude", "majorPhaseGMT", "minorAmplitude", "minorPhaseGMT",
// "azi", "majorMeanSpeed", "minorMeanSpeed"}, ...]}, the rows of every depth bin; one bin
// is read (StationReadOptions::currentBin, or the only one). The major axis's azimuth
// (degrees true) is the flood direction, the minor axis 90 degrees anticlockwise of it (the
// right-handed frame of the axes), the mean speeds the mean flows along and across.
void readServiceCurrentJson(const json& doc, Station& station, std::vector<RawConstituent>& raw,
                            const std::string& source, const StationReadOptions& options) {
  station.format = StationFormat::serviceJson;
  station.kind = StationKind::current;
  const json* units = member(doc, "units");
  if (!units || !units->is_string())
    fail(source, "", "no \"units\" (cm/s or knots) for the current's speeds");
  // "metric" and "english" are replaced first because speedUnitNamed() knows neither word. The
  // failure below quotes the unit as the file has it.
  std::string u = lower(trimmed(units->get<std::string>()));
  if (u == "metric") u = "cm/s";
  if (u == "english") u = "kn";
  const std::optional<SpeedUnit> unit = speedUnitNamed(u);
  if (!unit) fail(source, "units", "\"" + units->get<std::string>() + "\" is no unit of a speed");
  // The unit's short name is stored, whatever the spelling: "Knots" and "english" both become
  // "kn".
  station.currentUnits = speedUnitName(*unit);
  station.name = optionalString(doc, "name", source, "");
  station.id = optionalString(doc, "id", source, "");
  readPosition(doc, station, source, Position::optional);
  const json& list = listIn(doc, "HarmonicConstituents", source);
  // The distinct bins in order of first appearance. A row without "binNbr" counts as bin 0, and so
  // does a row that is no object, which the second loop refuses.
  std::vector<int> bins;
  for (const json& r : list) {
    const auto bin = r.is_object() ? optionalNumber(r, "binNbr", source, "") : std::nullopt;
    const int b = bin ? static_cast<int>(*bin) : 0;
    if (std::find(bins.begin(), bins.end(), b) == bins.end()) bins.push_back(b);
  }
  // A single bin needs no choice. With bins 1 and 2 and none chosen the reading fails and lists
  // "1, 2", since mixing them would give each constituent twice. A chosen bin must occur in the
  // list, so with an empty list any choice fails.
  int bin = bins.empty() ? 0 : bins.front();
  if (options.currentBin) {
    bin = *options.currentBin;
    if (std::find(bins.begin(), bins.end(), bin) == bins.end())
      fail(source, "binNbr", "no depth bin " + std::to_string(bin) + " in the file");
  } else if (bins.size() > 1) {
    std::string all;
    for (int b : bins) all += (all.empty() ? "" : ", ") + std::to_string(b);
    fail(source, "binNbr", "the file holds the depth bins " + all + ": choose one");
  }
  StationCurrent current;
  bool first = true;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& r = list[i];
    RawConstituent c;
    // The number counts the rows of every bin from 1, so it gives the place in the file and not in
    // the chosen bin.
    c.where = "constituent " + std::to_string(i + 1);
    if (!r.is_object()) fail(source, c.where, "not an object");
    const auto b = optionalNumber(r, "binNbr", source, c.where);
    // Other bins' rows are passed over before their fields are required, so a gap in them doesn't
    // stop the reading.
    if ((b ? static_cast<int>(*b) : 0) != bin) continue;
    c.name = requiredString(r, "constituentName", source, c.where);
    c.where += " (" + c.name + ")";
    c.amplitude = requiredNumber(r, "majorAmplitude", source, c.where);
    c.phase = requiredNumber(r, "majorPhaseGMT", source, c.where);
    c.speed = optionalNumber(r, "speed", source, c.where);
    c.minorAmplitude = optionalNumber(r, "minorAmplitude", source, c.where);
    if (c.minorAmplitude) c.minorPhase = requiredNumber(r, "minorPhaseGMT", source, c.where);
    // A zero minor amplitude adds no flow, so the row becomes the same as one without a minor
    // axis. Its phase has been required by then all the same.
    if (c.minorAmplitude && *c.minorAmplitude == 0) c.minorAmplitude = c.minorPhase = std::nullopt;
    // Direction, mean flows and depth belong to the bin, not to a constituent: they come from its
    // first row, and later rows' values aren't compared with them.
    if (first) {
      const double azimuth = requiredNumber(r, "azi", source, c.where);
      checkRange(azimuth, -360, 360, "azi", source, c.where);
      // Brings -360..360 into 0 up to but not including 360: -30 becomes 690 and then 330, and 360
      // becomes 0. The ebb is the opposite direction, here 510 and then 150.
      current.floodDirection = std::fmod(azimuth + 720.0, 360.0);
      current.ebbDirection = std::fmod(*current.floodDirection + 180.0, 360.0);
      current.meanFlow = optionalNumber(r, "majorMeanSpeed", source, c.where).value_or(0);
      current.meanFlowAcross = optionalNumber(r, "minorMeanSpeed", source, c.where).value_or(0);
      // Written through a stream because std::to_string would give 4.5 as "4.500000". Without a
      // depth the bin's number stands in, if the row has one.
      if (const auto depth = optionalNumber(r, "binDepth", source, c.where)) {
        std::ostringstream d;
        d << *depth;
        current.depth = d.str();
      } else if (b) {
        current.depth = std::to_string(bin);
      }
      first = false;
    }
    raw.push_back(std::move(c));
  }
  station.current = std::move(current);
}

bool recognises(const StationDocument& d) {
  return d.document && d.document->contains("HarmonicConstituents");
}

// Call only after recognises() has said yes: the document pointer is used here without a test.
void read(const StationDocument& d, Station& station, std::vector<RawConstituent>& raw,
          const std::string& source, const StationReadOptions& options) {
  if (currentConstants(*d.document))
    readServiceCurrentJson(*d.document, station, raw, source, options);
  else
    readServiceJson(*d.document, station, raw, source, options);
}

}  // namespace

const StationFormatReader kServiceJsonFormat{StationFormat::serviceJson, recognises, read};

}  // namespace tide::stations
