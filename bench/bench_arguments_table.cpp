// One whole arguments-table step (both passes, every row written to the screen model) for
// files of 45 main constituents with six satellites each and 100 shallow-water
// constituents, against the scripted back end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "helixor/arguments_table.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"
#include "platform/scripted_backend.h"

using namespace lib;
using namespace tide;
using namespace helixor;

namespace {

std::string makeDataDirectory() {
  char name[] = "/tmp/helixor-bench-XXXXXX";
  std::string dir = ::mkdtemp(name);
  std::ofstream x(dir + "/TIDE3X.DAT", std::ios::binary);
  char line[128];
  for (int k = 1; k <= 45; ++k) {
    std::snprintf(line, sizeof line, "      C%-3d  %3d %2d %2d %2d %2d %2d%5.2f %3d\r\n", k, k % 4,
                  -2 + k % 5, k % 3, k % 2, 0, 0, 0.25 * (k % 4), 6);
    x << line;
    for (int l = 0; l < 2; ++l) {
      std::snprintf(line, sizeof line,
                    "      C%-3d  %2d %2d %2d .50 0.%04d    %2d %2d %2d .00 0.%04d    %2d %2d %2d "
                    ".25 0.%04dR1\r\n",
                    k, 0, -1, 0, 100 + k, 1, 0, 0, 50 + k, 0, -2, 0, 20 + k);
      x << line;
    }
  }
  std::ofstream y(dir + "/TIDE3Y.DAT", std::ios::binary);
  for (int k = 1; k <= 100; ++k) {
    std::snprintf(line, sizeof line, "      S%-3d 3  %4d C%-3d      %4d C%-3d      %4d C%-3d\r\n",
                  k, 1 + k % 2, 1 + k % 45, -1, 1 + (k * 7) % 45, 2, 1 + (k * 11) % 45);
    y << line;
  }
  return dir;
}

// state.range(0): 1 with the printed copy (to /dev/null), 0 on the screen only.
void BM_BuildArgumentsTable(benchmark::State& state) {
  static const std::string dir = makeDataDirectory();
  // The screen history goes nowhere, through a stream that stays good (a scripted back end
  // refuses a stream in a failed state as a history it cannot write).
  std::ofstream discard("/dev/null");
  pc::ScriptedBackend backend("", discard);
  pc::Machine machine(backend, {2000, 1, 1}, "/dev/null");
  // helixor pauses only when not printing; the plain build never does.
  HelixorState st(machine, state.range(0) ? kHelixor : kHelixorPlain);
  openPrinterChannel(st.con);
  st.dataDirectory = dir;
  st.latitude = 50;
  st.printFlag = state.range(0) != 0;
  st.interval.startDate.jd = 2451544.5;
  st.interval.midJd = 2451727.0;
  st.elements =
      computeMeanElements(loadElementPolynomials(), {.startJd = 2451544.5, .middleJd = 2451727.0});
  st.elements = deriveLunarQuantities(st.elements, {.startJd = 2451544.5, .middleJd = 2451727.0});
  for (auto _ : state) {
    buildArgumentsTable(st);
    benchmark::DoNotOptimize(st.table.entry[147].f);
  }
}
BENCHMARK(BM_BuildArgumentsTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
