/*
 * Answers the service's JSON requests by turning query parameters into tide or current predictions
 * and writing the results as text. apiAnswer picks a handler by path; the handler reads its
 * station with stationRequest, or its search with stationSearch, checks the span or point count
 * where it has a limit, then predicts and writes. Where a station may be a tide or a current one,
 * r.current decides the branch. Bad input leaves as a RequestRefused exception naming a parameter,
 * and since each handler builds its text in a local JsonText, a refusal halfway leaves no partial
 * answer. Predictions run without shared state, except that datumsAnswer keeps finished answers in
 * a cache under a mutex.
 */
#include "web/api.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "helixor/core/errors.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/time/calendar.h"
#include "helixor/core/usecases/station_events.h"
#include "web/json_text.h"

namespace web {

namespace {

// The status separates two kinds of refusal: the default 400 is for a request that is wrong in
// itself, and callers pass 422 when the request reads well but the station cannot give the answer.
[[noreturn]] void refuse(const std::string& name, const std::string& why, int status = 400) {
  throw RequestRefused{status, name, why, {}};
}

// A use case of the station, the predictor's refusals as the station's fault.
template <class Job>
auto withPredictor(const StationRequest& r, Job job) {
  // Exceptions other than the two caught here pass through unchanged, so a job may call refuse
  // itself and blame another parameter, as datumsAnswer does with from_year. As refuse does not
  // return, the handlers need no return value and the result type comes from job alone.
  try {
    return job();
  } catch (const tide::LatitudeAtEquator& e) {
    refuse("station", r.title + ": " + e.what(), 422);
  } catch (const tide::StationPredictorError& e) {
    refuse("station", r.title + ": " + e.what(), 422);
  }
}

// The answer's heading, as the batch commands' JSON: a subordinate's reference station and
// the method of its heights named.
void head(JsonText& j, const StationRequest& r, const tide::StationCurve& curve) {
  // Unit, datum and zone are written before any figures because the same request fields shape
  // those figures. The two keys about a reference station are left out, not written as null, when
  // the curve names none.
  j.key("station").value(r.title).key("units").value(tide::heightUnitName(r.station.unit));
  j.key("datum").value(curve.reference()).key("time_zone").value(r.zone.name());
  j.key("nodal").value(r.nodal).key("pace").value(r.pace);
  j.key("without_nodal_rule").beginArray();
  for (const std::string& name : r.withoutRule) j.value(name);
  j.endArray();
  if (!curve.referenceStation().empty())
    j.key("reference_station").value(curve.referenceStation()).key("method").value(curve.method());
}

// Works in whole seconds, which suits events; the timelines convert their grid times through
// milliseconds instead.
std::string timeOf(double jd, const Zone& zone) {
  return isoText(Instant(tide::secondOfJulianDay(jd)), zone);
}

void extremeObject(JsonText& j, const tide::TideExtreme& e, const std::string& time) {
  j.beginObject().key("time").value(time).key("height").value(e.height);
  j.key("type").value(e.high ? "high" : "low").endObject();
}

// A current station's heading, as the batch commands' JSON: the unit of its speeds, the
// directions of flood and ebb (degrees true, towards), its mean flow in that unit.
void currentHead(JsonText& j, const StationRequest& r) {
  // The caller must have checked r.current first, since it is dereferenced here without a test.
  // The mean flow is stored in the record's own unit, so it takes speedFactor to match the unit
  // named above it.
  const tide::CurrentPrediction& c = *r.current;
  j.key("station").value(r.title).key("kind").value("current");
  j.key("units").value(tide::speedUnitName(r.speedUnit));
  j.key("flood_direction").value(c.floodDirection).key("ebb_direction").value(c.ebbDirection);
  j.key("mean_flow").value(r.station.current->meanFlow * r.speedFactor);
  j.key("direction").value("degrees true, towards");
  j.key("time_zone").value(r.zone.name()).key("nodal").value(r.nodal);
}

bool isSlack(const tide::CurrentEvent& e) {
  return e.type == tide::CurrentEventType::slackBeforeFlood ||
         e.type == tide::CurrentEventType::slackBeforeEbb;
}

// An event: its time, speed along the flood axis (positive in flood), the direction of its
// flow (degrees true, towards; null at slack) and its type.
void currentEventObject(JsonText& j, const StationRequest& r, const tide::CurrentEvent& e,
                        const std::string& time) {
  // The speed arrives already in the unit asked for, because currentEventsIn scales it;
  // multiplying by speedFactor here would convert it twice.
  j.beginObject().key("time").value(time).key("speed").value(e.speed).key("direction");
  // At slack the sign of the speed says nothing about where the water flows, so the type of the
  // event decides for null before the sign is looked at.
  if (isSlack(e))
    j.null();
  else
    j.value(e.speed >= 0 ? r.current->floodDirection : r.current->ebbDirection);
  j.key("type").value(tide::currentEventName(e.type)).endObject();
}

// A number of the whole text (no sign of anything after it), finite.
std::optional<double> numberOf(const std::string& text) {
  // strtod skips leading white space, so it is refused here by hand. In near=48.38, -4.49 with a
  // space after the comma, the second part is therefore not a number.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The end pointer must reach the end of the text, which refuses "20km". The finite test refuses
  // "inf" and "nan", which strtod accepts, and numbers too large for a double, which it returns as
  // infinity.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

const char* kindName(const tide::StationEntry& e) {
  return e.kind == tide::StationKind::current ? "current" : "tide";
}

const char* typeName(const tide::StationEntry& e) {
  return e.subordinate ? "subordinate" : "reference";
}

// The answer of `helixor stations --format json` for the same query.
std::string stationsAnswer(const ServiceData& data, const Query& q) {
  onlyParameters(q, {"search", "near", "within", "limit", "kind", "type"});
  const StationSearch search = stationSearch(data, q);
  // The query is echoed as it was understood, with limit present even when the request left it to
  // the default, so a reader can tell why a list stops where it does.
  const tide::StationQuery& query = search.query;
  const tide::StationDirectory& d = *data.stations;
  JsonText j;
  j.beginObject().key("query").beginObject();
  if (!query.text.empty()) j.key("search").value(query.text);
  if (query.latitude)
    j.key("near").beginArray().value(*query.latitude).value(*query.longitude).endArray();
  if (query.withinKm) j.key("within_km").value(*query.withinKm);
  j.key("limit").value(static_cast<double>(query.limit));
  j.endObject();
  j.key("distance").value("great circle on a sphere of radius 6371.0088 km");
  j.key("positions").value("degrees north and east, as each catalogue gives them");
  j.key("sources").beginArray();
  for (std::size_t s = 0; s < d.size(); ++s) j.value(d.source(s).description());
  j.endArray().key("stations").beginArray();
  for (const tide::StationMatch& m : search.found) {
    const tide::StationEntry& e = m.entry;
    j.beginObject().key("id").value(e.id).key("name").value(e.name);
    // The pairs hold pointers to the entry's strings, so nothing is copied; a place name that is
    // empty gets no key at all.
    for (const auto& [key, value] :
         {std::pair{"locality", &e.locality}, {"region", &e.region}, {"country", &e.country}})
      if (!value->empty()) j.key(key).value(*value);
    j.key("kind").value(kindName(e)).key("type").value(typeName(e));
    j.key("latitude");
    // A station without a position keeps the key with null, unlike the place names above, so each
    // station object has latitude, longitude and distance_km.
    e.latitude ? j.value(*e.latitude) : j.null();
    j.key("longitude");
    e.longitude ? j.value(*e.longitude) : j.null();
    // Multiplying by 1000, rounding and dividing again leaves three decimals: 12.34567 km becomes
    // 12.346. A match without a distance gives null.
    j.key("distance_km");
    // Distances to the metre.
    m.distanceKm ? j.value(std::round(*m.distanceKm * 1000) / 1000) : j.null();
    if (m.match) j.key("match").value(tide::textMatchName(*m.match));
    j.key("source").value(d.source(m.source).description());
    // The credit is looked up by the match's index within its own source, so m.source and m.index
    // must be used together.
    const tide::StationCredit credit = d.source(m.source).credit(m.index);
    if (!credit.attribution.empty()) j.key("attribution").value(credit.attribution);
    if (!credit.licence.empty()) j.key("licence").value(credit.licence);
    if (!credit.licenceUrl.empty()) j.key("licence_url").value(credit.licenceUrl);
    j.key("reference");
    e.reference.empty() ? j.null() : j.value(e.reference);
    j.endObject();
  }
  j.endArray().endObject();
  return j.text();
}

std::string stationAnswer(const ServiceData& data, const Query& q) {
  onlyParameters(q, {"id", "units"});
  const StationRequest r = stationRequest(data, q, "id", DatumDefault::none, true);
  const tide::Station& s = r.station;
  JsonText j;
  j.beginObject().key("id").value(s.id).key("name").value(s.name);
  j.key("kind").value(s.kind == tide::StationKind::tide ? "tide" : "current");
  j.key("type").value(s.offsets ? "subordinate" : "reference");
  j.key("latitude");
  s.latitude ? j.value(*s.latitude) : j.null();
  j.key("longitude");
  s.longitude ? j.value(*s.longitude) : j.null();
  j.key("timezone").value(s.timezone.empty() ? "UTC" : s.timezone);
  // A current's constants are of its speed along the flood axis, in the unit asked for (a
  // hydraulic current's of its speed squared, in the record's unit only).
  double factor = 1;
  if (r.current) {
    // speedFactor converts a speed, while these constants are of a speed squared and would need
    // the factor squared: with a factor of 2 they would have to grow by 4. A unit that needs
    // conversion is therefore refused, and past this test a squared record has a factor of exactly
    // 1.
    if (r.current->squared && r.speedFactor != 1)
      refuse("units",
             r.title + " is a hydraulic current: its constants are in " + s.currentUnits + " only");
    factor = r.speedFactor;
    j.key("units").value(r.current->squared ? s.currentUnits : tide::speedUnitName(r.speedUnit));
    j.key("flood_direction").value(r.current->floodDirection);
    j.key("ebb_direction").value(r.current->ebbDirection);
    j.key("mean_flow").value(s.current->meanFlow * factor);
    j.key("direction").value("degrees true, towards");
  } else {
    j.key("units").value(tide::heightUnitName(s.unit));
  }
  j.key("nodal").value(r.nodal);
  j.key("z0").value(s.z0).key("datums").beginObject();
  for (const auto& [name, height] : s.datums) j.key(name).value(height);
  j.endObject().key("constituents").beginArray();
  for (const tide::StationConstant& c : s.constituents) {
    // The factor stays 1 for a tide station, whose amplitudes go out as the request holds them. A
    // phase is an angle and does not change with the unit.
    j.beginObject().key("name").value(c.name).key("amplitude").value(c.amplitude * factor);
    j.key("phase").value(c.phase).endObject();
  }
  j.endArray().endObject();
  return j.text();
}

std::string extremesAnswer(const ServiceData& data, const Query& q) {
  onlyParameters(q, {"station", "from", "to", "datum", "units", "tz"});
  const StationRequest r = stationRequest(data, q, "station", DatumDefault::meanSeaLevel, false);
  // Both times are read in the request's zone, from first, so when both are unreadable the refusal
  // names from.
  const Instant t1 = timeParameter(q, "from", r.zone), t2 = timeParameter(q, "to", r.zone);
  if (t2 < t1) refuse("to", "to is before from");
  // The limit is cast because chrono's days count whole numbers and do not take a double. A span
  // of exactly 366 days passes, and the test comes before any curve is built, so a longer one
  // costs no prediction.
  if (t2 - t1 > std::chrono::days(static_cast<int>(kMaxSpanDays)))
    refuse("to", "a span of at most 366 days is answered: ask for it in parts");
  JsonText j;
  if (r.current) {
    j.beginObject();
    currentHead(j, r);
    j.key("events").beginArray();
    for (const tide::CurrentEvent& e : currentEventsIn(data, r, t1, t2))
      currentEventObject(j, r, e, timeOf(e.jd, r.zone));
    j.endArray().endObject();
    return j.text();
  }
  const tide::StationCurve curve = stationCurve(data, r, t1, t2);
  j.beginObject();
  head(j, r, curve);
  j.key("extremes").beginArray();
  for (const tide::TideExtreme& e : extremesIn(curve, r, t1, t2))
    extremeObject(j, e, timeOf(e.jd, r.zone));
  j.endArray().endObject();
  return j.text();
}

// A current's speeds on the grid, as `predict --format json`: along the flood axis
// (tide::currentSpeed, positive in flood) with the direction of flood or ebb, or for a
// rotary current u east and v north, the speed and the direction of their flow.
std::string currentTimeline(const ServiceData& data, const StationRequest& r,
                            const tide::TimeGrid& grid, Instant t1, Instant t2) {
  // The caller has checked r.current and the number of grid points; this function tests neither.
  const tide::CurrentPrediction& c = *r.current;
  const bool rotary = c.eastNorth.has_value();
  // The rotary flag given here must agree with the choice between predictComponents and predict
  // below, as it tells the predictor whether two components or one value along the flood axis are
  // wanted. The grid's last point is at or before t2, so the predictor's span covers it.
  const tide::TidePredictor p = withPredictor(r, [&] {
    return tide::currentPredictor(*data.model, c, rotary, tide::julianDayOf(t1),
                                  tide::julianDayOf(t2));
  });
  JsonText j;
  j.beginObject();
  currentHead(j, r);
  j.key("speeds").beginArray();
  // For a rotary current a and b are the east and north components; otherwise a is the predicted
  // value along the flood axis and b is an unused 0.
  auto row = [&](double jd, double a, double b) {
    double u = 0, v = 0, speed = 0, direction = 0;
    if (rotary) {
      // Both components are scaled before the speed is formed, so u, v and speed agree in unit: u
      // = 3 and v = 4 give a speed of 5.
      u = a * r.speedFactor;
      v = b * r.speedFactor;
      speed = std::hypot(u, v);
      direction = tide::flowDirection(u, v);
    } else {
      // The factor is applied after currentSpeed, because for a hydraulic current the predicted
      // value is a squared speed and cannot take a plain unit factor. A speed of exactly 0 counts
      // as flood for the direction.
      speed = tide::currentSpeed(a, c.squared) * r.speedFactor;
      direction = speed >= 0 ? c.floodDirection : c.ebbDirection;
    }
    // JSON has no way to write infinity or NaN. Testing the speed covers the components too, since
    // hypot is not finite when u or v is not.
    if (!std::isfinite(speed)) refuse("station", "a speed would not be finite", 422);
    j.beginObject().key("time").value(isoText(Instant(tide::millisecondOfJulianDay(jd)), r.zone));
    if (rotary) j.key("u").value(u).key("v").value(v);
    j.key("speed").value(speed).key("direction").value(direction).endObject();
  };
  if (rotary)
    p.predictComponents(
        grid, [&](std::span<const double> t, std::span<const std::span<const double>> columns) {
          // Rows are appended as the spans arrive, so the code does not depend on the whole grid
          // coming in one call, only on the points coming in time order.
          for (size_t i = 0; i < t.size(); ++i) row(t[i], columns[0][i], columns[1][i]);
        });
  else
    p.predict(grid, [&](std::span<const double> t, std::span<const double> x) {
      for (size_t i = 0; i < t.size(); ++i) row(t[i], x[i], 0.0);
    });
  j.endArray().endObject();
  return j.text();
}

std::string timelineAnswer(const ServiceData& data, const Query& q) {
  onlyParameters(q, {"station", "from", "to", "step", "datum", "units", "tz"});
  const StationRequest r = stationRequest(data, q, "station", DatumDefault::meanSeaLevel, false);
  const Instant t1 = timeParameter(q, "from", r.zone), t2 = timeParameter(q, "to", r.zone);
  const std::chrono::seconds step = durationParameter(q, "step");
  if (t2 < t1) refuse("to", "to is before from");
  // The division drops the remainder and the 1 adds the starting point: an hour in steps of 25
  // minutes gives 60 / 25 = 2, plus 1, so points at 0, 25 and 50 minutes. Equal times give one
  // point. The step must not be zero here.
  const long long count = (t2 - t1) / step + 1;
  // Checked before any curve or predictor is built. Exactly 10,000 points pass; at one-minute
  // steps that is a little under seven days.
  if (count > kMaxTimelinePoints)
    refuse("step", "at most 10,000 points are answered, and this asks for " +
                       std::to_string(count) + ": take a longer step or a shorter span");
  tide::TimeGrid grid;
  grid.startJd = tide::julianDayOf(t1);
  // The grid counts in hours, so a step of 360 seconds becomes 0.1.
  grid.stepHours = static_cast<double>(step.count()) / 3600.0;
  grid.count = count;
  if (r.current) return currentTimeline(data, r, grid, t1, t2);
  const tide::StationCurve curve = stationCurve(data, r, t1, t2);
  JsonText j;
  j.beginObject();
  head(j, r, curve);
  j.key("heights").beginArray();
  curve.predict(grid, [&](std::span<const double> t, std::span<const double> h) {
    for (size_t i = 0; i < t.size(); ++i) {
      if (!std::isfinite(h[i])) refuse("station", "a height would not be finite", 422);
      j.beginObject().key("time").value(
          isoText(Instant(tide::millisecondOfJulianDay(t[i])), r.zone));
      j.key("height").value(h[i]).endObject();
    }
  });
  j.endArray().endObject();
  return j.text();
}

std::string tideTableAnswer(const ServiceData& data, const Query& q) {
  onlyParameters(q, {"station", "month", "datum", "units", "tz"});
  // A table defaults to heights above chart datum, where extremesAnswer and timelineAnswer default
  // to mean sea level, so the same high water can show different heights in the two answers.
  const StationRequest r = stationRequest(data, q, "station", DatumDefault::chartDatum, true);
  const MonthSpan month = monthParameter(requiredParameter(q, "month"), "month", r.zone);
  JsonText j;
  if (r.current) {
    j.beginObject();
    currentHead(j, r);
    j.key("days").beginArray();
    for (const CurrentDay& day : currentTable(data, r, month)) {
      j.beginObject().key("date").value(day.date).key("events").beginArray();
      for (const CurrentEntry& e : day.entries) currentEventObject(j, r, e.event, e.time);
      j.endArray().endObject();
    }
    j.endArray().endObject();
    return j.text();
  }
  const tide::StationCurve curve = stationCurve(data, r, month.start, month.end);
  j.beginObject();
  head(j, r, curve);
  j.key("days").beginArray();
  // The rounded clock text of an entry is not written; the JSON carries the time to the second,
  // and only the grouping into days uses the rounded minute.
  for (const TableDay& day : tideTable(curve, r, month)) {
    j.beginObject().key("date").value(day.date).key("extremes").beginArray();
    for (const TableEntry& e : day.entries) {
      j.beginObject().key("time").value(e.time).key("height").value(e.height);
      j.key("type").value(e.high ? "high" : "low").endObject();
    }
    j.endArray().endObject();
  }
  j.endArray().endObject();
  return j.text();
}

// Nineteen years of prediction take a while: each answer is kept (a few per station).
struct DatumCache {
  std::mutex mutex;
  std::map<std::string, std::string> answers;
};

std::string datumsAnswer(const ServiceData& data, const Query& q) {
  onlyParameters(q, {"station", "from_year", "units"});
  const StationRequest r = stationRequest(data, q, "station", DatumDefault::none, false);
  if (r.current)
    refuse("station",
           r.title +
               " is a current station: its speeds have no tidal datums (ask "
               "/api/extremes for its slacks, floods and ebbs)",
           422);
  int first = 2000;
  if (const auto y = parameter(q, "from_year")) {
    char end = 0;
    // The %c catches anything after the number: "2000" converts one item and passes, "2000x"
    // converts two and is refused, and "abc" converts none. The last year allowed is 9999 - 19 + 1
    // = 9981, so that the nineteenth year is still 9999.
    if (std::sscanf(y->c_str(), "%d%c", &first, &end) != 1 || first < 1 ||
        first > 9999 - kDatumYears + 1)
      refuse("from_year", "from_year: '" + *y + "' is not a year from 1 to 9981");
  }
  static DatumCache cache;
  // What the accepted parameters can change must be part of the key, or one request would get
  // another's answer: the station, the unit and the first year are. A new parameter needs its
  // place here as well. ServiceData is not in the key, so the cache counts on it staying the same
  // while the process runs.
  const std::string key = r.station.id + "\n" + r.title + "\n" +
                          tide::heightUnitName(r.station.unit) + "\n" + std::to_string(first);
  {
    // The lock covers the lookup and the copy of the answer, not the computation, so a slow
    // station does not hold up the others. Two requests for the same new key may therefore both
    // compute it.
    const std::lock_guard lock(cache.mutex);
    if (auto it = cache.answers.find(key); it != cache.answers.end()) return it->second;
  }
  tide::StationDatumOptions options;
  options.nodal = r.options.nodal;
  options.pace = r.options.pace;
  const tide::StationDatums datums = withPredictor(r, [&] {
    try {
      return tide::stationDatums(*data.model, r.target, first, kDatumYears, options);
    } catch (const tide::DatumSpanError& e) {
      // A span the computation rejects is the fault of the chosen year, so it is refused under
      // from_year with 400, while predictor errors go to the station through withPredictor.
      refuse("from_year", e.what());
    }
  });
  const tide::TideDatums& d = datums.computed;
  // The order of these rows is the order in the answer, and each name is also the key under which
  // the published value is looked up.
  const std::pair<const char*, double> rows[] = {{"MHHW", d.MHHW}, {"MHW", d.MHW}, {"MTL", d.MTL},
                                                 {"MSL", d.MSL},   {"MLW", d.MLW}, {"MLLW", d.MLLW},
                                                 {"HAT", d.HAT},   {"LAT", d.LAT}};
  // A subordinate's heights are above its chart datum, its mean level the computed MSL.
  std::string zero = "station datum", referenceStation, method;
  double z0 = r.station.z0;
  if (r.station.offsets) {
    // This curve is built for its labels alone, the datum, reference station and method, and no
    // height is read from it, so three days at the start of the span are enough.
    const tide::StationCurve named =
        stationCurve(data, r, Instant(tide::secondOfJulianDay(datums.span.startJd)),
                     Instant(tide::secondOfJulianDay(datums.span.startJd + 3)));
    zero = named.reference();
    referenceStation = named.referenceStation();
    method = named.method();
    z0 = d.MSL;
  }
  JsonText j;
  j.beginObject().key("station").value(r.title).key("units").value(
      tide::heightUnitName(r.station.unit));
  j.key("reference").value(zero).key("z0").value(z0);
  j.key("nodal").value(r.nodal).key("pace").value(r.pace);
  j.key("without_nodal_rule").beginArray();
  for (const std::string& name : r.withoutRule) j.value(name);
  j.endArray();
  // The span includes both ends, so 2000 runs to 2018. The 18 is kDatumYears - 1 and has to change
  // with that constant.
  j.key("from_year").value(first).key("to_year").value(first + 18);
  if (!referenceStation.empty())
    j.key("reference_station").value(referenceStation).key("method").value(method);
  j.key("datums").beginArray();
  for (const auto& [name, value] : rows) {
    // A datum the station does not publish is written as null beside the computed value, so the
    // eight rows are present in each answer.
    auto it = datums.published.find(name);
    j.beginObject().key("name").value(name).key("computed").value(value).key("published");
    if (it != datums.published.end())
      j.value(it->second);
    else
      j.null();
    j.endObject();
  }
  j.endArray().endObject();
  const std::lock_guard lock(cache.mutex);
  // At 256 answers the whole cache is dropped, which bounds its memory without tracking use. If
  // another request stored the same key in the meantime, emplace keeps that answer and it is the
  // one returned, copied before the lock is released.
  if (cache.answers.size() >= 256) cache.answers.clear();
  return cache.answers.emplace(key, j.text()).first->second;
}

}  // namespace

StationSearch stationSearch(const ServiceData& data, const Query& q) {
  StationSearch search;
  tide::StationQuery& query = search.query;
  if (const auto text = parameter(q, "search")) query.text = *text;
  if (const auto near = parameter(q, "near")) {
    // Only the first comma splits the text, so "1,2,3" leaves "2,3" as the longitude, which
    // numberOf refuses. Without a comma both halves are empty and the same message follows.
    const auto comma = near->find(',');
    const auto lat = comma == std::string::npos ? std::nullopt : numberOf(near->substr(0, comma));
    const auto lon = comma == std::string::npos ? std::nullopt : numberOf(near->substr(comma + 1));
    if (!lat || !lon)
      refuse("near",
             "near takes LAT,LON in degrees north and east (48.38,-4.49), not '" + *near + "'");
    if (*lat < -90 || *lat > 90)
      refuse("near", "near: latitude " + *near + " is outside -90 to 90 degrees");
    // Both ways of counting longitude are taken: -4.49 and 355.51 name the same meridian. The
    // value is passed on as given.
    if (*lon < -180 || *lon > 360)
      refuse("near", "near: longitude " + *near + " is outside -180 to 360 degrees");
    query.latitude = *lat;
    query.longitude = *lon;
  }
  // Read after near because a radius needs a centre: the test of query.latitude below works only
  // once near has been handled.
  if (const auto within = parameter(q, "within")) {
    const auto km = numberOf(*within);
    if (!km || *km < 0)
      refuse("within", "within takes a distance in km, 0 or more, not '" + *within + "'");
    if (!query.latitude) refuse("within", "within needs near=LAT,LON");
    query.withinKm = *km;
  }
  if (const auto limit = parameter(q, "limit")) {
    const auto n = numberOf(*limit);
    // The range is tested on the double, before the cast to an unsigned size, where a negative or
    // huge value would not convert. Since the text is read as a number, "20.0" is accepted as 20
    // and "20.5" is refused.
    if (!n || *n < 1 || *n != std::floor(*n) || *n > static_cast<double>(kMaxStationsListed))
      refuse("limit", "limit takes a whole number from 1 to 1000, not '" + *limit + "'");
    query.limit = static_cast<std::size_t>(*n);
  }
  if (const auto kind = parameter(q, "kind")) {
    if (*kind == "tide")
      query.kind = tide::StationKind::tide;
    else if (*kind == "current")
      query.kind = tide::StationKind::current;
    else
      refuse("kind", "kind must be tide or current, not '" + *kind + "'");
  }
  if (const auto type = parameter(q, "type")) {
    if (*type == "reference")
      query.subordinate = false;
    else if (*type == "subordinate")
      query.subordinate = true;
    else
      refuse("type", "type must be reference or subordinate, not '" + *type + "'");
  }
  try {
    search.found = tide::searchStations(*data.stations, query);
  } catch (const std::invalid_argument& e) {
    // The search does not say which parameter it objects to, so the refusal names near when a
    // position was given and search otherwise.
    refuse(query.latitude ? "near" : "search", e.what());
  }
  return search;
}

std::vector<tide::TideExtreme> extremesIn(const tide::StationCurve& curve, const StationRequest& r,
                                          Instant start, Instant end) {
  return withPredictor(
      r, [&] { return curve.extremes(tide::julianDayOf(start), tide::julianDayOf(end)); });
}

std::vector<tide::TideExtreme> extremesIn(const ServiceData& data, const StationRequest& r,
                                          Instant start, Instant end) {
  return extremesIn(stationCurve(data, r, start, end), r, start, end);
}

std::vector<tide::CurrentEvent> currentEventsIn(const ServiceData& data, const StationRequest& r,
                                                Instant start, Instant end) {
  std::vector<tide::CurrentEvent> all = withPredictor(r, [&] {
    try {
      return tide::stationCurrentEvents(*data.model, r.station, r.options, tide::julianDayOf(start),
                                        tide::julianDayOf(end));
    } catch (const tide::CurrentStationError& e) {
      refuse("station", r.title + ": " + e.what(), 422);
    }
  });
  // Events come in the record's own unit and are converted here once, for currentTable and
  // extremesAnswer alike; callers must not apply speedFactor again.
  for (tide::CurrentEvent& e : all) e.speed *= r.speedFactor;
  return all;
}

std::vector<double> floodSpeeds(const ServiceData& data, const StationRequest& r,
                                const tide::TimeGrid& grid) {
  const tide::CurrentPrediction& c = *r.current;
  const tide::TidePredictor p = withPredictor(r, [&] {
    // The false asks for the flood axis even when the station is rotary, so the result is one
    // signed speed per point. The predictor's span ends at the grid's last point, count - 1 steps
    // from the start, so the grid needs at least one point.
    return tide::currentPredictor(*data.model, c, false, grid.startJd, grid.timeOf(grid.count - 1));
  });
  std::vector<double> speeds;
  speeds.reserve(static_cast<size_t>(grid.count));
  p.predict(grid, [&](std::span<const double>, std::span<const double> x) {
    for (double v : x) speeds.push_back(tide::currentSpeed(v, c.squared) * r.speedFactor);
  });
  return speeds;
}

// Groups events as tideTable groups extremes, by the rounded minute and not by the exact second,
// so that the date and the hh:mm shown always belong together.
std::vector<CurrentDay> currentTable(const ServiceData& data, const StationRequest& r,
                                     const MonthSpan& month) {
  std::vector<CurrentDay> days;
  for (const tide::CurrentEvent& e : currentEventsIn(data, r, month.start, month.end)) {
    const Instant second(tide::secondOfJulianDay(e.jd));
    const std::string minute =
        isoText(Instant(std::chrono::round<std::chrono::minutes>(second)), r.zone);
    const std::string date = minute.substr(0, 10);
    if (days.empty() || days.back().date != date) days.push_back({date, {}});
    days.back().entries.push_back({isoText(second, r.zone), minute.substr(11, 5), e});
  }
  return days;
}

std::string datumText(const StationRequest& r, const tide::StationCurve& curve) {
  const std::string& reference = curve.reference();
  // Mean sea level is tested first, so it is worded this way even for a request whose chartDatum
  // flag is set.
  if (reference == "MSL") return "mean sea level (MSL)";
  return r.chartDatum ? reference + " (chart datum)" : reference;
}

std::vector<TableDay> tideTable(const tide::StationCurve& curve, const StationRequest& r,
                                const MonthSpan& month) {
  std::vector<TableDay> days;
  for (const tide::TideExtreme& e : extremesIn(curve, r, month.start, month.end)) {
    const Instant second(tide::secondOfJulianDay(e.jd));
    // Rounding can carry an event over midnight: a high water at 23:59:40 on the 3rd is listed
    // under the 4th at 00:00, while its time field still reads 23:59:40 on the 3rd. Taking the
    // date from the unrounded time would put 00:00 at the end of the wrong day.
    const Instant toMinute(std::chrono::round<std::chrono::minutes>(second));
    const std::string minute = isoText(toMinute, r.zone);
    // The positions rely on isoText's fixed layout, YYYY-MM-DD in the first ten characters and
    // hh:mm from the twelfth.
    const std::string date = minute.substr(0, 10);
    // Comparing with the last day alone is enough because the extremes come in time order. A day
    // without an extreme gets no entry, so the list can skip dates.
    if (days.empty() || days.back().date != date) days.push_back({date, {}});
    days.back().entries.push_back(
        {isoText(second, r.zone), minute.substr(11, 5), e.height, e.high});
  }
  return days;
}

bool apiAnswer(const ServiceData& data, const std::string& path, const Query& query,
               std::string& body) {
  static const std::map<std::string, std::string (*)(const ServiceData&, const Query&)> kEndpoints =
      {{"/api/stations", stationsAnswer},    {"/api/station", stationAnswer},
       {"/api/extremes", extremesAnswer},    {"/api/timeline", timelineAnswer},
       {"/api/tide-table", tideTableAnswer}, {"/api/datums", datumsAnswer}};
  // The path must match exactly. When it does not, body is left as it was and the query is not
  // looked at; a handler that refuses also leaves body untouched, since it is assigned only from a
  // finished answer.
  const auto it = kEndpoints.find(path);
  if (it == kEndpoints.end()) return false;
  body = it->second(data, query);
  return true;
}

}  // namespace web
