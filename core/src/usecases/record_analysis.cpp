#include "helixor/core/usecases/record_analysis.h"

#include <cmath>

#include "helixor/core/analysis/analysis_selection.h"
#include "helixor/core/prediction/prediction.h"

namespace tide {

RecordSpanError::RecordSpanError(Kind kind)
    : std::invalid_argument(kind == Kind::noHeight ? "no height of the record is a number"
                                                   : "the record spans no time"),
      kind_(kind) {}

RecordAnalysis analyseRecord(const ConstituentModel& model, std::span<const double> julianDays,
                             std::span<const double> heights,
                             const RecordAnalysisOptions& options) {
  double first = NAN, last = NAN;
  for (std::size_t i = 0; i < heights.size() && i < julianDays.size(); ++i)
    if (std::isfinite(heights[i])) {
      if (std::isnan(first)) first = julianDays[i];
      last = julianDays[i];
    }
  if (std::isnan(first)) throw RecordSpanError(RecordSpanError::Kind::noHeight);
  const double hours = (last - first) * 24;
  if (!(hours > 0)) throw RecordSpanError(RecordSpanError::Kind::noTime);
  RecordAnalysis r;
  std::vector<std::size_t> fitted = options.constituents;
  if (options.automatic || options.infer) {
    try {
      const Selection s =
          selectConstituents(model, options.constituents, hours, options.rayleigh, options.infer);
      fitted = s.chosen;
      r.inferred = s.inferred;
      r.toleranceNote = toleranceNote(model, s);
    } catch (const std::invalid_argument& e) {
      throw ConstituentSelectionError(e.what());
    }
  }
  AnalysisOptions fit;
  fit.nodal = options.nodal;
  if (options.nodal == Nodal::satellites) fit.latitudeDegrees = options.latitude;
  fit.trend = options.trend;
  r.result = analyseHeights(model, julianDays, heights, fitted, r.inferred, fit);
  r.station.latitude = options.latitude;
  r.station.nodal = nodalName(r.result.nodal);
  // The fit takes f and u at each sample's instant: predicted back at the same pace.
  r.station.pace = paceName(FactorPace::everyTime);
  r.station.z0 = r.result.z0;
  for (const ConstituentFit& c : r.result.constituents) {
    StationConstant k;
    k.name = k.canonical = c.name;
    k.index = c.constituent;
    k.amplitude = c.amplitude;
    k.phase = c.phase;
    k.speed = c.speed;
    r.station.constituents.push_back(k);
  }
  return r;
}

}  // namespace tide
