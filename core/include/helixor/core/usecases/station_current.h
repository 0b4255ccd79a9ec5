// A current station to its predictions: the speed along its flood axis with the mean flow
// (positive in flood, negative in ebb), its east and north components where it gives both
// axes, and its events (slacks, strongest and weakest flood and ebb), for every front end.
#pragma once

#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/events/current_events.h"
#include "helixor/core/events/current_offsets.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/usecases/station_prediction.h"

namespace tide {

// A current station that cannot be predicted as asked (a datum asked of it, no flood
// direction, a hydraulic current with a minor axis); what() says why.
class CurrentStationError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct CurrentPrediction {
  // The speed along the flood axis: the major axis's constants, Z0 the mean flow along it;
  // station's units (knots squared for a hydraulic current: take currentSpeed).
  PredictionRequest alongFlood;
  // Both components, u east and v north (2-vector, PredictionRequest::moreComponents), where
  // the station gives its minor axis; absent for a reversing current.
  std::optional<PredictionRequest> eastNorth;
  Nodal nodal = Nodal::formulas;
  double floodDirection = 0;  // degrees true, towards
  double ebbDirection = 180;  // degrees true, towards: the record's, else opposite the flood
  bool squared = false;       // sign(x) sqrt(|x|) of the sums: Station::current->squared
  SpeedUnit unit = SpeedUnit::knots;  // of the speeds (Station::currentUnits)
};

// Given a current station (Station::current set) and the options (nodal and pace; a datum
// is refused: a current has none), returns its requests. With theta the flood direction
// (degrees true) and the minor axis 90 degrees anticlockwise of it (theta - 90 true), the
// components are u = a sin(theta) - b cos(theta), v = a cos(theta) + b sin(theta) for the
// speeds a along the major and b along the minor axis, constituent by constituent as
// phasors H e^{-ig} (a constituent one axis lacks is nought on it), and the mean flows the
// same way; alongAxis(eastNorth, theta) gives the major axis's constants back. Throws
// CurrentStationError as its doc says, and StationOptionError as stationPrediction.
CurrentPrediction currentPrediction(const Station& station,
                                    const StationPredictionOptions& options = {});

// The predictor of a current's speed along its flood axis (eastNorth false) or of its u and
// v (eastNorth true; the station must give both axes) over [startJd, endJd], Julian days UT.
// Throws StationPredictorError (station_events.h) for the constants the predictor refuses,
// LatitudeAtEquator for the satellites at the equator, and std::logic_error for u and v of
// a reversing current.
TidePredictor currentPredictor(const ConstituentModel& model, const CurrentPrediction& current,
                               bool eastNorth, double startJd, double endJd);

// The speed of a sum x of the constants: x, or for a hydraulic current (constants of the
// speed squared with its sign) sign(x) sqrt(|x|).
inline double currentSpeed(double x, bool squared) {
  return squared ? std::copysign(std::sqrt(std::abs(x)), x) : x;
}

// The direction (degrees true, towards, in [0, 360)) of the flow (u east, v north):
// atan2(u, v); 0 for no flow.
double flowDirection(double u, double v);

// The events of the current station along its flood axis in the open span (startJd,
// endJd), Julian days UT, in time order (findCurrentEvents), the speeds by currentSpeed in
// the station's units. Throws as currentPrediction, StationPredictorError as
// stationPredictor, then as findCurrentEvents.
std::vector<CurrentEvent> stationCurrentEvents(const ConstituentModel& model,
                                               const Station& station,
                                               const StationPredictionOptions& options,
                                               double startJd, double endJd,
                                               const ExtremeOptions& extremes = {});

// The events of a subordinate current station in the open span (startJd, endJd): its
// reference station's (stationCurrentEvents, over the span widened by the largest time
// offset) with the offsets of its record applied (currentOffsetsOf,
// subordinateCurrentEvents), those that fall in the span, in time order; speeds in the
// reference's units. Throws CurrentOffsetsError for offsets that cannot be applied, then as
// stationCurrentEvents.
std::vector<CurrentEvent> subordinateStationCurrentEvents(const ConstituentModel& model,
                                                          const Station& reference,
                                                          const StationOffsets& offsets,
                                                          const StationPredictionOptions& options,
                                                          double startJd, double endJd);

// The conventions of a subordinate current station's events: its reference current
// station's prediction (currentPrediction of `reference`: nodal, pace, units, the mean flow
// along the reference's axis) with the directions the subordinate's record gives (its flood
// direction, its ebb direction or else opposite its flood; the reference's where it gives
// none). Its speeds exist at its events only (subordinateStationCurrentEvents): the offsets
// of a table of current differences give no curve between them. Throws as
// currentPrediction for the reference.
CurrentPrediction subordinateCurrentPrediction(const Station& subordinate, const Station& reference,
                                               const StationPredictionOptions& options = {});

// The method of a subordinate current station's events in words, naming its reference
// (`referenceTitle`) and its offsets: "offsets from R: slack before flood +30 min, max flood
// +45 min x0.8, slack before ebb -15 min, max ebb +10 min x1.2, of the reference's events".
// Throws CurrentOffsetsError as currentOffsetsOf.
std::string subordinateCurrentMethod(const std::string& referenceTitle,
                                     const StationOffsets& offsets);

}  // namespace tide
