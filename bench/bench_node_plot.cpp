// One plot of M2's node vector at 0.01-degree steps (36,000 longitudes) through the
// explorer's plot code, beside its baseline: M2's arithmetic alone (I, nu, xi, f and u of
// M2 from the node, the pixel of f (cos u, sin u)) written out plainly, into a plain pixel
// array. The ratio of the two is the price of the plot's structure (the sweep of the
// standard-constituent formulas, the screen model, the progress calls).
//
// Instruction counts of one call each:
//   valgrind --tool=callgrind --toggle-collect='runNodePlot*' (or 'runPlainNodePlot*')
//     build/suite_bench --benchmark_filter=NodePlot --benchmark_min_time=0
// (bench/instructions.sh does this beside its counts of the real executables).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "helixor/core/astro/angles.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "tests/support/explorer_fixtures.h"

using namespace tide;

using PlotSetting = testing_support::PlotBench;

// Not inlined, so that callgrind can collect exactly one plot per call.
[[gnu::noinline]] int64_t runNodePlot(PlotSetting& s) {
  return s.plot(2, 0.01, 1);
}

// The plain plot: scale 2 (a node factor of 1 is 200 pixels), the bar's left end at
// (140, 280), M2's formulas with w and i held at the epoch.
[[gnu::noinline]] int runPlainNodePlot(const ElementsRecord& e,
                                       std::array<uint8_t, 640 * 480>& px) {
  const double sinW = std::sin(e.w), cosW = std::cos(e.w);
  const double sinI0 = std::sin(e.i), cosI0 = std::cos(e.i);
  const double m2Denominator = std::cos(e.i / 2) * std::cos(e.w / 2);
  int plotted = 0;
  for (double longitude = 0; longitude <= 359.99; longitude += 0.01) {
    const double N = longitude * tide::trig::kPi / 180;
    const double sinN = std::sin(N), cosN = std::cos(N);
    const double cosI = cosW * cosI0 - sinW * sinI0 * cosN;
    const double sinI = std::sqrt(1 - cosI * cosI);
    const double I = std::atan2(sinI, cosI);
    const double sinNu = sinI0 * sinN / sinI;
    const double cosNu = std::sqrt(1 - sinNu * sinNu);
    const double nu = std::atan(sinNu / cosNu);
    const double xi = N - std::atan2(sinW * sinN / sinI, cosN * cosNu + sinN * cosW * sinNu);
    const double f = std::pow(std::cos(I / 2) / m2Denominator, 4);
    const double u = 2 * xi - 2 * nu;
    const int x = static_cast<int>(std::nearbyint(140 + 200 * f * std::cos(u)));
    const int y = static_cast<int>(std::nearbyint(280 + 200 * f * std::sin(u)));
    if (x >= 0 && x < 640 && y >= 0 && y < 480) px[y * 640 + x] = 15;
    ++plotted;
  }
  return plotted;
}

namespace {

void NodePlot_Orbitron(benchmark::State& state) {
  PlotSetting s;
  for (auto _ : state) benchmark::DoNotOptimize(runNodePlot(s));
}
BENCHMARK(NodePlot_Orbitron)->Unit(benchmark::kMillisecond);

// The same plot of each standard constituent in turn (the argument is its number).
void NodePlot_EachConstituent(benchmark::State& state) {
  PlotSetting s;
  const auto k = static_cast<int16_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(s.plot(2, 0.01, k));
}
BENCHMARK(NodePlot_EachConstituent)->DenseRange(1, 37)->Unit(benchmark::kMillisecond);

void NodePlot_PlainBaseline(benchmark::State& state) {
  PlotSetting s;
  static std::array<uint8_t, 640 * 480> pixels{};
  for (auto _ : state) {
    pixels.fill(0);
    benchmark::DoNotOptimize(runPlainNodePlot(s.e, pixels));
  }
}
BENCHMARK(NodePlot_PlainBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
