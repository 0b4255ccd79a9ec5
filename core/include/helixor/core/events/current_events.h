// The events of a tidal current along its flood axis: the slacks (where the speed with the
// mean flow is nought), the strongest flood and ebb, and the weakest flood or ebb where the
// current slackens without turning; on the same interface as high and low waters.
#pragma once

#include <functional>
#include <vector>

#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/prediction/prediction.h"

namespace tide {

enum class CurrentEventType {
  slackBeforeFlood,  // the speed along the flood axis crosses nought rising: ebb turns to flood
  maxFlood,          // a maximum of the speed with the speed in flood (positive)
  minFlood,          // a minimum of it still in flood: the flood weakens without turning
  slackBeforeEbb,    // the speed crosses nought falling: flood turns to ebb
  maxEbb,            // a minimum of the speed with the speed in ebb (negative)
  minEbb,            // a maximum of it still in ebb: the ebb weakens without turning
};

// "slack_before_flood", "max_flood", "min_flood", "slack_before_ebb", "max_ebb", "min_ebb".
const char* currentEventName(CurrentEventType type);

struct CurrentEvent {
  double jd = 0;     // Julian day UT
  double speed = 0;  // along the flood axis, positive in flood, the predictor's units; 0 at slack
  CurrentEventType type = CurrentEventType::maxFlood;
};

using CurrentEventSink = std::function<void(const CurrentEvent&)>;

// Every event in the open span (startJd, endJd), in time order, to sink, given the
// predictor of the speed along the flood axis with its mean flow as Z0 (alongAxis, or a
// station's constants of its major axis). Method: the turning points of the speed as
// findExtremes finds them (its grid and ripple rule as `options` say) are the maxima and
// minima of flood and ebb by their sign; between two consecutive ones (and between either
// end of the span and its nearest turning point) the speed is monotonic, so a change of
// sign there holds exactly one slack, found by Newton's method on the direct sums
// (TidePredictor::derivativesAt) kept inside the bracket by bisection, to 1e-6 h (4 ms).
// Throws as findExtremes.
void findCurrentEvents(const TidePredictor& alongFlood, double startJd, double endJd,
                       const CurrentEventSink& sink, const ExtremeOptions& options = {});

// The same, collected.
std::vector<CurrentEvent> currentEvents(const TidePredictor& alongFlood, double startJd,
                                        double endJd, const ExtremeOptions& options = {});

}  // namespace tide
