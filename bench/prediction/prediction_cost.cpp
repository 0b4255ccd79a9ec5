// One year at one-minute steps (525,600 heights) of a station of 50 constituents, for
// bench/prediction_instructions.sh to count under callgrind: the prediction in
// predictYear, the floor of one multiply-add per constituent-time in floorYear (fixed
// coefficients against a table, vectorised: bench/floor_kernel.h), each called once.
// Usage: prediction_cost DATA_DIR PACE   (PACE: every-time, daily or interval)
//
// With a station (tools/peer_speed/peer_speed.sh): its constituents, one "NAME AMPLITUDE
// PHASE" line each (Greenwich phase lags, degrees), mapped through findConstituent in the
// library model of DATA_DIR with the formulas convention, unknown names skipped and named
// on standard error; prints the best of REPEATS one-thread runs of the year from START
// (Julian day UT) at one-minute steps and of its high and low waters:
//   prediction_cost DATA_DIR PACE --station FILE START_JD REPEATS
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "floor_kernel.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/time/calendar.h"

using namespace tide;

constexpr size_t kConstituents = 50;
constexpr int64_t kYearMinutes = 525600;

__attribute__((noinline)) double predictYear(const TidePredictor& p, const TimeGrid& grid) {
  double sum = 0;
  p.predict(grid, [&](std::span<const double>, std::span<const double> h) { sum += h[0]; });
  return sum;
}

__attribute__((noinline)) double floorYear(std::vector<double>& a, const std::vector<double>& M) {
  double out[floorbench::kKernelBlock], sum = 0;
  for (int64_t b = 0; b < kYearMinutes / floorbench::kKernelBlock; ++b) {
    a[0] = static_cast<double>(b);
    floorbench::floorBlockSum(a.data(), a.size(), M.data(), 0.0, out);
    sum += out[b % floorbench::kKernelBlock];
  }
  return sum;
}

namespace {

template <class F>
double bestSeconds(int repeats, F&& run) {
  double best = HUGE_VAL;
  for (int k = 0; k < repeats; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    best = std::min(best, dt.count());
  }
  return best;
}

int timeStation(const char* dataDir, FactorPace pace, const char* file, double start, int repeats) {
  tidefile::DirectoryFiles files(dataDir);
  const ConstituentModel model = readLibraryConstituentModel(files);
  PredictionRequest r;
  r.convention = Nodal::formulas;
  r.pace = pace;
  std::ifstream in(file);
  std::string name;
  double H = 0, g = 0;
  size_t read = 0;
  while (in >> name >> H >> g) {
    ++read;
    if (const auto i = findConstituent(model, name))
      r.constituents.push_back({*i, H, g});
    else
      std::fprintf(stderr, "prediction_cost: %s (amplitude %g) is not known, skipped\n",
                   name.c_str(), H);
  }
  if (read == 0) {
    std::fprintf(stderr, "prediction_cost: %s holds no constituents\n", file);
    return 1;
  }
  const TimeGrid grid{start, 1.0 / 60, kYearMinutes};
  const double end = start + 365;
  const TidePredictor p(model, r, start, end);
  double first = 0, last = 0;
  const double heights = bestSeconds(repeats, [&] {
    bool any = false;
    p.predict(grid, [&](std::span<const double>, std::span<const double> h) {
      if (!any) first = h.front();
      any = true;
      last = h.back();
    });
  });
  size_t count = 0;
  const double ext = bestSeconds(repeats, [&] { count = extremes(p, start, end).size(); });
  std::printf(
      "{\"constituents\": %zu, \"heights\": {\"points\": %lld, \"seconds\": %.9g, "
      "\"first\": %.9g, \"last\": %.9g}, \"extremes\": {\"count\": %zu, "
      "\"seconds\": %.9g}}\n",
      p.size(), static_cast<long long>(grid.count), heights, first, last, count, ext);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[3], "--station") == 0) {
    const FactorPace pace = std::strcmp(argv[2], "daily") == 0      ? FactorPace::daily
                            : std::strcmp(argv[2], "interval") == 0 ? FactorPace::perInterval
                                                                    : FactorPace::everyTime;
    return timeStation(argv[1], pace, argv[4], std::atof(argv[5]), std::atoi(argv[6]));
  }
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: prediction_cost DATA_DIR every-time|daily|interval [--station FILE "
                 "START_JD REPEATS]\n");
    return 2;
  }
  const FactorPace pace = std::strcmp(argv[2], "daily") == 0      ? FactorPace::daily
                          : std::strcmp(argv[2], "interval") == 0 ? FactorPace::perInterval
                                                                  : FactorPace::everyTime;
  tidefile::DirectoryFiles files(argv[1]);
  const ConstituentModel model = readConstituentModel(files);
  PredictionRequest r;
  r.Z0 = 1.5;
  r.latitude = 51;
  r.convention = Nodal::satellites;
  r.pace = pace;
  for (size_t i = 0; i < kConstituents; ++i) {
    const double k = static_cast<double>(i);
    r.constituents.push_back({i, 1.2 / (1 + k), std::fmod(37.0 * k + 11, 360.0)});
  }
  const double start = julianDay({2025, 1, 1});
  const TimeGrid grid{start, 1.0 / 60, kYearMinutes};
  const TidePredictor p(model, r, start, grid.timeOf(grid.count - 1));
  std::vector<double> a(kConstituents), M(kConstituents * floorbench::kKernelBlock);
  for (size_t k = 0; k < a.size(); ++k) a[k] = 1.0 / (1.0 + static_cast<double>(k));
  for (size_t k = 0; k < M.size(); ++k) M[k] = std::cos(0.001 * static_cast<double>(k));
  std::printf("%.6g %.6g\n", predictYear(p, grid), floorYear(a, M));
  return 0;
}
