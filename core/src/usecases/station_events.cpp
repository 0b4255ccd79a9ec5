/*
 * Predicts a tide station directly from its harmonic constants: a predictor for a span, the high
 * and low waters in it, and the datums computed over whole years. The constants always pass
 * through stationPrediction, which also turns away current stations, and then through predictorOf,
 * which settles the type of construction errors. stationDatums sets the zero of heights itself, so
 * that computed and published levels share one reference.
 */
#include "helixor/core/usecases/station_events.h"

#include <utility>

#include "helixor/core/errors.h"

namespace tide {

namespace {

TidePredictor predictorOf(const ConstituentModel& model, PredictionRequest request, double startJd,
                          double endJd) {
  // The order of the handlers matters: LatitudeAtEquator keeps its type, while other invalid
  // arguments are rethrown as StationPredictorError.
  try {
    return TidePredictor(model, std::move(request), startJd, endJd);
  } catch (const LatitudeAtEquator&) {
    throw;
  } catch (const std::invalid_argument& e) {
    throw StationPredictorError(e.what());
  }
}

}  // namespace

TidePredictor stationPredictor(const ConstituentModel& model, const Station& station,
                               const StationPredictionOptions& options, double startJd,
                               double endJd) {
  return predictorOf(model, stationPrediction(station, options).request, startJd, endJd);
}

void stationExtremes(const ConstituentModel& model, const Station& station,
                     const StationPredictionOptions& options, double startJd, double endJd,
                     const ExtremeSink& sink, const ExtremeOptions& extremes) {
  const TidePredictor p = stationPredictor(model, station, options, startJd, endJd);
  findExtremes(p, startJd, endJd, sink, extremes);
}

// Collects what the sink overload reports, in the order it reports it.
std::vector<TideExtreme> stationExtremes(const ConstituentModel& model, const Station& station,
                                         const StationPredictionOptions& options, double startJd,
                                         double endJd, const ExtremeOptions& extremes) {
  std::vector<TideExtreme> all;
  stationExtremes(
      model, station, options, startJd, endJd, [&](const TideExtreme& e) { all.push_back(e); },
      extremes);
  return all;
}

StationDatums stationDatums(const ConstituentModel& model, const Station& station, int firstYear,
                            int years, const StationDatumOptions& options) {
  StationDatums d;
  try {
    d.span = yearSpan(firstYear, years);
  } catch (const std::invalid_argument& e) {
    throw DatumSpanError(e.what());
  }
  // A name that is unknown or not a level throws here, before the long computation starts.
  if (options.datum) d.referenceHeight = datumHeight(station, *options.datum);
  // The datum is left out on purpose, because Z0 is set below from referenceHeight. With z0 at 5
  // and the reference at 2, the curve swings about 3.
  StationPredictionOptions prediction;
  prediction.nodal = options.nodal;
  prediction.pace = options.pace;
  StationPrediction p = stationPrediction(station, prediction);
  // The convention and pace actually used are recorded, which may come from the station or from
  // defaults and not from the options.
  d.nodal = p.nodal;
  d.pace = p.pace;
  // Heights above the reference: the station datum's Z0 less the reference's height.
  p.request.Z0 = station.z0 - d.referenceHeight;
  const TidePredictor predictor =
      predictorOf(model, std::move(p.request), d.span.startJd, d.span.endJd);
  d.computed = computeDatums(predictor, d.span.startJd, d.span.endJd, options.datums);
  // Published levels are lowered by the same reference height as the curve, so the two can be
  // compared: a listed MHW of 6 with a reference at 2 becomes 4. Names the station does not list
  // are left out.
  for (const char* name : {"MHHW", "MHW", "MTL", "DTL", "MSL", "MLW", "MLLW", "HAT", "LAT"})
    if (const auto at = station.datums.find(name); at != station.datums.end())
      d.published[name] = at->second - d.referenceHeight;
  return d;
}

}  // namespace tide
