/*
 * Derives a subordinate station's current events from those of its reference station.
 * currentOffsetsOf first checks that the station's offsets are complete and usable and throws
 * CurrentOffsetsError if not; subordinateCurrentEvents then shifts and scales each reference event
 * by the offset for its type and restores the order in time.
 */
#include "helixor/core/events/current_offsets.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tide {

CurrentOffsets currentOffsetsOf(const StationOffsets& o) {
  auto need = [](const std::optional<double>& v, const char* what) {
    if (!v || !std::isfinite(*v))
      throw CurrentOffsetsError(std::string("the subordinate current station gives no ") + what);
    return *v;
  };
  // An empty type is accepted as a ratio.
  if (!o.heightType.empty() && o.heightType != "ratio")
    throw CurrentOffsetsError("the subordinate current station's speeds are \"" + o.heightType +
                              "\", not ratios to its reference's");
  CurrentOffsets c;
  c.slackBeforeFloodMinutes = need(o.floodBeginsTime, "time of the slack before flood");
  c.slackBeforeEbbMinutes = need(o.ebbBeginsTime, "time of the slack before ebb");
  // Flood speeds are positive, so the strongest flood takes the high water fields and the
  // strongest ebb the low water ones.
  c.maxFloodMinutes = need(o.highTime, "time of the strongest flood");
  c.maxEbbMinutes = need(o.lowTime, "time of the strongest ebb");
  c.floodRatio = need(o.highHeight, "flood speed ratio");
  c.ebbRatio = need(o.lowHeight, "ebb speed ratio");
  // A ratio of 0 would wipe out the current and a negative one would turn flood into ebb.
  if (!(c.floodRatio > 0) || !(c.ebbRatio > 0))
    throw CurrentOffsetsError("the subordinate current station's speed ratios are not above 0");
  return c;
}

std::vector<CurrentEvent> subordinateCurrentEvents(const std::vector<CurrentEvent>& reference,
                                                   const CurrentOffsets& o) {
  constexpr double kMinutesPerDay = 1440.0;
  std::vector<CurrentEvent> out;
  out.reserve(reference.size());
  for (const CurrentEvent& e : reference) {
    CurrentEvent s = e;
    double minutes = 0;
    switch (e.type) {
      case CurrentEventType::slackBeforeFlood:
        minutes = o.slackBeforeFloodMinutes;
        break;
      case CurrentEventType::slackBeforeEbb:
        minutes = o.slackBeforeEbbMinutes;
        break;
      case CurrentEventType::maxFlood:
        minutes = o.maxFloodMinutes;
        s.speed = e.speed * o.floodRatio;
        break;
      case CurrentEventType::maxEbb:
        minutes = o.maxEbbMinutes;
        s.speed = e.speed * o.ebbRatio;
        break;
      case CurrentEventType::minFlood:
      case CurrentEventType::minEbb:
        // The weakest currents have no offset of their own and take the mean of the two slacks':
        // 30 and 10 minutes give 20.
        minutes = 0.5 * (o.slackBeforeFloodMinutes + o.slackBeforeEbbMinutes);
        // The ratio follows the direction of flow, not the event's type, as a minFlood or minEbb
        // may carry a speed of either sign.
        s.speed = e.speed * (e.speed >= 0 ? o.floodRatio : o.ebbRatio);
        break;
    }
    s.jd = e.jd + minutes / kMinutesPerDay;
    out.push_back(s);
  }
  // Unequal offsets can make neighbours change places: a slack at 10:00 moved by 40 minutes falls
  // after a maximum at 10:30 moved by none. Events at equal times keep the reference's order.
  std::stable_sort(out.begin(), out.end(),
                   [](const CurrentEvent& a, const CurrentEvent& b) { return a.jd < b.jd; });
  return out;
}

}  // namespace tide
