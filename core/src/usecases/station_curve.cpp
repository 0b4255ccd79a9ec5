/*
 * Gives one interface to two kinds of tide curve: a station with its own harmonic constants, and a
 * subordinate station whose tide is its reference's with offsets applied. resolveReference first
 * pairs a subordinate with its reference in a common height unit, and the StationCurve constructor
 * then sets up either a direct predictor or a secondary curve over the reference's predictor.
 * Later calls go to whichever of the two was set up. The datum helpers decide which level the
 * heights are measured from, and stationDatums runs the finished curve over whole years.
 */
#include "helixor/core/usecases/station_curve.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "helixor/core/errors.h"

namespace tide {

namespace {

// Gives "id (name)" when both exist and differ, otherwise the one that is there.
std::string titleOf(const Station& s) {
  if (!s.name.empty() && !s.id.empty() && s.name != s.id) return s.id + " (" + s.name + ")";
  return s.name.empty() ? s.id : s.name;
}

std::string lowerOf(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string numberText(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string minutesText(double m) {
  return (m >= 0 ? "+" : "") + numberText(m) + " min";
}

// The chart datum of a station when it is one of its datums.
std::optional<std::string> chartDatumOf(const Station& s) {
  // A named chart datum counts only if the station also gives its height and the name stands for a
  // level, since later code looks that height up.
  if (s.chartDatum.empty() || !s.datums.count(s.chartDatum) || notALevel(s.chartDatum))
    return std::nullopt;
  return s.chartDatum;
}

// Construction errors become StationPredictorError, apart from LatitudeAtEquator, which has to be
// caught first to pass through with its own type.
TidePredictor predictorOf(const ConstituentModel& model, PredictionRequest request, double startJd,
                          double endJd) {
  try {
    return TidePredictor(model, std::move(request), startJd, endJd);
  } catch (const LatitudeAtEquator&) {
    throw;
  } catch (const std::invalid_argument& e) {
    throw StationPredictorError(e.what());
  }
}

}  // namespace

StationToPredict resolveReference(Station station, const ReferenceFinder& find) {
  StationToPredict p;
  // A station without offsets is complete in itself and leaves the reference empty.
  if (!station.offsets) {
    p.station = std::move(station);
    return p;
  }
  const std::string who = "the subordinate station " + titleOf(station);
  // This refers into station, so it must not be used after station is moved into the result; the
  // title in who is built early for the same reason.
  const std::string& ref = station.offsets->reference;
  if (ref.empty())
    throw StationFileError(who +
                           " names no reference station, and its tide is its reference's "
                           "with its offsets applied");
  Station reference;
  // The missing finder and a failed search both raise StationFileError, so one handler adds the
  // subordinate's name and the cause to either. Other exception types pass through.
  try {
    if (!find) throw StationFileError("no source of stations to find it in");
    reference = find(ref);
  } catch (const StationFileError& e) {
    throw StationFileError(who + ": its reference station " + ref +
                           " cannot be found, and its tide is its reference's with its offsets "
                           "applied (" +
                           e.what() + ")");
  }
  // References go one level deep: a chain of subordinates is refused, not followed.
  if (reference.offsets)
    throw StationFileError(who + ": its reference " + ref +
                           " is itself a subordinate station, not a station of constants");
  if (station.kind == StationKind::current) {
    // A current's events are its reference current's moved by its offsets; speeds keep
    // the reference's units.
    if (reference.kind != StationKind::current || !reference.current)
      throw StationFileError(who + ", a current station: its reference " + ref +
                             " is not a current station");
    p.reference = std::move(reference);
    p.station = std::move(station);
    return p;
  }
  if (reference.kind != StationKind::tide)
    throw StationFileError(who + ": its reference " + ref + " is not a tide station");
  // Height differences are in the subordinate's unit, so the reference's heights are brought to
  // that unit before the two are combined.
  p.reference = inUnit(std::move(reference), station.unit);
  p.station = std::move(station);
  return p;
}

// Both stations are converted together, which keeps the match of units made by resolveReference.
StationToPredict inUnit(StationToPredict s, HeightUnit unit) {
  s.station = inUnit(std::move(s.station), unit);
  if (s.reference) s.reference = inUnit(std::move(*s.reference), unit);
  return s;
}

SecondaryOffsets secondaryOffsetsOf(const StationOffsets& o) {
  const std::optional<bool> ratios = heightOffsetsAreRatios(o);
  if (!ratios)
    throw StationFileError("height offsets of type \"" + o.heightType +
                           "\": neither ratios nor differences");
  SecondaryOffsets s;
  s.highMinutes = o.highTime.value_or(0);
  s.lowMinutes = o.lowTime.value_or(0);
  s.kind = *ratios ? HeightOffsetKind::ratio : HeightOffsetKind::difference;
  // A missing height offset must change nothing, which means 1 for a ratio and 0 for a difference.
  const double none = *ratios ? 1 : 0;
  s.high = o.highHeight.value_or(none);
  s.low = o.lowHeight.value_or(none);
  // Checked before the ratios, so that a NaN is reported as not finite and not as a ratio below 0.
  for (const double v : {s.highMinutes, s.lowMinutes, s.high, s.low})
    if (!std::isfinite(v)) throw StationFileError("an offset is not a finite number");
  // The message names the ratio at fault: with high 1.1 and low 0 it reports 0; if both fail it
  // reports the high one.
  if (*ratios && !(s.high > 0 && s.low > 0))
    throw StationFileError("a height ratio of " + numberText(s.high > 0 ? s.low : s.high) +
                           ": the ratios must be above 0");
  return s;
}

// An empty result means heights about the mean level. Only "msl" and "chart" are matched in any
// case; other names come back as typed and must match the station's spelling later. A datum the
// station lists under the typed spelling of "msl" wins over the mean level.
std::optional<std::string> datumNamed(const Station& station, const std::string& option) {
  const std::string key = lowerOf(option);
  // A subordinate's heights are above its chart datum only: its mean level is not at hand.
  if (key == "msl" && !station.offsets && !station.datums.count(option)) return std::nullopt;
  if (key == "chart") {
    if (const auto chart = chartDatumOf(station)) return chart;
    throw StationOptionError(StationOptionError::Kind::noChartDatum, option, "",
                             levelNames(station));
  }
  return option;
}

std::optional<std::string> tableDatum(const Station& station) {
  // The chart datum of a subordinate need not be among its datums. If it is unnamed, the word
  // "chart" is returned, which the StationCurve constructor accepts.
  if (station.offsets)
    return station.chartDatum.empty() ? std::string("chart") : station.chartDatum;
  return chartDatumOf(station);
}

// Exactly one of predictor_ and secondary_ is filled when this returns, and the other methods
// depend on it: they test predictor_ and otherwise use secondary_ unchecked.
StationCurve::StationCurve(const ConstituentModel& model, const StationToPredict& s,
                           const StationPredictionOptions& options, double startJd, double endJd,
                           const ExtremeOptions& extremes)
    : extremeOptions_(extremes) {
  if (!s.station.offsets) {
    const StationPrediction p = stationPrediction(s.station, options);
    reference_ = p.reference;
    nodal_ = p.nodal;
    method_ = "harmonic constants";
    predictor_.emplace(predictorOf(model, p.request, startJd, endJd));
    return;
  }
  if (!s.reference) throw std::invalid_argument("a subordinate station without its reference");
  const Station& ref = *s.reference;
  const SecondaryOffsets o = secondaryOffsetsOf(*s.station.offsets);
  // The subordinate's heights are above its chart datum, the frame of the offsets.
  const std::string own = !s.station.chartDatum.empty() ? s.station.chartDatum
                          : chartDatumOf(ref)           ? *chartDatumOf(ref)
                                                        : std::string();
  // The offsets yield heights above one level only, so the option may be "chart" or that level's
  // own name and nothing else.
  if (options.datum && lowerOf(*options.datum) != "chart" && *options.datum != own)
    throw StationOptionError(StationOptionError::Kind::unknownDatum, *options.datum, "",
                             own.empty() ? std::string("its chart datum") : own);
  StationPredictionOptions refOptions = options;
  // The caller's datum concerns the subordinate; the reference is predicted above its own chart
  // datum.
  refOptions.datum = chartDatumOf(ref);
  // A ratio depends on where zero lies: x0.8 takes 4 m above chart datum to 3.2 m, but the same
  // water read as 2 m about the mean to 1.6 m. Differences can still be added to heights about the
  // mean level.
  if (!refOptions.datum && o.kind == HeightOffsetKind::ratio)
    throw std::invalid_argument(
        "the subordinate's height ratios apply to heights above its reference's chart datum, "
        "and its reference " +
        titleOf(ref) + " names none among its datums (" + levelNames(ref) + ")");
  const StationPrediction p = stationPrediction(ref, refOptions);
  nodal_ = p.nodal;
  const std::string frame = refOptions.datum ? *refOptions.datum : std::string("MSL");
  // The subordinate's own datum name labels the heights when there is one; otherwise they carry
  // the name of the reference's frame.
  reference_ = own.empty() ? frame : own;
  referenceStation_ = titleOf(ref);
  // Formats one pair of offsets, such as "+10 min x0.8" for a ratio or "+10 min +0.3" and the unit
  // for a difference.
  auto one = [&](double minutes, double by) {
    return minutesText(minutes) + " " +
           (o.kind == HeightOffsetKind::ratio
                ? "x" + numberText(by)
                : (by >= 0 ? "+" : "") + numberText(by) + " " + heightUnitName(s.station.unit));
  };
  method_ = "offsets from " + referenceStation_ + ": high water " + one(o.highMinutes, o.high) +
            ", low water " + one(o.lowMinutes, o.low) + ", " +
            (o.kind == HeightOffsetKind::ratio ? "ratios" : "differences") + " of heights above " +
            frame + ", interpolated between high and low water";
  // Interpolating near the ends of the span takes high and low waters from beyond it, moved by the
  // time offsets. The margin is one day plus the largest offset, and the reference's predictor
  // gets twice that on each side: 90 minutes gives 1.0625, so 2.125 days.
  const double margin = 1.0 + std::max(std::fabs(o.highMinutes), std::fabs(o.lowMinutes)) / 1440.0;
  secondary_.emplace(predictorOf(model, p.request, startJd - 2 * margin, endJd + 2 * margin), o,
                     startJd, endJd, extremes);
}

double StationCurve::valueAt(double jd) const {
  return predictor_ ? predictor_->valueAt(jd) : secondary_->valueAt(jd);
}

void StationCurve::valuesAt(std::span<const double> julianDays, std::span<double> out) const {
  if (predictor_) return predictor_->valuesAt(julianDays, out);
  secondary_->valuesAt(julianDays, out);
}

// The thread count reaches the harmonic predictor only; the secondary curve is called without it.
void StationCurve::predict(const TimeGrid& grid, const ValueBlockSink& sink,
                           unsigned threads) const {
  if (predictor_) return predictor_->predict(grid, sink, threads);
  secondary_->predict(grid, sink);
}

// The search options are those fixed at construction: passed here for a predictor, already held by
// the secondary curve otherwise.
void StationCurve::extremes(double startJd, double endJd, const ExtremeSink& sink) const {
  if (predictor_) return findExtremes(*predictor_, startJd, endJd, sink, extremeOptions_);
  secondary_->extremes(startJd, endJd, sink);
}

std::vector<TideExtreme> StationCurve::extremes(double startJd, double endJd) const {
  std::vector<TideExtreme> all;
  extremes(startJd, endJd, [&](const TideExtreme& e) { all.push_back(e); });
  return all;
}

StationDatums stationDatums(const ConstituentModel& model, const StationToPredict& s, int firstYear,
                            int years, const StationDatumOptions& options) {
  // Stations with their own constants go to the overload that works from a Station and also fills
  // in the published levels.
  if (!s.station.offsets) return stationDatums(model, s.station, firstYear, years, options);
  StationDatums d;
  try {
    d.span = yearSpan(firstYear, years);
  } catch (const std::invalid_argument& e) {
    throw DatumSpanError(e.what());
  }
  StationPredictionOptions prediction;
  prediction.nodal = options.nodal;
  prediction.pace = options.pace;
  prediction.datum = options.datum;
  const StationCurve curve(model, s, prediction, d.span.startJd, d.span.endJd,
                           options.datums.extremes);
  d.nodal = curve.nodal();
  // computeDatums is given callbacks because a subordinate's heights come from the interpolated
  // curve, not from a predictor it could be handed.
  d.computed = computeDatums(
      [&](double a, double b, const ExtremeSink& sink) { curve.extremes(a, b, sink); },
      [&](const TimeGrid& g, const ValueBlockSink& sink) { curve.predict(g, sink); },
      d.span.startJd, d.span.endJd, options.datums);
  return d;
}

}  // namespace tide
