// The prediction on fuzzed stations: the bytes are a few settings and a station file in any
// of its formats. A station the reader takes is predicted over a span of up to ten days as
// the prediction commands do (its constituents, Z0, the convention it names or the one
// picked, a pace), on a grid and at single instants, with its high and low waters. What the
// predictor refuses it refuses with std::invalid_argument or LatitudeAtEquator; otherwise
// every height is finite, the grid agrees with the direct sum, and the turning points lie
// in the span, in order, on the curve.
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "batch/station.h"
#include "fuzz_model.h"
#include "fuzz_support.h"
#include "helixor/core/errors.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/prediction/prediction.h"

namespace {

tide::Nodal conventionOf(const batch::Station& s, uint8_t pick) {
  using tide::Nodal;
  switch (pick % 5) {
    case 1:
      return Nodal::formulas;
    case 2:
      return Nodal::satellites;
    case 3:
      return Nodal::omit;
    case 4:
      return Nodal::fixed;
  }
  return s.nodal ? tide::nodalNamed(*s.nodal).value_or(Nodal::formulas) : Nodal::formulas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tide::ConstituentModel& model = fuzzing::libraryModel();
  std::string_view in(reinterpret_cast<const char*>(data), size);
  uint8_t settings = 0, spanHours = 0, stepMinutes = 0;
  uint16_t startDay = 0;
  if (!fuzzing::take(in, settings) || !fuzzing::take(in, startDay) ||
      !fuzzing::take(in, spanHours) || !fuzzing::take(in, stepMinutes))
    return 0;
  batch::Station station;
  try {
    station = batch::readStationText(in, "fuzzed", model);
  } catch (const batch::StationFileError&) {
    return 0;
  }
  if (station.constituents.empty()) return 0;

  tide::PredictionRequest request;
  request.convention = conventionOf(station, settings & 7);
  if (request.convention == tide::Nodal::satellites) {
    if (!station.latitude) return 0;
    request.latitude = *station.latitude;
  }
  static constexpr tide::FactorPace kPaces[] = {
      tide::FactorPace::everyTime, tide::FactorPace::daily, tide::FactorPace::perInterval,
      tide::FactorPace::yearly};
  request.pace = kPaces[(settings >> 3) % 4];
  for (const batch::StationConstituent& c : station.constituents)
    request.constituents.push_back({c.index, c.amplitude, c.phase});
  request.Z0 = station.z0;

  // From 1900 on, up to ten days, a grid of 1 to 256 minutes.
  const double startJd = 2415020.5 + static_cast<double>(startDay) * 1.7 + (settings >> 5) / 8.0;
  const double endJd = startJd + (1.0 + static_cast<double>(spanHours)) / 25.6;
  std::optional<tide::TidePredictor> made;
  try {
    made.emplace(model, request, startJd, endJd);
  } catch (const tide::LatitudeAtEquator&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const tide::TidePredictor& p = *made;
  // The scale of the heights: what a difference is measured against.
  const double scale = std::fabs(p.Z0()) + 2 * p.amplitudeSum();
  if (!std::isfinite(scale)) return 0;  // amplitudes whose sum overflows: no finite curve

  tide::TimeGrid grid;
  grid.startJd = startJd;
  grid.stepHours = (1.0 + stepMinutes) / 60.0;
  grid.count = static_cast<int64_t>((endJd - startJd) * 24.0 / grid.stepHours) + 1;
  int64_t at = 0;
  p.predict(grid, [&](std::span<const double> jds, std::span<const double> heights) {
    for (size_t k = 0; k < heights.size(); ++k, ++at) {
      if (jds[k] != grid.timeOf(at) || !std::isfinite(heights[k])) __builtin_trap();
      if (at % 37 == 0 && std::fabs(heights[k] - p.valueAt(jds[k])) > 1e-8 * scale + 1e-12)
        __builtin_trap();
    }
  });
  if (at != grid.count) __builtin_trap();

  double last = startJd;
  tide::findExtremes(p, startJd, endJd, [&](const tide::TideExtreme& e) {
    if (!(e.jd > last && e.jd < endJd) || !std::isfinite(e.height)) __builtin_trap();
    if (std::fabs(e.height - p.valueAt(e.jd)) > 1e-8 * scale + 1e-12) __builtin_trap();
    last = e.jd;
  });
  return 0;
}
