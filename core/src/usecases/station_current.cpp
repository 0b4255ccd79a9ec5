/*
 * Turns a station's current constants into signed speeds along the flood axis and, when a minor
 * axis is given, into east and north components. currentPrediction checks the station and builds
 * the requests, currentPredictor makes a predictor from one of them, and stationCurrentEvents
 * searches the along-axis curve for events. A subordinate station has no curve here: its
 * reference's events are computed over a wider span, moved by the offsets and then cut to the span
 * asked for. Directions are compass bearings in degrees.
 */
#include "helixor/core/usecases/station_current.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <sstream>

#include "helixor/core/errors.h"
#include "helixor/core/usecases/station_events.h"

namespace tide {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// The lag enters with a minus sign, so lagOf has to negate the argument to get it back: a lag of
// 270 gives an argument of +90 degrees, and lagOf returns -90 + 360 = 270.
std::complex<double> phasor(double amplitude, double phaseLag) {
  return std::polar(amplitude, -phaseLag * kRad);
}

double lagOf(std::complex<double> z) {
  const double g = std::fmod(-std::arg(z) / kRad + 360.0, 360.0);
  return g >= 360.0 ? 0.0 : g;
}

}  // namespace

// The arguments of atan2 are east then north, which measures clockwise from north: u = 1, v = 0
// gives 90, and u = -1, v = 0 gives -90, wrapped to 270. Still water has no direction and gives 0.
double flowDirection(double u, double v) {
  if (u == 0 && v == 0) return 0;
  const double d = std::fmod(std::atan2(u, v) / kRad + 360.0, 360.0);
  return d >= 360.0 ? 0.0 : d;
}

CurrentPrediction currentPrediction(const Station& station,
                                    const StationPredictionOptions& options) {
  if (station.kind != StationKind::current || !station.current)
    throw CurrentStationError("not a current station");
  if (options.datum)
    throw CurrentStationError("a current station has no datum: its speeds are about nought");
  const StationCurrent& c = *station.current;
  // Both the rotation to east and north and the default ebb direction are built on this bearing,
  // so nothing can be assumed in its place.
  if (!c.floodDirection) throw CurrentStationError("the current station gives no flood direction");
  // Called directly because stationPrediction refuses current stations.
  StationPrediction p = detail::stationConstants(station, options);
  CurrentPrediction r;
  r.nodal = p.nodal;
  r.alongFlood = std::move(p.request);
  // With no datum the Z0 from stationConstants is nought, so the mean flow takes its place as the
  // constant term of the speed.
  r.alongFlood.Z0 = c.meanFlow;
  r.floodDirection = *c.floodDirection;
  // Without its own ebb direction the ebb runs opposite the flood: a flood towards 250 gives 430,
  // wrapped to 70.
  r.ebbDirection = c.ebbDirection ? *c.ebbDirection : std::fmod(r.floodDirection + 180.0, 360.0);
  r.squared = c.squared;
  r.unit = speedUnitNamed(station.currentUnits).value_or(SpeedUnit::knots);
  // eastNorth stays empty here, and currentPredictor relies on that to refuse u and v.
  if (c.minor.empty()) return r;
  // The rotation below adds speeds linearly, which does not hold for squared speeds.
  if (c.squared)
    throw CurrentStationError(
        "a hydraulic current (knots squared) is given along its axis only, not with a minor "
        "axis");
  // Per model index, the phasors along the major and the minor axis.
  std::map<size_t, std::pair<std::complex<double>, std::complex<double>>> axes;
  // Keeps the order of first appearance, major axis first, which the map would lose by sorting on
  // the index. A constituent given on one axis only keeps a zero phasor on the other.
  std::vector<size_t> order;
  for (const StationConstituent& k : r.alongFlood.constituents) {
    if (!axes.count(k.index)) order.push_back(k.index);
    axes[k.index].first = phasor(k.amplitude, k.phaseLag);
  }
  for (const StationConstant& k : c.minor) {
    if (!axes.count(k.index)) order.push_back(k.index);
    axes[k.index].second = phasor(k.amplitude, k.phase);
  }
  // The major axis points along (sin, cos) in east and north, the positive minor axis 90 degrees
  // to its left, along (-cos, sin). With a flood towards 0, u is -b and v is a; with a flood
  // towards 90, u is a and v is b.
  const double st = std::sin(r.floodDirection * kRad), ct = std::cos(r.floodDirection * kRad);
  // Copied whole to keep the nodal convention, latitude and pace; the constituents and the mean
  // are then replaced.
  PredictionRequest uv = r.alongFlood;
  uv.constituents.clear();
  // Its amplitudes and lags are matched by position to uv.constituents, so each pass of the loop
  // must push to all of them.
  ComponentConstants v;
  for (size_t index : order) {
    const auto [a, b] = axes[index];
    const std::complex<double> zu = st * a - ct * b, zv = ct * a + st * b;
    uv.constituents.push_back({index, std::abs(zu), lagOf(zu)});
    v.amplitude.push_back(std::abs(zv));
    v.phaseLag.push_back(lagOf(zv));
  }
  // The means turn through the same rotation as the phasors.
  uv.Z0 = st * c.meanFlow - ct * c.meanFlowAcross;
  v.mean = ct * c.meanFlow + st * c.meanFlowAcross;
  uv.moreComponents = {std::move(v)};
  r.eastNorth = std::move(uv);
  return r;
}

