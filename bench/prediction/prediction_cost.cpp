// One year at one-minute steps (525,600 heights) of a station of 50 constituents, for
// bench/prediction_instructions.sh to count under callgrind: the prediction in
// predictYear, the floor of one multiply-add per constituent-time in floorYear (the same
// kernel, one row per constituent), each called once.
// Usage: prediction_cost DATA_DIR PACE   (PACE: every-time, daily or interval)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "helixor/core/calendar.h"
#include "helixor/core/prediction.h"
#include "helixor/core/prediction_kernel.h"

using namespace tide;

constexpr size_t kConstituents = 50;
constexpr int64_t kYearMinutes = 525600;

__attribute__((noinline)) double predictYear(const TidePredictor& p, const TimeGrid& grid) {
  double sum = 0;
  p.predict(grid, [&](std::span<const double>, std::span<const double> h) { sum += h[0]; });
  return sum;
}

__attribute__((noinline)) double floorYear(std::vector<double>& a, const std::vector<double>& M) {
  double out[kKernelBlock], sum = 0;
  for (int64_t b = 0; b < kYearMinutes / kKernelBlock; ++b) {
    a[0] = static_cast<double>(b);
    kernelBlockSum(a.data(), a.size(), M.data(), 0.0, out);
    sum += out[b % kKernelBlock];
  }
  return sum;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: prediction_cost DATA_DIR every-time|daily|interval\n");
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
  r.convention = NodalConvention::satellites;
  r.pace = pace;
  for (size_t i = 0; i < kConstituents; ++i) {
    const double k = static_cast<double>(i);
    r.constituents.push_back({i, 1.2 / (1 + k), std::fmod(37.0 * k + 11, 360.0)});
  }
  const double start = julianDay({2025, 1, 1});
  const TimeGrid grid{start, 1.0 / 60, kYearMinutes};
  const TidePredictor p(model, r, start, grid.timeOf(grid.count - 1));
  std::vector<double> a(kConstituents), M(kConstituents * kKernelBlock);
  for (size_t k = 0; k < a.size(); ++k) a[k] = 1.0 / (1.0 + static_cast<double>(k));
  for (size_t k = 0; k < M.size(); ++k) M[k] = std::cos(0.001 * static_cast<double>(k));
  std::printf("%.6g %.6g\n", predictYear(p, grid), floorYear(a, M));
  return 0;
}
