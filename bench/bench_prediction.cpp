// Tide prediction of a station of 50 constituents: one year at one-minute steps (525,600
// heights) by the blocked recurrence for each pace of u and f, beside the floor of one
// multiply-add per constituent and time (fixed coefficients against a table, vectorised,
// and a plain scalar loop), the direct sum (a cosine per term), and a year's high and low
// waters. The counter ns_per_ct is nanoseconds per constituent-time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "floor_kernel.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/prediction/detail/predictor_internals.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/time/calendar.h"

using namespace tide;

namespace {

constexpr int kConstituents = 50;
constexpr int64_t kYearMinutes = 525600;

const ConstituentModel& shippedModel() {
  static const ConstituentModel m = [] {
    tidefile::DirectoryFiles files(std::string(SUITE_SOURCE_DIR) + "/data");
    return readConstituentModel(files);
  }();
  return m;
}

PredictionRequest harbour(FactorPace pace) {
  PredictionRequest r;
  r.Z0 = 1.5;
  r.latitude = 51;
  r.convention = Nodal::satellites;
  r.pace = pace;
  for (size_t i = 0; i < kConstituents; ++i) {
    const double k = static_cast<double>(i);
    r.constituents.push_back({i, 1.2 / (1 + k), std::fmod(37.0 * k + 11, 360.0)});
  }
  return r;
}

const double kStart = julianDay({2025, 1, 1});

void setRate(benchmark::State& state, double constituentTimes) {
  state.counters["ns_per_ct"] =
      benchmark::Counter(constituentTimes * static_cast<double>(state.iterations()) * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// state.range(0): the pace (0 every time, 1 daily, 2 per interval); range(1): threads.
void BM_PredictYearAtOneMinute(benchmark::State& state) {
  const auto pace = static_cast<FactorPace>(state.range(0));
  const unsigned threads = static_cast<unsigned>(state.range(1));
  const TimeGrid grid{kStart, 1.0 / 60, kYearMinutes};
  const TidePredictor p(shippedModel(), harbour(pace), grid.startJd, grid.timeOf(grid.count - 1));
  double sum = 0;
  for (auto _ : state) {
    p.predict(
        grid, [&](std::span<const double>, std::span<const double> h) { sum += h[h.size() / 2]; },
        threads);
  }
  benchmark::DoNotOptimize(sum);
  setRate(state, static_cast<double>(kYearMinutes) * kConstituents);
}
BENCHMARK(BM_PredictYearAtOneMinute)
    ->ArgsProduct({{0, 1, 2}, {1}})
    ->Args({0, 4})
    ->Args({0, 8})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A year at one-second steps (31,536,000 heights, pace every time) on 1, 4 and 8 threads:
// the threads' gain is the ratio of the one-thread time to the others, in the same run. The
// sink reads every height, as a writer would.
void BM_PredictYearAtOneSecond(benchmark::State& state) {
  const unsigned threads = static_cast<unsigned>(state.range(0));
  const int64_t count = kYearMinutes * 60;
  const TimeGrid grid{kStart, 1.0 / 3600, count};
  const TidePredictor p(shippedModel(), harbour(FactorPace::everyTime), grid.startJd,
                        grid.timeOf(grid.count - 1));
  double sum = 0;
  for (auto _ : state) {
    p.predict(
        grid,
        [&](std::span<const double>, std::span<const double> h) {
          for (double x : h) sum += x;
        },
        threads);
  }
  benchmark::DoNotOptimize(sum);
  setRate(state, static_cast<double>(count) * kConstituents);
}
BENCHMARK(BM_PredictYearAtOneSecond)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// u and f at every time against the interval pace at grid steps from a second to a day
// (range(0): the step in seconds), 500,000 heights each: the ratio of the two in the same
// run is what every time's f and u cost beside held ones.
void BM_EveryTimeAgainstIntervalAtStep(benchmark::State& state) {
  const double stepHours = static_cast<double>(state.range(0)) / 3600;
  const auto pace = static_cast<FactorPace>(state.range(1));
  const TimeGrid grid{kStart, stepHours, 500000};
  const TidePredictor p(shippedModel(), harbour(pace), grid.startJd, grid.timeOf(grid.count - 1));
  double sum = 0;
  for (auto _ : state) {
    p.predict(
        grid, [&](std::span<const double>, std::span<const double> h) { sum += h[h.size() / 2]; },
        1);
  }
  benchmark::DoNotOptimize(sum);
  setRate(state, static_cast<double>(grid.count) * kConstituents);
}
BENCHMARK(BM_EveryTimeAgainstIntervalAtStep)
    ->ArgsProduct({{1, 60, 600, 3600, 10800, 86400}, {0, 2}})
    ->Unit(benchmark::kMillisecond);

// The floor: one multiply-add per constituent-time (range(0) = 1), or two (2, what the
// recurrence's two multiplications and two additions per constituent-time compare with),
// over the same number of points.
void BM_FloorOneMultiplyAddPerConstituentTime(benchmark::State& state) {
  const size_t rows = static_cast<size_t>(state.range(0)) * kConstituents;
  std::vector<double> a(rows), M(rows * floorbench::kKernelBlock);
  for (size_t k = 0; k < a.size(); ++k) a[k] = 1.0 / (1.0 + static_cast<double>(k));
  for (size_t k = 0; k < M.size(); ++k) M[k] = std::cos(0.001 * static_cast<double>(k));
  double out[floorbench::kKernelBlock];
  double sum = 0;
  for (auto _ : state) {
    for (int64_t b = 0; b < kYearMinutes / floorbench::kKernelBlock; ++b) {
      a[0] = static_cast<double>(b);
      floorbench::floorBlockSum(a.data(), a.size(), M.data(), 0.0, out);
      sum += out[b % floorbench::kKernelBlock];
    }
  }
  benchmark::DoNotOptimize(sum);
  setRate(state,
          static_cast<double>(kYearMinutes / floorbench::kKernelBlock * floorbench::kKernelBlock) *
              kConstituents);
}
BENCHMARK(BM_FloorOneMultiplyAddPerConstituentTime)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A plain scalar loop of one multiply-add per constituent-time (one accumulator per time:
// bound by the adder's latency, as a compiler without reassociation leaves it).
void BM_FloorPlainLoop(benchmark::State& state) {
  std::vector<double> a(kConstituents), b(kConstituents);
  for (size_t k = 0; k < a.size(); ++k) a[k] = b[k] = 1.0 / (1.0 + static_cast<double>(k));
  double sum = 0;
  constexpr int64_t kTimes = kYearMinutes / 8;
  for (auto _ : state) {
    for (int64_t t = 0; t < kTimes; ++t) {
      double acc = static_cast<double>(t);
      for (size_t k = 0; k < a.size(); ++k) acc += a[k] * b[k];
      sum += acc;
      benchmark::ClobberMemory();
    }
  }
  benchmark::DoNotOptimize(sum);
  setRate(state, static_cast<double>(kTimes) * kConstituents);
}
BENCHMARK(BM_FloorPlainLoop)->Unit(benchmark::kMillisecond);

// The direct sum: a cosine per constituent and time (a day of minutes).
void BM_DirectSum(benchmark::State& state) {
  const TidePredictor p(shippedModel(), harbour(FactorPace::daily), kStart, kStart + 1);
  detail::FactorCache cache;
  double sum = 0;
  for (auto _ : state) {
    for (int j = 0; j < 1440; ++j)
      sum += detail::PredictorAccess::derivativesAt(p, kStart + j / 1440.0, cache).value;
  }
  benchmark::DoNotOptimize(sum);
  setRate(state, 1440.0 * kConstituents);
}
BENCHMARK(BM_DirectSum)->Unit(benchmark::kMillisecond);

// A year's high and low waters (every time's u and f), one thread.
void BM_ExtremesYear(benchmark::State& state) {
  const TidePredictor p(shippedModel(), harbour(FactorPace::everyTime), kStart, kStart + 365);
  size_t n = 0;
  for (auto _ : state) n += extremes(p, kStart, kStart + 365).size();
  benchmark::DoNotOptimize(n);
  state.counters["extremes"] = static_cast<double>(n) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExtremesYear)->Unit(benchmark::kMillisecond);

}  // namespace
