// Draws the example pictures of the docs: a month of tide curve of a synthetic station
// (M2 + S2 + K1 + O1) with its highs and lows, and an amplitude chart of the same terms.
// Usage: plot_example CURVE.png [AMPLITUDES.png] [DAYS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/plots.h"
#include "tests/support/synthetic_tide.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: plot_example CURVE.png|.svg [AMPLITUDES.png|.svg] [DAYS]\n");
    return argc < 2 ? 64 : 0;
  }
  using testing_support::SyntheticTide;
  const double days = argc == 4 ? std::atof(argv[3]) : 31;
  const double from = testing_support::kMarch2024, to = from + days * 86400;
  pc::CurvePlot curve;
  curve.title = "Synthetic station (M2 + S2 + K1 + O1) \u2014 heights above mean sea level";
  curve.valueLabel = "Height (m)";
  curve.valueUnits = "m";
  curve.timeLabel = "Time (UTC)";
  curve.series.push_back({"Predicted", SyntheticTide::series(from, to, 360)});
  curve.markers = SyntheticTide::extremes(from, to);
  std::string reason;
  if (!pc::drawCurve(curve, argv[1], reason)) {
    std::fprintf(stderr, "plot_example: %s\n", reason.c_str());
    return 1;
  }
  if (argc >= 3) {
    pc::AmplitudePlot chart;
    chart.title = "Synthetic station \u2014 amplitudes with 95 % confidence intervals";
    chart.valueLabel = "Amplitude (m)";
    chart.bars = {{"O1", 13.9430356, 0.25, 0.02},
                  {"K1", 15.0410686, 0.35, 0.02},
                  {"M2", 28.9841042, 1.20, 0.03},
                  {"S2", 30.0, 0.40, 0.03}};
    if (!pc::drawAmplitudes(chart, argv[2], reason)) {
      std::fprintf(stderr, "plot_example: %s\n", reason.c_str());
      return 1;
    }
  }
  return 0;
}
