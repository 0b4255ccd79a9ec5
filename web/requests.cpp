/*
 * Turns the text parameters of a query into checked values: a station ready to predict, its tide
 * curve, an instant, a duration or a month. stationRequest looks the station up, settles its
 * units, nodal rule, datum and zone, and returns them in one StationRequest, with currents
 * branching off early to currentRequest. stationCurve then predicts from that request's target and
 * options, while timeParameter and monthParameter need a Zone first, such as the request's. Input
 * that cannot be used ends in a thrown RequestRefused carrying a status, the parameter at fault
 * and the reason.
 */
#include "web/requests.h"

#include <algorithm>
#include <cstdio>

#include "helixor/core/errors.h"
#include "helixor/core/nodal/nodal.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/time/calendar.h"
#include "helixor/core/time/instants.h"
#include "helixor/core/time/time_text.h"

namespace web {

namespace {

// The default 400 is for a malformed value; callers pass 404 for a station not found and 422 for
// one found whose record cannot serve the request. Being [[noreturn]], it lets callers use a value
// straight after the check that guards it.
[[noreturn]] void refuse(const std::string& name, const std::string& why, int status = 400) {
  throw RequestRefused{status, name, why, {}};
}

}  // namespace

// An empty optional means the name is absent and nothing else: `tz=` with no value and a name
// given twice are both refused, so callers need not test for an empty string.
std::optional<std::string> parameter(const Query& query, const std::string& name) {
  const auto [first, last] = query.equal_range(name);
  if (first == last) return std::nullopt;
  if (std::next(first) != last) refuse(name, name + " is given more than once");
  if (first->second.empty()) refuse(name, name + " needs a value");
  return first->second;
}

std::string requiredParameter(const Query& query, const std::string& name) {
  const auto value = parameter(query, name);
  if (!value) refuse(name, name + " is required");
  return *value;
}

void onlyParameters(const Query& query, const std::vector<std::string>& known) {
  for (const auto& [name, value] : query)
    if (std::find(known.begin(), known.end(), name) == known.end())
      refuse(
          name, "no parameter " + name + " here (it takes " + [&] {
            // Joins the names in the order given: {"station", "month"} becomes "station, month".
            std::string all;
            for (const std::string& k : known) all += (all.empty() ? "" : ", ") + k;
            return all.empty() ? std::string("none") : all;
          }() + ")");
}

namespace {

// A datum or convention the station cannot be predicted with, naming the parameter.
[[noreturn]] void optionRefused(const StationRequest& r, const std::string& stationParameter,
                                const std::string& id, const tide::StationOptionError& e) {
  const std::string levels =
      e.levels().empty() ? " (it gives none)" : " (it gives " + e.levels() + ")";
  // Each case ends in refuse, which does not return, so none falls through to the next. A kind not
  // listed here reaches the throw below and leaves as a StationOptionError.
  switch (e.kind()) {
    case tide::StationOptionError::Kind::satellitesWithoutLatitude:
      refuse(stationParameter, id + " takes the satellites' factors and gives no latitude", 422);
    case tide::StationOptionError::Kind::datumNotALevel:
      refuse("datum", e.datum() + " is " + e.why() + ", not a level" + levels);
    case tide::StationOptionError::Kind::unknownDatum:
      if (r.station.offsets)
        refuse("datum", "the heights of " + id + ", a subordinate station, are above its chart " +
                            "datum (" + e.levels() + ") only");
      refuse("datum", e.datum() + " is not a datum of " + id + levels);
    case tide::StationOptionError::Kind::noChartDatum:
      refuse("datum", id + " names no chart datum among its datums" + levels);
  }
  throw e;
}

// tz=, else the station's own zone when `stationZone`, else UTC.
void zoneOf(StationRequest& r, const Query& query, const std::string& stationParameter,
            bool stationZone) {
  // Since parameter refuses an empty value, an empty string here means that tz= was not given.
  std::string zone = parameter(query, "tz").value_or("");
  if (zone.empty() && stationZone) zone = r.station.timezone;
  try {
    r.zone = Zone::named(zone);
  } catch (const ZoneError& e) {
    // Without tz= the name that failed came from the station's record, so the station's parameter
    // is blamed instead.
    refuse(query.count("tz") ? "tz" : stationParameter, e.what());
  }
}

// A current station's request: its speeds' unit (units=: kn, m/s or cm/s), no datum, its
// prediction as the batch commands make it (tide::currentPrediction).
void currentRequest(StationRequest& r, const Query& query, const std::string& stationParameter,
                    const std::string& id, DatumDefault datum) {
  const tide::Station& s = r.station;
  if (s.offsets)
    refuse(stationParameter,
           id + " is a subordinate current station (offsets from " + s.offsets->reference +
               "): its offsets are not applied yet; ask for " + s.offsets->reference + " instead",
           422);
  // Stays empty when units= is absent, and the prediction's own unit is then used below.
  std::optional<tide::SpeedUnit> unit;
  if (const auto units = parameter(query, "units")) {
    if (*units == "m" || *units == "ft")
      refuse("units", "units " + *units + " is a unit of heights: " + id +
                          " is a current station (kn, m/s or cm/s)");
    // A knots-squared name is turned into no unit, so the next check refuses it like an unknown
    // one.
    unit = tide::isKnotsSquared(*units) ? std::nullopt : tide::speedUnitNamed(*units);
    if (!unit)
      refuse("units", "units of a current's speed must be kn, m/s or cm/s, not '" + *units + "'");
  }
  // With DatumDefault::none a datum= is passed over here, as it is for tide stations.
  if (datum != DatumDefault::none && query.count("datum"))
    refuse("datum", id + " is a current station: its speeds are about nought, no datum");
  if (s.constituents.empty())
    refuse(stationParameter, id + " has no constituent the prediction can use", 422);
  r.target.station = s;
  r.title = s.name.empty() ? s.id : s.name;
  r.nodal = s.nodal.value_or("formulas");
  // Must be set before currentPrediction, which reads these options.
  r.options.nodal = tide::stationNodal(s);
  try {
    r.current = tide::currentPrediction(s, r.options);
  } catch (const tide::CurrentStationError& e) {
    refuse(stationParameter, id + ": " + e.what(), 422);
  } catch (const tide::StationOptionError& e) {
    optionRefused(r, stationParameter, id, e);
  }
  r.speedUnit = unit.value_or(r.current->unit);
  // The ratio of the two units' sizes in metres per second, to multiply the predicted speeds by:
  // from m/s to cm/s it is 1 / 0.01 = 100, and with no units= given it is 1.
  r.speedFactor = tide::metresPerSecondIn(r.current->unit) / tide::metresPerSecondIn(r.speedUnit);
  r.pace = tide::paceName(r.current->alongFlood.pace);
}

}  // namespace

// The order matters: the station is read before its units are converted, the conversion comes
// before the constants and datum are taken, and the zone is last because it may fall back on the
// station's own. Several faults in one query are therefore reported one at a time, in this order.
StationRequest stationRequest(const ServiceData& data, const Query& query,
                              const std::string& stationParameter, DatumDefault datum,
                              bool stationZone) {
  StationRequest r;
  const std::string id = requiredParameter(query, stationParameter);
  std::optional<FoundStation> place;
  try {
    place = findStation(*data.stations, data.installed.get(), id);
  } catch (const tide::AmbiguousStationError& e) {
    // Built by hand because refuse always leaves the candidates empty; here they list the stations
    // the name could mean.
    RequestRefused refusal{404, stationParameter, e.what(), {}};
    for (const tide::StationEntry& c : e.candidates()) refusal.candidates.push_back({c.id, c.name});
    throw refusal;
  }
  if (!place) refuse(stationParameter, noSuchStation(id), 404);
  try {
    r.station = place->directory->station(place->place);
  } catch (const tide::StationFileError& e) {
    refuse(stationParameter, e.what(), 422);
  }
  // A record its catalogue lists as a current's and reads as a tide's is neither.
  if (place->directory->entry(place->place).kind != r.station.kind)
    refuse(stationParameter,
           id + " is listed as a current station but its record is read as a tide's", 422);
  // Currents leave here, before the height units and datum rules below, which do not apply to
  // them.
  if (r.station.kind == tide::StationKind::current) {
    currentRequest(r, query, stationParameter, id, datum);
    zoneOf(r, query, stationParameter, stationZone);
    return r;
  }
  try {
    // A subordinate's reference is looked up in the same two sources as the station itself.
    r.target = tide::resolveReference(r.station, [&](const std::string& q) {
      return lookUpStation(*data.stations, data.installed.get(), q);
    });
  } catch (const tide::StationFileError& e) {
    refuse(stationParameter, e.what(), 422);
  }
  if (const auto units = parameter(query, "units")) {
    if (*units != "m" && *units != "ft")
      refuse("units", "units must be m or ft, not '" + *units + "'");
    r.target = tide::inUnit(std::move(r.target),
                            *units == "m" ? tide::HeightUnit::metres : tide::HeightUnit::feet);
  }
  // Taken again from the target so that the station agrees with any conversion just made. The
  // reference `constants` below points into r, so neither r.target nor r.station may be replaced
  // after it is bound.
  r.station = r.target.station;
  // The constants predicted: the station's own, or a subordinate's reference's.
  const tide::Station& constants = r.target.reference ? *r.target.reference : r.station;
  if (constants.constituents.empty())
    refuse(stationParameter, id + " has no constituent the prediction can use", 422);
  r.title = r.station.name.empty() ? r.station.id : r.station.name;
  r.nodal = constants.nodal.value_or("formulas");
  r.options.nodal = tide::stationNodal(constants);
  try {
    // The pace and the rules of the constants predicted (the station's own, else its
    // reference's), as the batch commands name them.
    tide::StationPredictionOptions own = r.options;
    // The constants may be the reference's, whereas a datum belongs to the station asked for, so
    // the pace is found with none set.
    own.datum.reset();
    const tide::StationPrediction p = tide::stationPrediction(constants, own);
    r.pace = tide::paceName(p.pace);
    // Under any other nodal rule withoutRule keeps its initial value.
    if (p.nodal == tide::Nodal::formulas) {
      std::vector<size_t> indices;
      for (const tide::StationConstant& c : constants.constituents) indices.push_back(c.index);
      r.withoutRule = tide::withoutFormulaRule(*data.model, indices);
    }
    // With DatumDefault::none a datum= is neither read nor checked here.
    const auto asked = datum == DatumDefault::none ? std::nullopt : parameter(query, "datum");
    if (asked) {
      r.options.datum = tide::datumNamed(r.station, *asked);
      r.chartDatum = *asked == "chart";
    } else if (datum == DatumDefault::chartDatum) {
      r.options.datum = tide::tableDatum(r.station);
      // When the station has no table datum the option stays empty and the heights are not marked
      // as above chart datum.
      r.chartDatum = r.options.datum.has_value();
    }
    // A subordinate's heights are above its chart datum whatever is asked.
    if (r.station.offsets) r.chartDatum = true;
    // A subordinate is left out because its constants are its reference's, so r.reference keeps
    // its initial value.
    if (!r.station.offsets) r.reference = tide::stationPrediction(r.station, r.options).reference;
  } catch (const tide::StationOptionError& e) {
    optionRefused(r, stationParameter, id, e);
  }
  zoneOf(r, query, stationParameter, stationZone);
  return r;
}

tide::StationCurve stationCurve(const ServiceData& data, const StationRequest& r, Instant start,
                                Instant end) {
  try {
    // The curve takes its span as Julian days, so both instants are converted first.
    return tide::StationCurve(*data.model, r.target, r.options, tide::julianDayOf(start),
                              tide::julianDayOf(end));
  } catch (const tide::StationOptionError& e) {
    // An exception leaving this handler is not caught by the ones below it. Handlers are tried
    // from top to bottom, so the broad std::invalid_argument stays last.
    optionRefused(r, "station", r.title, e);
  } catch (const tide::LatitudeAtEquator& e) {
    refuse("station", r.title + ": " + e.what(), 422);
  } catch (const tide::StationPredictorError& e) {
    refuse("station", r.title + ": " + e.what(), 422);
  } catch (const std::invalid_argument& e) {
    // A subordinate's offsets that its reference's tide does not fit.
    refuse("station", r.title + ": " + e.what(), 422);
  }
}

Instant timeParameter(const Query& query, const std::string& name, const Zone& zone) {
  const std::string text = requiredParameter(query, name);
  try {
    const Instant t = readInstant(text, zone);
    // Checked inside the try so that an instant out of range is refused under the parameter's
    // name, like unreadable text.
    tide::checkJulianDayRange(tide::julianDayOf(t), name);
    return t;
  } catch (const std::invalid_argument& e) {
    refuse(name, name + ": " + e.what());
  }
}

std::chrono::seconds durationParameter(const Query& query, const std::string& name) {
  const std::string text = requiredParameter(query, name);
  try {
    // Text the reader rejects with std::invalid_argument becomes a 400 under the parameter's name.
    return std::chrono::seconds(tide::readDurationSeconds(text));
  } catch (const std::invalid_argument& e) {
    refuse(name, name + ": " + e.what());
  }
}

MonthSpan monthParameter(const std::string& t, const std::string& name, const Zone& zone) {
  int y = 0, m = 0;
  char end = 0;
  // The trailing %c catches leftovers: "2024-07" fills two fields and passes, while "2024-7x" has
  // the right length but fills three and is refused.
  if (t.size() != 7 || t[4] != '-' || std::sscanf(t.c_str(), "%4d-%2d%c", &y, &m, &end) != 2 ||
      y < 1 || y > 9999 || m < 1 || m > 12)
    refuse(name, name + ": '" + t + "' is not a month YYYY-MM (years 1 to 9999)");
  MonthSpan span{y, m, {}, {}};
  // Midnight of the zone on the first of the month and of the next.
  auto firstOf = [&](int yy, int mm) {
    // Lets the caller ask for month m + 1 without care: December 2024 arrives as (2024, 13) and
    // becomes January 2025.
    if (mm > 12) yy += 1, mm = 1;
    const double jd = tide::monthStartJulianDay(yy, mm);
    char b[48];
    std::snprintf(b, sizeof b, "%04d-%02d-01", yy, mm);
    try {
      // The Julian day gives the wall-clock midnight, which the zone turns into an instant; if it
      // cannot, the month is refused.
      return zone.instantOf(tide::secondOfJulianDay(jd), b);
    } catch (const ZoneError& e) {
      refuse(name, e.what());
    }
  };
  // The end is the next month's start, and each midnight is converted by itself, so a clock change
  // alters the length: March 2024 in New York lasts 743 hours, not 744. Do not derive the end by
  // adding days.
  span.start = firstOf(y, m);
  span.end = firstOf(y, m + 1);
  try {
    tide::checkJulianDayRange(tide::julianDayOf(span.start), name);
    // The end needs its own check, since for 9999-12 it falls in year 10000, past the years
    // accepted above.
    tide::checkJulianDayRange(tide::julianDayOf(span.end), name);
  } catch (const std::invalid_argument& e) {
    refuse(name, e.what());
  }
  return span;
}

}  // namespace web
