// Cost of the astronomical computations: one case's elements (mean elements and derived
// lunar quantities), and one node-vector plot at 0.01-degree steps of the node.
#include <benchmark/benchmark.h>

#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/nodal/nodeprcs.h"

using namespace tide;

namespace {

void elementsOfOneCase(benchmark::State& state) {
  const ElementPolynomials poly = loadElementPolynomials();
  ElementsRecord e;
  double startJd = 2451544.5;
  for (auto _ : state) {
    // The compiler must assume startJd may have changed here, so it cannot fold the computation or
    // hoist it out of the loop.
    benchmark::DoNotOptimize(startJd);
    const double middleJd = startJd + 182.5;
    e = computeMeanElements(poly, {.startJd = startJd, .middleJd = middleJd});
    e = deriveLunarQuantities(e, {.startJd = startJd, .middleJd = middleJd});
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(elementsOfOneCase);

void nodePlotAtHundredthDegree(benchmark::State& state) {
  constexpr double kEpoch = 2451545.0;
  // 36000 steps of 0.01 degree take the node once round, from 0 to 359.99 degrees.
  constexpr int kSteps = 36000;
  ElementsRecord e;
  e = computeMeanElements(loadElementPolynomials(), CaseInstants::at(kEpoch));
  StandardConstituentTable table;
  loadStandardNames(table);
  for (auto _ : state) {
    for (int k = 0; k < kSteps; ++k) {
      // Only N is replaced, the other mean elements staying those of kEpoch; the lunar quantities
      // are derived again before the factors are computed from them.
      e.N = k * 0.01 * tide::trig::kRadiansPerDegree;
      e = deriveLunarQuantities(e, CaseInstants::at(kEpoch));
      computeStandardFactors(table, e);
      benchmark::DoNotOptimize(table.entry[1].f);
    }
    benchmark::ClobberMemory();
  }
  // Items are node steps, so the reported rate is per step while the time is for a whole plot.
  state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(nodePlotAtHundredthDegree)->Unit(benchmark::kMillisecond);

}  // namespace
