/*
 * Turns a station's stored constants and the caller's options into a prediction request. For the
 * nodal convention and the pace an explicit option comes first, then what the station states, then
 * a default. stationPrediction admits all but current stations, while detail::stationConstants
 * does the work for both kinds. The datum only shifts the constant term Z0 and leaves the
 * constituents as they are.
 */
#include "helixor/core/usecases/station_prediction.h"

#include "helixor/core/nodal/nodal.h"

namespace tide {

// The base class is initialised before the members, so the message can still read datum before it
// is moved. Kinds without their own wording share the "gives no level" text.
StationOptionError::StationOptionError(Kind kind, std::string datum, std::string why,
                                       std::string levels)
    : std::invalid_argument(
          kind == Kind::satellitesWithoutLatitude
              ? "the satellites' factors take the station's latitude, and it gives none"
          : kind == Kind::noChartDatum ? "the station names no chart datum among its datums"
                                       : "the station gives no level \"" + datum + "\""),
      kind_(kind),
      datum_(std::move(datum)),
      why_(std::move(why)),
      levels_(std::move(levels)) {}

Nodal stationNodal(const Station& station) {
  // The readers hold a convention by its name (nodalName): read back by the one reader.
  return station.nodal ? nodalNamed(*station.nodal).value_or(Nodal::formulas) : Nodal::formulas;
}

// The name is checked before the lookup, so one that is not a level is refused even if the station
// lists a number for it.
double datumHeight(const Station& station, const std::string& datum) {
  if (const auto why = notALevel(datum))
    throw StationOptionError(StationOptionError::Kind::datumNotALevel, datum, *why,
                             levelNames(station));
  const auto it = station.datums.find(datum);
  if (it == station.datums.end())
    throw StationOptionError(StationOptionError::Kind::unknownDatum, datum, "",
                             levelNames(station));
  return it->second;
}

StationPrediction stationPrediction(const Station& station,
                                    const StationPredictionOptions& options) {
  if (station.kind == StationKind::current) throw NotATideStation();
  return detail::stationConstants(station, options);
}

StationPrediction detail::stationConstants(const Station& station,
                                           const StationPredictionOptions& options) {
  StationPrediction p;
  // A station's convention name that is missing or not recognised ends up as formulas.
  p.nodal = options.nodal.value_or(stationNodal(station));
  p.request.convention = p.nodal;
  // Only the satellites convention is refused without a latitude; for the others a missing one is
  // passed on as 0.
  if (p.nodal == Nodal::satellites && !station.latitude)
    throw StationOptionError(StationOptionError::Kind::satellitesWithoutLatitude, "", "", "");
  p.request.latitude = station.latitude.value_or(0);
  // The pace asked for, else the one the station's constants were analysed with, else the
  // convention's.
  if (options.pace)
    p.pace = *options.pace;
  else if (const auto own = station.pace ? paceNamed(*station.pace) : std::nullopt)
    p.pace = *own;
  else
    p.pace = defaultPace(p.nodal);
  // A pace name on the station that paceNamed does not recognise counts as none, so the
  // convention's default applies.
  p.request.pace = p.pace;
  for (const StationConstant& c : station.constituents)
    p.request.constituents.push_back({c.index, c.amplitude, c.phase});
  // Without a datum this makes Z0 nought, so heights are about the mean level. With z0 at 3.2 and
  // a datum at 1.2, Z0 becomes 2.0.
  p.datumHeight = station.z0;
  if (options.datum) {
    p.reference = *options.datum;
    p.datumHeight = datumHeight(station, *options.datum);
  }
  // Heights above the station datum, less the reference's height above it.
  p.request.Z0 = station.z0 - p.datumHeight;
  return p;
}

}  // namespace tide
