/*
 * Resolves named constants to model indices, builds one predictor spanning the whole series and
 * evaluates it at each instant, so heights come back in the order of the instants.
 */
#include "predicted_series.h"

#include <stdexcept>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/prediction/prediction.h"

namespace testing_support {

std::vector<double> predictedHeights(const tide::ConstituentModel& model,
                                     const std::vector<KnownConstant>& constants, double z0,
                                     const std::string& nodal, double latitude,
                                     const std::vector<double>& julianDays) {
  tide::PredictionRequest request;
  for (const KnownConstant& c : constants) {
    // The request holds model indices, not names; an unknown name throws instead of silently
    // dropping a term from the sum.
    const auto index = tide::findConstituent(model, c.name);
    if (!index) throw std::invalid_argument("no constituent " + c.name);
    request.constituents.push_back({*index, c.amplitude, c.phase});
  }
  request.Z0 = z0;
  request.latitude = latitude;
  // Any unrecognised key also selects formulas, without an error.
  request.convention = nodal == "satellites" ? tide::Nodal::satellites
                       : nodal == "omit"     ? tide::Nodal::omit
                       : nodal == "fixed"    ? tide::Nodal::fixed
                                             : tide::Nodal::formulas;
  // The span comes from the end elements, so julianDays must be non-empty, and ascending for it to
  // cover every instant.
  const tide::TidePredictor predictor(model, request, julianDays.front(), julianDays.back());
  std::vector<double> heights;
  for (double jd : julianDays) heights.push_back(predictor.valueAt(jd));
  return heights;
}

}  // namespace testing_support
