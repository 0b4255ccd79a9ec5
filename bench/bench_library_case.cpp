// The computing core's whole case on the shipped data, as the batch commands and the
// Python module run it: the elements of an interval and both constituent passes over
// data/TIDE3X.DAT and data/TIDE3Y.DAT, nothing formatted. Instruction counts of one case:
//   valgrind --tool=callgrind --toggle-collect="runLibraryCase*"
//     build/suite_bench --benchmark_filter=BM_LibraryCase --benchmark_min_time=0
// (bench/table_process.sh does this and divides by the number of calls).
#include <benchmark/benchmark.h>

#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/constituent_passes.h"

using namespace tide;

// Not inlined, so that callgrind can collect exactly one case per call.
[[gnu::noinline]] ArgumentsTable runLibraryCase(double startJd, double middleJd) {
  const ElementsRecord e = elementsAt({.startJd = startJd, .middleJd = middleJd});
  tidefile::DirectoryFiles files(SUITE_SOURCE_DIR "/data");
  return computeArgumentsTable(files, e, Nodal::satellites, latitudeFactors(50));
}

namespace {

void BM_LibraryCase(benchmark::State& state) {
  for (auto _ : state) {
    ArgumentsTable t = runLibraryCase(2451544.5, 2451727.0);
    benchmark::DoNotOptimize(t.rows.data());
  }
}
BENCHMARK(BM_LibraryCase);

}  // namespace
