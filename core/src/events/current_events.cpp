/*
 * Finds the slacks and the strongest and weakest currents of a signed speed, positive along the
 * flood. findExtremes delivers the highs and lows in turn; before passing each on,
 * findCurrentEvents compares its sign with that of the previous point and has slackIn locate the
 * zero between them. The start and end of the span serve as the outermost points.
 */
#include "helixor/core/events/current_events.h"

#include <cmath>

namespace tide {

const char* currentEventName(CurrentEventType type) {
  switch (type) {
    case CurrentEventType::slackBeforeFlood:
      return "slack_before_flood";
    case CurrentEventType::maxFlood:
      return "max_flood";
    case CurrentEventType::minFlood:
      return "min_flood";
    case CurrentEventType::slackBeforeEbb:
      return "slack_before_ebb";
    case CurrentEventType::maxEbb:
      return "max_ebb";
    case CurrentEventType::minEbb:
      return "min_ebb";
  }
  return "";
}

namespace {

// The zero of the speed in [a, b] (Julian days), where its values sa and sb at the ends
// have opposite signs and it is monotonic between.
double slackIn(const TidePredictor& p, double a, double sa, double b) {
  double lo = a, hi = b;
  const bool rising = sa < 0;
  double t = 0.5 * (a + b);
  for (int k = 0; k < 100; ++k) {
    const ValueDerivatives d = p.derivativesAt(t, 0);
    if (d.value == 0) return t;
    // Keeps the zero between lo and hi: on a rising speed lo stays on the negative side, on a
    // falling one on the positive side.
    if ((d.value < 0) == rising)
      lo = t;
    else
      hi = t;
    // The derivative is per hour and t is in days, hence the 24. A speed of 0.5 falling by 0.25 an
    // hour puts the zero 2 hours, or 2/24 day, after t.
    const double newton = d.firstDerivative != 0 ? t - d.value / d.firstDerivative / 24.0 : t;
    // A Newton step below the tolerance is the last (it may not move t by a bit of a day).
    if (std::abs(newton - t) * 24.0 < 1e-6 && newton >= lo && newton <= hi) return newton;
    // A Newton step that leaves the bracket is replaced by its midpoint, so the bracket keeps
    // shrinking.
    t = newton > lo && newton < hi ? newton : 0.5 * (lo + hi);
    if (hi - lo < 1e-10) break;
  }
  return t;
}

}  // namespace

void findCurrentEvents(const TidePredictor& alongFlood, double startJd, double endJd,
                       const CurrentEventSink& sink, const ExtremeOptions& options) {
  double lastJd = startJd;
  double last = alongFlood.valueAt(startJd, 0);
  auto slackTo = [&](double jd, double value) {
    if ((last < 0 && value > 0) || (last > 0 && value < 0))
      sink({slackIn(alongFlood, lastJd, last, jd), 0.0,
            last < 0 ? CurrentEventType::slackBeforeFlood : CurrentEventType::slackBeforeEbb});
  };
  findExtremes(
      alongFlood, startJd, endJd,
      [&](const TideExtreme& e) {
        // The slack lies before this extreme, so it must be reported first, and while last and
        // lastJd still describe the previous point.
        slackTo(e.jd, e.height);
        CurrentEventType type;
        // The sign decides between strongest and weakest: a high of -0.3 is the weakest ebb
        // between two ebb peaks, and a low of 0.2 the weakest flood.
        if (e.high)
          type = e.height > 0 ? CurrentEventType::maxFlood : CurrentEventType::minEbb;
        else
          type = e.height < 0 ? CurrentEventType::maxEbb : CurrentEventType::minFlood;
        sink({e.jd, e.height, type});
        lastJd = e.jd;
        last = e.height;
      },
      options);
  // Covers the stretch after the last extreme, or the whole span if there was none.
  slackTo(endJd, alongFlood.valueAt(endJd, 0));
}

std::vector<CurrentEvent> currentEvents(const TidePredictor& alongFlood, double startJd,
                                        double endJd, const ExtremeOptions& options) {
  std::vector<CurrentEvent> all;
  findCurrentEvents(
      alongFlood, startJd, endJd, [&](const CurrentEvent& e) { all.push_back(e); }, options);
  return all;
}

}  // namespace tide
