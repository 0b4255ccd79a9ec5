// The service's JSON endpoints, each the batch command's answer for the same request (the
// same shapes and numbers): /api/station, /api/extremes (`extremes`), /api/timeline
// (`predict`), /api/tide-table (`tide-table`), /api/datums (`datums`). Spans and point
// counts are bounded so that no request computes for long.
#pragma once

#include <string>
#include <vector>

#include "helixor/core/events/current_events.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/stations/station_search.h"
#include "web/requests.h"

namespace web {

inline constexpr double kMaxSpanDays = 366;  // extremes and timeline
inline constexpr long long kMaxTimelinePoints = 10'000;
inline constexpr int kDatumYears = 19;
inline constexpr std::size_t kMaxStationsListed = 1000;  // /api/stations' limit=

// A search of the service's stations: the query read from search= (text), near=LAT,LON
// (degrees north and east), within=KM, limit=N (default 20, at most 1000), kind=tide|current
// and type=reference|subordinate, and the stations found (tide::searchStations on the
// directory: with a position the nearest first by great-circle distance on a sphere of
// 6371.0088 km, else the best text match first). RequestRefused naming the parameter.
struct StationSearch {
  tide::StationQuery query;
  std::vector<tide::StationMatch> found;
};
StationSearch stationSearch(const ServiceData& data, const Query& query);

// The high and low waters of the request's station in the open span (start, end), from its
// curve (stationCurve) over the span.
std::vector<tide::TideExtreme> extremesIn(const ServiceData& data, const StationRequest& r,
                                          Instant start, Instant end);
std::vector<tide::TideExtreme> extremesIn(const tide::StationCurve& curve, const StationRequest& r,
                                          Instant start, Instant end);

// A month's tide table: the high and low waters grouped by the day of the request's zone.
struct TableEntry {
  std::string time;   // ISO 8601 in the zone, to the second
  std::string clock;  // hh:mm, to the nearest minute
  double height = 0;
  bool high = false;
};
struct TableDay {
  std::string date;  // YYYY-MM-DD of the zone
  std::vector<TableEntry> entries;
};
// From the station's curve over the month (stationCurve).
std::vector<TableDay> tideTable(const tide::StationCurve& curve, const StationRequest& r,
                                const MonthSpan& month);

// The events of the request's current station (slacks, strongest and weakest flood and ebb)
// in the open span (start, end), time order, speeds along the flood axis in the unit asked
// for (tide::stationCurrentEvents, as `helixor extremes` gives them).
std::vector<tide::CurrentEvent> currentEventsIn(const ServiceData& data, const StationRequest& r,
                                                Instant start, Instant end);

// The speeds of the request's current station along its flood axis on the grid (positive in
// flood, the mean flow included, tide::currentSpeed of its predictor), in the unit asked for.
std::vector<double> floodSpeeds(const ServiceData& data, const StationRequest& r,
                                const tide::TimeGrid& grid);

// A month's current table: the events grouped by the day of the request's zone.
struct CurrentEntry {
  std::string time;   // ISO 8601 in the zone, to the second
  std::string clock;  // hh:mm, to the nearest minute
  tide::CurrentEvent event;
};
struct CurrentDay {
  std::string date;  // YYYY-MM-DD of the zone
  std::vector<CurrentEntry> entries;
};
std::vector<CurrentDay> currentTable(const ServiceData& data, const StationRequest& r,
                                     const MonthSpan& month);

// What the heights of an answer are above, in words for a page: "mean sea level (MSL)",
// "MLLW (chart datum)" or the datum's name.
std::string datumText(const StationRequest& r, const tide::StationCurve& curve);

// The JSON body of the endpoint at `path` ("/api/extremes"), or RequestRefused. False when
// there is no such endpoint.
bool apiAnswer(const ServiceData& data, const std::string& path, const Query& query,
               std::string& body);

}  // namespace web
