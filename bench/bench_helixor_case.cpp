// One helixor case's table step on the shipped data (both passes, every row on the screen
// model and on the printer, the screen history written), beside its baseline: a plain
// program doing the same arithmetic on the same files and formatting the same rows with
// snprintf, written to the same two outputs. The ratio of the two is the price of the
// emulated PC (screen model, history, print zones, PC number templates).
//
// Instruction counts of one call each:
//   valgrind --tool=callgrind --toggle-collect='runHelixorTableStep*' (or 'runPlainTableStep*')
//     build/suite_bench --benchmark_filter=TableStep --benchmark_min_time=0
// (bench/instructions.sh does this beside its counts of the real executables).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "helixor/arguments_table.h"
#include "helixor/build_settings.h"
#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/tide_file_layout.h"
#include "helixor/core/nodal/latitude_factors.h"
#include "platform/scripted_backend.h"

using namespace lib;
using namespace tide;
using namespace helixor;

namespace {

const char* const kDataDir = SUITE_SOURCE_DIR "/data";
constexpr double kStartJd = 2451544.5, kMiddleJd = 2451727.0;  // the year 2000

ElementsRecord caseElements() {
  ElementsRecord e;
  e = computeMeanElements(loadElementPolynomials(), {.startJd = kStartJd, .middleJd = kMiddleJd});
  e = deriveLunarQuantities(e, {.startJd = kStartJd, .middleJd = kMiddleJd});
  return e;
}

// The helixor build at latitude 50, printing: its state after the elements step.
struct HelixorCase {
  std::ofstream history{"/dev/null"};
  pc::ScriptedBackend backend{std::string(), history};
  pc::Machine machine{backend, {2000, 1, 1}, "/dev/null"};
  HelixorState st{machine, kHelixor};
  HelixorCase() {
    openPrinterChannel(st.con);
    st.dataDirectory = kDataDir;
    st.latitude = 50;
    st.printFlag = true;
    st.titleLine = std::string(30, ' ') + "HELIXOR" + std::string(25, ' ') + " 2000/01/01";
    st.interval.startDate.jd = kStartJd;
    st.interval.midJd = kMiddleJd;
    st.elements = caseElements();
  }
};

}  // namespace

// Not inlined, so that callgrind can collect exactly one step per call.
[[gnu::noinline]] void runHelixorTableStep(HelixorState& st) {
  buildArgumentsTable(st);
}

namespace {

// The plain program's table: fixed columns read with strtod, rows with snprintf.
struct PlainEntry {
  char name[5];
  double V0, u, f;
};

double field(const char* line, size_t length, tide::tidefile::Columns c) {
  char text[16] = {};
  if (static_cast<size_t>(c.first) > length) return 0;
  const size_t n = std::min(static_cast<size_t>(c.width()), length - (c.first - 1));
  std::memcpy(text, line + c.first - 1, n);
  return std::strtod(text, nullptr);
}

struct PlainCase {
  ElementsRecord e = caseElements();
  LatitudeFactors factors = latitudeFactors(50);
  FILE* history = std::fopen("/dev/null", "w");
  FILE* printer = std::fopen("/dev/null", "w");
  PlainEntry table[151];
  ~PlainCase() {
    std::fclose(history);
    std::fclose(printer);
  }
};

void writePlainRow(PlainCase& c, int k) {
  const PlainEntry& t = c.table[k];
  char row[96];
  std::snprintf(row, sizeof row, "%6d %-4s  %7.3f  %7.3f  %7.3f  %7.4f", k, t.name, t.V0, t.u,
                t.V0 + t.u, t.f);
  std::fputs(row, c.history);
  std::fputc('\n', c.history);
  std::fputs(row, c.printer);
  std::fputs("\r\n", c.printer);
}

}  // namespace

