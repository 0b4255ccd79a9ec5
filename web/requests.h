// What every endpoint and the page read from a request: its parameters (each named once,
// none the endpoint does not know), the station, the zone of its times, the units and the
// datum of its heights; a refusal names the parameter.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/usecases/station_current.h"
#include "helixor/core/usecases/station_curve.h"
#include "helixor/core/usecases/station_prediction.h"
#include "web/stations.h"
#include "web/zone.h"

namespace web {

// A station a name several stations have could be: its id and its name.
struct Candidate {
  std::string id, name;
};

// A request the service refuses: the HTTP status (400 a bad parameter, 404 no such
// station or a name several have, 422 a station the service cannot predict), the parameter
// at fault and why, in words; for an ambiguous name, the stations it could be.
struct RequestRefused {
  int status = 400;
  std::string parameter;
  std::string message;
  std::vector<Candidate> candidates;
};

using Query = std::multimap<std::string, std::string>;

// What the service holds for its whole run.
struct ServiceData {
  std::shared_ptr<const tide::ConstituentModel> model;
  std::unique_ptr<tide::StationDirectory> stations;  // serviceDirectory
  // Asked by id or name only, after `stations` (installedTcdDirectory); may be null.
  std::unique_ptr<tide::StationDirectory> installed;
};

// The query's value of `name`, or none; RequestRefused when it is given twice or empty.
std::optional<std::string> parameter(const Query& query, const std::string& name);
std::string requiredParameter(const Query& query, const std::string& name);
// Refuses the first parameter not among `known`.
void onlyParameters(const Query& query, const std::vector<std::string>& known);

// A station with the reading of its heights and times the request asks for.
struct StationRequest {
  tide::Station station;  // in the units asked for
  // The station with, for a subordinate, its reference station found in the service's
  // directory (tide::resolveReference), both in the units asked for.
  tide::StationToPredict target;
  std::string title;  // its name, else its id
  Zone zone;          // of the times in and out: tz=, else UTC (or the station's own)
  tide::StationPredictionOptions options;
  std::string nodal;  // the convention's name (a subordinate's: its reference's)
  std::string pace;   // the pace of u and f taken (tide::paceName; a subordinate's reference's)
  // The constituents without a rule of u and f under the formulas (f = 1, u = 0 taken).
  std::vector<std::string> withoutRule;
  // "MSL" or the datum's name; a subordinate's is its chart datum, named by its curve.
  std::string reference;
  bool chartDatum = false;  // the heights are above the station's chart datum as such
  // A current station's prediction (tide::currentPrediction), the unit of its speeds out
  // (units=, else the station's own) and the factor from the station's unit to it; none
  // for a tide station.
  std::optional<tide::CurrentPrediction> current;
  tide::SpeedUnit speedUnit = tide::SpeedUnit::knots;
  double speedFactor = 1;
};

// How a request's datum is read: none taken (station, datums), datum= taken with mean sea
// level by default (extremes, timeline), or datum= taken with the station's chart datum by
// default (a tide table: tide::tableDatum).
enum class DatumDefault { none, meanSeaLevel, chartDatum };

// Reads station= (or the name given), units= (m or ft), datum= (as `datum` says: chart,
// msl or one of the station's datums, tide::datumNamed) and tz= (the station's own zone
// when `stationZone` and no tz= is given). A subordinate station comes with its reference
// station, found in the same directory. A current station's speeds take units= kn, m/s or
// cm/s (the station's own by default) and no datum= (refused, as its speeds have none); a
// subordinate current station is refused (422), as the batch commands refuse it.
StationRequest stationRequest(const ServiceData& data, const Query& query,
                              const std::string& stationParameter, DatumDefault datum,
                              bool stationZone);

// The curve of the request's station over [start, end] (tide::StationCurve): its refusals
// (a datum it cannot give, offsets its reference's tide does not fit, a latitude the
// convention needs) as RequestRefused naming the parameter. Its reference and method are
// those the answer names.
tide::StationCurve stationCurve(const ServiceData& data, const StationRequest& r, Instant start,
                                Instant end);

// The time of parameter `name` in the request's zone (RequestRefused naming it).
Instant timeParameter(const Query& query, const std::string& name, const Zone& zone);

// A positive duration, "30s", "6m", "1h", "1d" or several in falling order ("1h30m").
std::chrono::seconds durationParameter(const Query& query, const std::string& name);

// The first instant of the month "YYYY-MM" in the zone and of the next month.
struct MonthSpan {
  int year = 0, month = 0;
  Instant start, end;
};
MonthSpan monthParameter(const std::string& text, const std::string& name, const Zone& zone);

}  // namespace web
