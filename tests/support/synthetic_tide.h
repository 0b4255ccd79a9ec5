// Test support: a synthetic station's tide (M2 + S2 + K1 + O1 as pure cosines) sampled
// over a span, and its highs and lows found on a one-minute series.
#pragma once

#include <cmath>
#include <vector>

#include "platform/plots.h"

namespace testing_support {

struct SyntheticTide {
  // Height in metres at Unix seconds t: amplitude, speed (degrees per hour), phase lag.
  static double height(double t) {
    constexpr double kTerms[4][3] = {
        {1.20, 28.9841042, 40}, {0.40, 30.0, 80}, {0.35, 15.0410686, 200}, {0.25, 13.9430356, 170}};
    double h = 0;
    for (const auto& c : kTerms) h += c[0] * std::cos((c[1] * (t / 3600.0) - c[2]) * M_PI / 180.0);
    return h;
  }
  static std::vector<pc::PlotPoint> series(double from, double to, double step) {
    std::vector<pc::PlotPoint> points;
    for (double t = from; t <= to + 1e-6; t += step) points.push_back({t, height(t)});
    return points;
  }
  static std::vector<pc::PlotMarker> extremes(double from, double to) {
    std::vector<pc::PlotMarker> found;
    for (double t = from + 60; t < to; t += 60) {
      const double a = height(t - 60), b = height(t), c = height(t + 60);
      if (b > a && b >= c) found.push_back({t, b, true});
      if (b < a && b <= c) found.push_back({t, b, false});
    }
    return found;
  }
};

// 2024-03-01 00:00 UTC.
inline constexpr double kMarch2024 = 1709251200;

}  // namespace testing_support