TidePredictor currentPredictor(const ConstituentModel& model, const CurrentPrediction& current,
                               bool eastNorth, double startJd, double endJd) {
  if (eastNorth && !current.eastNorth)
    throw std::logic_error("u and v of a current given along its axis only");
  // LatitudeAtEquator is caught first so that it leaves with its own type; other invalid arguments
  // become StationPredictorError with the same text.
  try {
    return TidePredictor(model, eastNorth ? *current.eastNorth : current.alongFlood, startJd,
                         endJd);
  } catch (const LatitudeAtEquator&) {
    throw;
  } catch (const std::invalid_argument& e) {
    throw StationPredictorError(e.what());
  }
}

std::vector<CurrentEvent> stationCurrentEvents(const ConstituentModel& model,
                                               const Station& station,
                                               const StationPredictionOptions& options,
                                               double startJd, double endJd,
                                               const ExtremeOptions& extremes) {
  const CurrentPrediction c = currentPrediction(station, options);
  const TidePredictor p = currentPredictor(model, c, false, startJd, endJd);
  std::vector<CurrentEvent> all = currentEvents(p, startJd, endJd, extremes);
  // Converted only after the search, which runs on the predicted quantity itself, squared or not.
  for (CurrentEvent& e : all) e.speed = currentSpeed(e.speed, c.squared);
  return all;
}

std::vector<CurrentEvent> subordinateStationCurrentEvents(const ConstituentModel& model,
                                                          const Station& reference,
                                                          const StationOffsets& offsets,
                                                          const StationPredictionOptions& options,
                                                          double startJd, double endJd) {
  const CurrentOffsets o = currentOffsetsOf(offsets);
  // An event outside the span can be moved into it, so the reference is searched further out by
  // the largest offset plus one minute: offsets of -30 and +45 minutes give 46 / 1440 of a day on
  // each side.
  const double margin =
      (std::max({std::abs(o.slackBeforeFloodMinutes), std::abs(o.slackBeforeEbbMinutes),
                 std::abs(o.maxFloodMinutes), std::abs(o.maxEbbMinutes)}) +
       1) /
      1440.0;
  const std::vector<CurrentEvent> all = subordinateCurrentEvents(
      stationCurrentEvents(model, reference, options, startJd - margin, endJd + margin), o);
  std::vector<CurrentEvent> inSpan;
  // Both bounds are exclusive: an event exactly at the start or the end is dropped.
  for (const CurrentEvent& e : all)
    if (e.jd > startJd && e.jd < endJd) inSpan.push_back(e);
  return inSpan;
}

CurrentPrediction subordinateCurrentPrediction(const Station& subordinate, const Station& reference,
                                               const StationPredictionOptions& options) {
  CurrentPrediction c = currentPrediction(reference, options);
  // Speeds and unit stay the reference's. An ebb direction given without a flood direction is not
  // used.
  if (subordinate.current && subordinate.current->floodDirection) {
    c.floodDirection = *subordinate.current->floodDirection;
    c.ebbDirection = subordinate.current->ebbDirection.value_or(
        std::fmod(*subordinate.current->floodDirection + 180.0, 360.0));
  }
  return c;
}

std::string subordinateCurrentMethod(const std::string& referenceTitle,
                                     const StationOffsets& offsets) {
  const CurrentOffsets o = currentOffsetsOf(offsets);
  // A stream drops trailing zeros, so 0.8 prints as 0.8 where std::to_string would give 0.800000.
  auto number = [](double x) {
    std::ostringstream s;
    s << x;
    return s.str();
  };
  auto minutes = [&](double m) { return (m >= 0 ? "+" : "") + number(m) + " min"; };
  return "offsets from " + referenceTitle + ": slack before flood " +
         minutes(o.slackBeforeFloodMinutes) + ", max flood " + minutes(o.maxFloodMinutes) + " x" +
         number(o.floodRatio) + ", slack before ebb " + minutes(o.slackBeforeEbbMinutes) +
         ", max ebb " + minutes(o.maxEbbMinutes) + " x" + number(o.ebbRatio) +
         " of the reference's events, no curve between them";
}

}  // namespace tide
