// Cost of the explorer's screens: one whole node-vector plot through the plot code (mode
// switch, bar, header, and 36,000 node longitudes at 0.01-degree steps), and the saving of
// a finished plot as a PNG file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <sstream>

#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "orbitron/node_plot.h"
#include "platform/machine.h"
#include "platform/png_writer.h"
#include "platform/scripted_backend.h"
#include "tests/support/explorer_fixtures.h"

using namespace orbitron;

namespace {

using PlotSetting = testing_support::PlotBench;

void wholeNodePlotAtHundredthDegree(benchmark::State& state) {
  PlotSetting s;
  const PlotGeometry g = plotGeometry(2);
  int64_t points = 0;
  for (auto _ : state) {
    points = plotNodeVector(s.con, s.e, s.table, g, 0.01, 18);
    benchmark::DoNotOptimize(s.machine.screen().pixels().data());
  }
  state.counters["longitudes"] = static_cast<double>(points);
}
BENCHMARK(wholeNodePlotAtHundredthDegree)->Unit(benchmark::kMillisecond);

void savePlotAsPng(benchmark::State& state) {
  PlotSetting s;
  plotNodeVector(s.con, s.e, s.table, plotGeometry(2), 1, 18);
  std::string error;
  auto font = pc::loadDefaultPcFont(error);
  if (!font) {
    state.SkipWithError(error.c_str());
    return;
  }
  char dir[] = "/tmp/orbitron-bench-XXXXXX";
  if (!::mkdtemp(dir)) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string path = std::string(dir) + "/plot.png";
  for (auto _ : state) {
    if (!pc::writeScreenPng(s.machine.screen(), *font, path, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  ::unlink(path.c_str());
  ::rmdir(dir);
}
BENCHMARK(savePlotAsPng)->Unit(benchmark::kMillisecond);

}  // namespace