[[gnu::noinline]] int runPlainTableStep(PlainCase& c) {
  const ElementsRecord& e = c.e;
  const double tau = tide::trig::reduce2Pi(tide::trig::kTwoPi - e.s + e.h + tide::trig::kTwoPi);
  char line[256], sat[256];
  int k = 0;
  FILE* x = std::fopen((std::string(kDataDir) + "/TIDE3X.DAT").c_str(), "r");
  while (std::fgets(line, sizeof line, x)) {
    const size_t n = std::strcspn(line, "\r\n");
    PlainEntry& t = c.table[++k];
    std::memcpy(t.name, line + 6, 4);
    t.name[4] = 0;
    double d[6];
    for (int m = 0; m < 6; ++m) d[m] = std::round(field(line, n, tide::tidefile::kMultiplier[m]));
    const double phase = field(line, n, tide::tidefile::kPhase);
    const int satellites = static_cast<int>(field(line, n, tide::tidefile::kSatelliteCount));
    const double v = d[0] * tau + d[1] * e.s + d[2] * e.h + d[3] * e.p - d[4] * e.N + d[5] * e.p1 +
                     phase * tide::trig::kTwoPi;
    t.V0 = tide::trig::reduce2Pi(v) * tide::trig::kDegreesPerRadian;
    double cs = 1, sn = 0;
    for (int l = 0; l < (satellites + 2) / 3 && std::fgets(sat, sizeof sat, x); ++l) {
      const size_t sl = std::strcspn(sat, "\r\n");
      for (int j = 1; j <= 3 && 3 * l + j <= satellites; ++j) {
        const tide::tidefile::SatelliteColumns sc = tide::tidefile::satelliteColumns(j);
        const double a = field(sat, sl, sc.dp) * e.p - field(sat, sl, sc.dN) * e.N +
                         field(sat, sl, sc.dp1) * e.p1 +
                         field(sat, sl, sc.phase) * tide::trig::kTwoPi;
        double r = field(sat, sl, sc.ratio);
        if (sat[sc.mark - 1] == 'R')
          r *= sat[sc.markDigit - 1] == '1' ? c.factors.R1 : c.factors.R2;
        cs += r * std::cos(a);
        sn += r * std::sin(a);
      }
    }
    t.f = std::sqrt(cs * cs + sn * sn);
    t.u = tide::trig::atan2Rad(sn, cs) * tide::trig::kDegreesPerRadian;
    writePlainRow(c, k);
  }
  std::fclose(x);
  const int mains = k;
  FILE* y = std::fopen((std::string(kDataDir) + "/TIDE3Y.DAT").c_str(), "r");
  while (std::fgets(line, sizeof line, y)) {
    const size_t n = std::strcspn(line, "\r\n");
    PlainEntry& t = c.table[++k];
    std::memcpy(t.name, line + 6, 4);
    t.name[4] = 0;
    const int components = static_cast<int>(field(line, n, {12, 12}));
    t.V0 = t.u = 0;
    t.f = 1;
    for (int j = 1; j <= components; ++j) {
      const double coefficient = field(line, n, tide::tidefile::componentCoefficient(j));
      const tide::tidefile::Columns cn = tide::tidefile::componentName(j);
      for (int i = 1; i <= mains; ++i) {
        if (std::strncmp(c.table[i].name, line + cn.first - 1, 4) != 0) continue;
        t.V0 += coefficient * c.table[i].V0;
        t.u += coefficient * c.table[i].u;
        t.f *= std::pow(c.table[i].f, std::fabs(coefficient));
        break;
      }
    }
    t.V0 = tide::trig::reduce360(t.V0);
    t.u = tide::trig::reduce360(t.u + 180) - 180;
    writePlainRow(c, k);
  }
  std::fclose(y);
  std::fputs("\f\r\n", c.printer);
  return k;
}

namespace {

void TableStep_Helixor(benchmark::State& state) {
  HelixorCase c;
  runHelixorTableStep(c.st);  // the screen then holds a table, as in a session
  for (auto _ : state) {
    runHelixorTableStep(c.st);
    benchmark::DoNotOptimize(c.st.table.entry[1].f);
  }
}
BENCHMARK(TableStep_Helixor)->Unit(benchmark::kMicrosecond);

void TableStep_PlainBaseline(benchmark::State& state) {
  PlainCase c;
  runPlainTableStep(c);
  for (auto _ : state) benchmark::DoNotOptimize(runPlainTableStep(c));
}
BENCHMARK(TableStep_PlainBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
