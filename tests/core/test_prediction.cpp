// Tide prediction against its definition: one constituent is the cosine of argumentsAt's
// V0 + u with its f, the blocked recurrence is the direct sum, threads change no bit, a long
// span streams in bounded memory; high and low waters against a 1-second series, M2's
// period, springs and neaps where the arguments say, the ripple rule; datums.
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/astro/angles.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/errors.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/nodal/formula_factors.h"
#include "helixor/core/nodal/latitude_factors.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/prediction/detail/prediction_kernel.h"
#include "helixor/core/prediction/detail/predictor_internals.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/time/calendar.h"

using namespace tide;

namespace {

const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";

const ConstituentModel& model() {
  static const ConstituentModel m = [] {
    tidefile::DirectoryFiles files(kData);
    return readConstituentModel(files);
  }();
  return m;
}

size_t indexOf(const std::string& name) {
  for (size_t i = 0; i < model().size(); ++i)
    if (model().identity(i).name == name) return i;
  throw std::logic_error("no " + name);
}

PredictionRequest station(std::initializer_list<std::tuple<const char*, double, double>> cs,
                          Nodal conv = Nodal::formulas, FactorPace pace = FactorPace::everyTime,
                          double Z0 = 0) {
  PredictionRequest r;
  for (const auto& [name, H, g] : cs) r.constituents.push_back({indexOf(name), H, g});
  r.Z0 = Z0;
  r.latitude = 45;
  r.convention = conv;
  r.pace = pace;
  return r;
}

std::vector<double> gridHeights(const TidePredictor& p, const TimeGrid& g, unsigned threads = 1,
                                bool rates = false) {
  std::vector<double> out;
  auto sink = [&](std::span<const double>, std::span<const double> h) {
    out.insert(out.end(), h.begin(), h.end());
  };
  if (rates)
    p.predictRates(g, sink, threads);
  else
    p.predict(g, sink, threads);
  return out;
}

const double kStart = julianDay({2024, 3, 1});

struct Reference {  // V0, u, f of one data-file constituent at an instant
  double V0, u, f;
};
Reference argumentsOf(size_t index, double jd, Nodal conv) {
  const size_t n = model().size();
  std::vector<double> V0(n), u(n), f(n);
  const double at[1] = {jd};
  const Nodal t = conv == Nodal::omit    ? Nodal::omit
                  : conv == Nodal::fixed ? Nodal::fixed
                                         : Nodal::satellites;
  argumentsAt(model(), at, t, latitudeFactors(45), {V0, u, f});
  Reference r{V0[index], u[index], f[index]};
  if (conv == Nodal::formulas) {
    const StandardFactor s = standardFactorsAt(
        jd)[static_cast<size_t>(standardNumberOf(model().identity(index).name) - 1)];
    r.u = s.u;
    r.f = s.f;
  }
  return r;
}

// The middle of a UT calendar year: halfway between 0 h UT of its January 1 and the next.
double midYear(int year) {
  return 0.5 * (julianDay({year, 1, 1}) + julianDay({year + 1, 1, 1}));
}

}  // namespace

// h = Z0 + f H cos(V0 + u - g) with V0 of the instant and u, f of the instant, of its UT
// day's noon, of the span's middle or of its UT year's middle, for every convention and pace.
TEST(Prediction, OneConstituentIsTheCosineOfItsArgumentsAtEachTime) {
  const double H = 1.3, g = 47, Z0 = 0.25;
  // Grid instants that a Julian day holds exactly (22.5 minutes = 1/64 day from 0 h): the
  // reference's instants are the prediction's to the bit.
  const double stepHours = 0.375, days = 10;
  const TimeGrid grid{kStart, stepHours, static_cast<int64_t>(days * 24 / stepHours)};
  const double end = grid.timeOf(grid.count - 1);
  for (Nodal conv : {Nodal::formulas, Nodal::satellites, Nodal::omit, Nodal::fixed}) {
    for (FactorPace pace :
         {FactorPace::everyTime, FactorPace::daily, FactorPace::perInterval, FactorPace::yearly}) {
      for (const char* name : {"M2", "K1", "O1", "S2"}) {
        SCOPED_TRACE(std::string(name) + " convention " + std::to_string(int(conv)) + " pace " +
                     std::to_string(int(pace)));
        const TidePredictor p(model(), station({{name, H, g}}, conv, pace, Z0), grid.startJd, end);
        const std::vector<double> h = gridHeights(p, grid);
        ASSERT_EQ(h.size(), static_cast<size_t>(grid.count));
        const size_t idx = indexOf(name);
        double worst = 0;
        for (int64_t j = 0; j < grid.count; ++j) {
          const double t = grid.timeOf(j);
          const double factorJd = pace == FactorPace::everyTime ? t
                                  : pace == FactorPace::daily   ? std::floor(t - 0.5) + 1.0
                                  : pace == FactorPace::yearly  ? midYear(2024)
                                                                : 0.5 * (grid.startJd + end);
          const Reference v = argumentsOf(idx, t, conv), uf = argumentsOf(idx, factorJd, conv);
          const double expect =
              Z0 + uf.f * H * std::cos((v.V0 + uf.u - g) * tide::trig::kRadiansPerDegree);
          worst = std::max(worst, std::fabs(h[static_cast<size_t>(j)] - expect));
        }
        // Held factors: rounding alone. At every time: the interpolation of f and u within a
        // block as well.
        EXPECT_LT(worst, (pace == FactorPace::everyTime ? 1e-10 : 1e-11) * H) << worst / H;
      }
    }
  }
}

// The yearly pace over one calendar year is the interval pace over that year, to the bit:
// the same V0 and the same f e^{iu}, of the year's middle, in the same sums; a span that
// reaches into the years around it changes nothing inside the year. L2's u moves by about
// 20 degrees in half a year, so that factors of any other instant would show. Years of 365
// and 366 days, a century year that is no leap year and one that is.
TEST(Prediction, YearlyPaceIsTheIntervalPaceOfEachCalendarYear) {
  for (int year : {1900, 2000, 2023, 2024, 2100}) {
    SCOPED_TRACE(year);
    const double start = julianDay({year, 1, 1}), end = julianDay({year + 1, 1, 1});
    const auto request = [&](FactorPace pace) {
      return station({{"M2", 1.1, 30},
                      {"L2", 0.2, 250},
                      {"K1", 0.5, 80},
                      {"O1", 0.4, 60},
                      {"N2", 0.25, 10},
                      {"S2", 0.3, 45}},
                     Nodal::formulas, pace);
    };
    const TidePredictor yearly(model(), request(FactorPace::yearly), start - 40, end + 40);
    const TidePredictor interval(model(), request(FactorPace::perInterval), start, end);
    // Every 50 minutes through the year, the last point just before its end.
    const TimeGrid grid{start, 50.0 / 60, static_cast<int64_t>((end - start) * 24 * 60 / 50)};
    ASSERT_LT(grid.timeOf(grid.count - 1), end);
    const std::vector<double> a = gridHeights(yearly, grid), b = gridHeights(interval, grid);
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0;
    for (size_t j = 0; j < a.size(); ++j) differ += a[j] != b[j];
    EXPECT_EQ(differ, 0u);
    for (double t : {start, start + 0.37, 0.5 * (start + end), end - 1e-4}) {
      EXPECT_EQ(yearly.valueAt(t), interval.valueAt(t)) << t;
      for (size_t i = 0; i < yearly.size(); ++i) {
        EXPECT_EQ(yearly.factorAt(i, t), interval.factorAt(i, t));
        EXPECT_EQ(yearly.argumentAt(i, t), interval.argumentAt(i, t));
      }
    }
    // f and u of the middle, by the formulas themselves.
    const StandardFactors mid = standardFactorsAt(midYear(year));
    const StandardFactor l2 = mid[static_cast<size_t>(standardNumberOf("L2") - 1)];
    EXPECT_NEAR(yearly.factorAt(1, start + 100), l2.f, 1e-12);
    const Reference atNewYear = argumentsOf(indexOf("L2"), start, Nodal::omit);
    EXPECT_NEAR(std::remainder(yearly.argumentAt(1, start) - (atNewYear.V0 + l2.u), 360.0), 0,
                1e-8);
  }
}

// A span across New Year takes each year's f and u: every value of the grid and of the
// direct sum is that of the interval pace over its own UT year, and the factors jump at 0 h
// UT of January 1, not before and not after.
TEST(Prediction, YearlyPaceAcrossNewYearTakesEachYearsValues) {
  const double newYear = julianDay({2024, 1, 1});
  const auto request = [](FactorPace pace) {
    return station({{"M2", 1.0, 30}, {"L2", 0.3, 250}, {"K1", 0.6, 80}, {"O1", 0.4, 60}},
                   Nodal::formulas, pace);
  };
  const double H = 2.3;
  const TidePredictor yearly(model(), request(FactorPace::yearly), newYear - 3, newYear + 3);
  const TidePredictor before(model(), request(FactorPace::perInterval), julianDay({2023, 1, 1}),
                             newYear);
  const TidePredictor after(model(), request(FactorPace::perInterval), newYear,
                            julianDay({2025, 1, 1}));
  // Steps of 22.5 minutes (1/64 day: instants a Julian day holds exactly) from 2023-12-30,
  // 0 h UT; 0 h of January 1 is a point, and of the new year.
  const TimeGrid grid{newYear - 2, 0.375, 256};
  const std::vector<double> h = gridHeights(yearly, grid);
  ASSERT_EQ(h.size(), static_cast<size_t>(grid.count));
  double worst = 0;
  int inEach[2] = {0, 0};
  for (int64_t j = 0; j < grid.count; ++j) {
    const double t = grid.timeOf(j);
    const TidePredictor& own = t < newYear ? before : after;
    ++inEach[t < newYear ? 0 : 1];
    EXPECT_EQ(yearly.valueAt(t), own.valueAt(t)) << t;
    worst = std::max(worst, std::fabs(h[static_cast<size_t>(j)] - own.valueAt(t)));
  }
  EXPECT_EQ(inEach[0], 128);
  EXPECT_EQ(inEach[1], 128);
  EXPECT_LT(worst, 1e-11 * H);
  // L2's f: each year's, the change at the boundary (the perigee's half-year moves it).
  const double fOld = yearly.factorAt(1, newYear - 1e-6), fNew = yearly.factorAt(1, newYear);
  EXPECT_EQ(fOld, before.factorAt(1, newYear - 1));
  EXPECT_EQ(fNew, after.factorAt(1, newYear + 1));
  EXPECT_GT(std::fabs(fNew - fOld), 0.01);
  // High and low waters across the boundary: on their own year's curve.
  for (const TideExtreme& e : extremes(yearly, grid.startJd, grid.timeOf(grid.count - 1))) {
    const TidePredictor& own = e.jd < newYear ? before : after;
    EXPECT_NEAR(e.height, own.valueAt(e.jd), 1e-10) << e.jd;
    EXPECT_LT(std::fabs(own.derivativesAt(e.jd).firstDerivative), 1e-8) << e.jd;
  }
}

// The station of a harbour with 40 constituents of decreasing amplitudes.
PredictionRequest bigStation(FactorPace pace, Nodal conv = Nodal::satellites) {
  PredictionRequest r;
  r.Z0 = 1.5;
  r.latitude = 51;
  r.convention = conv;
  r.pace = pace;
  for (size_t i = 0; i < model().size() && r.constituents.size() < 50; ++i) {
    const double k = static_cast<double>(r.constituents.size());
    r.constituents.push_back({i, 1.2 / (1 + k), std::fmod(37.0 * k + 11, 360.0)});
  }
  return r;
}

TEST(Prediction, TheRecurrenceIsTheDirectSumOverAYear) {
  struct Case {
    double start, step, bound;  // bound: of the sum of the amplitudes, held paces
  };
  // Instants that a Julian day holds exactly (multiples of 1/64 day from 0 h) show the
  // recurrence's own error; at other steps the grid's instants, as Julian days, are
  // rounded to 40 microseconds, and the direct sum is taken at the rounded ones.
  for (const Case c : {Case{kStart, 0.375, 1e-12}, Case{kStart, 1.5, 1e-12},
                       Case{kStart + 0.123, 1.0 / 60, 1e-9}, Case{kStart + 0.123, 7.0 / 60, 1e-9},
                       Case{kStart + 0.123, 1.0, 1e-9}, Case{kStart + 0.123, 24.0, 1e-9}}) {
    for (FactorPace pace : {FactorPace::everyTime, FactorPace::daily, FactorPace::perInterval}) {
      SCOPED_TRACE("pace " + std::to_string(int(pace)) + " step " + std::to_string(c.step));
      const TimeGrid grid{c.start, c.step, static_cast<int64_t>(366 * 24 / c.step)};
      const TidePredictor p(model(), bigStation(pace), grid.startJd, grid.timeOf(grid.count - 1));
      ASSERT_EQ(p.size(), 50u) << "the model has " << model().size();
      const std::vector<double> h = gridHeights(p, grid);
      const std::vector<double> dh = gridHeights(p, grid, 1, true);
      detail::FactorCache cache;
      double worst = 0, worstRate = 0;
      const int64_t every = c.step < 0.1 ? 97 : 1;
      for (int64_t j = 0; j < grid.count; j += every) {
        const ValueDerivatives d = detail::PredictorAccess::derivativesAt(p, grid.timeOf(j), cache);
        worst = std::max(worst, std::fabs(h[static_cast<size_t>(j)] - d.value));
        worstRate = std::max(worstRate, std::fabs(dh[static_cast<size_t>(j)] - d.firstDerivative));
      }
      // Every time: f and u linear within a block of at most an hour as well (4e-11).
      const double bound = pace == FactorPace::everyTime ? std::max(c.bound, 1e-10) : c.bound;
      EXPECT_LT(worst, bound * p.amplitudeSum()) << worst / p.amplitudeSum();
      EXPECT_LT(worstRate, 10 * bound * p.amplitudeSum()) << worstRate / p.amplitudeSum();
    }
  }
}

// Every time's f e^{iu}: the quintic through the exact values at 0 h of six days kNodeDays apart.
TEST(Prediction, InterpolatedFactorsAreTheExactOnes) {
  for (Nodal conv : {Nodal::formulas, Nodal::satellites}) {
    const TidePredictor p(model(), bigStation(FactorPace::everyTime, conv), kStart, kStart + 60);
    detail::FactorCache cache;
    std::vector<std::complex<double>> F(p.size()), dF(p.size()), exact(p.size()), later(p.size());
    double worst = 0, worstRate = 0;
    for (double t = kStart; t < kStart + 60; t += 0.173) {
      detail::PredictorAccess::pacedFactors(p, t, cache, F, dF);
      p.exactFactors(t, exact);
      p.exactFactors(t + 1.0 / 24, later);
      for (size_t i = 0; i < p.size(); ++i) {
        worst = std::max(worst, std::abs(F[i] - exact[i]));
        worstRate = std::max(worstRate, std::abs(dF[i] - (later[i] - exact[i])));
      }
    }
    EXPECT_LT(worst, 1e-11);
    EXPECT_LT(worstRate, 1e-8);  // against a one-hour difference: its curvature
    EXPECT_GT(worstRate, 0);
  }
}

TEST(Prediction, ThreadsChangeNoBit) {
  for (FactorPace pace : {FactorPace::everyTime, FactorPace::daily}) {
    const TimeGrid grid{kStart, 0.25, 300000};
    const TidePredictor p(model(), bigStation(pace), grid.startJd, grid.timeOf(grid.count - 1));
    const std::vector<double> one = gridHeights(p, grid, 1);
    EXPECT_EQ(one, gridHeights(p, grid, 3));
    EXPECT_EQ(one, gridHeights(p, grid, 0));
    EXPECT_EQ(one, gridHeights(p, grid, 64));
  }
}

// Threads of this process, from /proc/self/task (Linux); -1 where it cannot be read.
int threadsOfProcess() {
  int n = 0;
  std::error_code e;
  for (std::filesystem::directory_iterator it("/proc/self/task", e), end; !e && it != end;
       it.increment(e))
    ++n;
  return e ? -1 : n;
}

// The threads are kept for the whole call and go on computing while the sink runs on the
// caller's thread: the sink sees the grid's blocks in order, each the bits of one thread,
// and an exception from the sink ends the call (no thread left behind).
TEST(Prediction, ThreadsStayForTheCallAndFeedTheSinkInOrder) {
  const TimeGrid grid{kStart, 1.0 / 3600, 40 * detail::kPredictionChunk + 123};
  const TidePredictor p(model(), station({{"M2", 1, 10}, {"K1", 0.5, 200}}), grid.startJd,
                        grid.timeOf(grid.count - 1));
  const std::vector<double> one = gridHeights(p, grid, 1);
  const int before = threadsOfProcess();
  std::vector<double> heights;
  int64_t at = 0, calls = 0;
  int alive = before;
  p.predict(
      grid,
      [&](std::span<const double> jd, std::span<const double> h) {
        ASSERT_EQ(jd.size(), h.size());
        ASSERT_FALSE(jd.empty());
        EXPECT_EQ(jd.front(), grid.timeOf(at)) << "block " << calls << " out of order";
        at += static_cast<int64_t>(jd.size());
        if (calls++ == 0) alive = threadsOfProcess();
        heights.insert(heights.end(), h.begin(), h.end());
      },
      8);
  EXPECT_EQ(at, grid.count);
  EXPECT_EQ(heights, one);
  if (before > 0) {
    // While the sink has the first block, the eight threads are there, not joined.
    EXPECT_EQ(alive, before + 8);
    EXPECT_EQ(threadsOfProcess(), before);
  }
  int64_t fed = 0;
  EXPECT_THROW(p.predict(
                   grid,
                   [&](std::span<const double>, std::span<const double>) {
                     if (++fed == 3) throw std::runtime_error("the sink gives up");
                   },
                   8),
               std::runtime_error);
  EXPECT_EQ(fed, 3);
  if (before > 0) {
    EXPECT_EQ(threadsOfProcess(), before);
  }
}

TEST(Prediction, NineteenYearsAtOneMinuteStreamInBoundedMemory) {
  const TimeGrid grid{kStart, 1.0 / 60, static_cast<int64_t>(19 * 365.25 * 24 * 60)};
  PredictionRequest r = station({{"M2", 1, 10},
                                 {"S2", 0.4, 40},
                                 {"K1", 0.3, 100},
                                 {"O1", 0.2, 80},
                                 {"N2", 0.2, 350},
                                 {"M4", 0.05, 20}});
  const TidePredictor p(model(), r, grid.startJd, grid.timeOf(grid.count - 1));
  int64_t count = 0;
  double lastJd = 0, maxAbs = 0;
  size_t largestBlock = 0;
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  const size_t before = mallinfo2().uordblks;
#endif
  size_t peak = 0;
  p.predict(
      grid,
      [&](std::span<const double> jd, std::span<const double> h) {
        ASSERT_EQ(jd.size(), h.size());
        if (count > 0) {
          EXPECT_GT(jd[0], lastJd);
        }
        count += static_cast<int64_t>(h.size());
        lastJd = jd.back();
        largestBlock = std::max(largestBlock, h.size());
        for (double x : h) maxAbs = std::max(maxAbs, std::fabs(x));
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
        peak = std::max(peak, mallinfo2().uordblks);
#endif
      },
      2);
  EXPECT_EQ(count, grid.count);
  EXPECT_LE(largestBlock, static_cast<size_t>(detail::kPredictionChunk));
  EXPECT_LT(maxAbs, 2.35 * 1.05);
  EXPECT_GT(maxAbs, 1.5);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  // Two threads' buffers and their times: a few MB, not 10 million points' 80 MB.
  EXPECT_LT(peak - before, size_t{8} << 20);
#else
  (void)peak;
#endif
}

// V0 is anchored on fixed instants and linear between: it departs from argumentsAt's V0 of
// the instant by the curvature of the element polynomials and of ET - UT over one epoch of
// kV0Days and by the rounding of the elements, which grows with the time from J2000 (their
// values in radians reach 7e5 by the year 9999), whatever the span: measured, below 1.2e-9
// degrees from 2024 to 2043, 7e-9 about the years 1000 and 3024, 6e-8 about 9999.
TEST(Prediction, V0AgreesWithArgumentsAtFromTheYear1000To9999) {
  struct Case {
    int year;
    double years, bound;  // the span from January 1 of year; bound in degrees
  };
  for (const Case c : {Case{2024, 1, 2e-9}, Case{2024, 19, 2e-9}, Case{1000, 5, 2e-8},
                       Case{3024, 5, 2e-8}, Case{2024, 7975, 1e-7}, Case{9980, 19, 1e-7}}) {
    const double start = julianDay({c.year, 1, 1}), end = start + c.years * 365.25;
    for (const char* name : {"M2", "K1", "S2", "MM", "M4"}) {
      const TidePredictor p(model(), station({{name, 1, 0}}, Nodal::omit, FactorPace::perInterval),
                            start, end);
      const double u = argumentsOf(indexOf(name), 0.5 * (start + end), Nodal::omit).u;
      double worst = 0;
      for (double t = start; t <= end; t += 0.37 * c.years + 0.11) {
        const double V0 = argumentsOf(indexOf(name), t, Nodal::omit).V0;
        worst = std::max(worst, std::fabs(std::remainder(p.argumentAt(0, t) - u - V0, 360.0)));
      }
      EXPECT_LT(worst, c.bound) << name << " over " << c.years << " years from " << c.year;
    }
  }
}

// A height, its rate and V0 at an instant are the same bits whatever else is asked for: a
// predictor of the instant alone and ones of spans reaching 3024 and 9999 (or back to the
// year 1000) give the same, and so do a grid and the high and low waters of a month.
TEST(Prediction, AnInstantIsTheSameBitsWhateverTheSpan) {
  const double t = julianDay({2024, 1, 1});
  const double ends[] = {julianDay({3024, 1, 1}), julianDay({9999, 1, 1})};
  const TimeGrid grid{t, 1.0 / 6, 20000};
  for (FactorPace pace : {FactorPace::everyTime, FactorPace::daily}) {
    for (Nodal conv : {Nodal::formulas, Nodal::satellites}) {
      SCOPED_TRACE("pace " + std::to_string(int(pace)) + " convention " +
                   std::to_string(int(conv)));
      const PredictionRequest r = bigStation(pace, conv);
      const TidePredictor alone(model(), r, t, t);
      const std::vector<double> heights = gridHeights(alone, grid);
      const std::vector<double> rates = gridHeights(alone, grid, 1, true);
      const std::vector<TideExtreme> waters = extremes(alone, t, t + 30);
      ASSERT_GT(waters.size(), 50u);
      for (const auto& [from, to] : {std::pair{t, ends[0]}, std::pair{t, ends[1]},
                                     std::pair{julianDay({1000, 1, 1}), t + 1}}) {
        const TidePredictor p(model(), r, from, to);
        for (double at : {t, t + 0.3, t + 17.7}) {
          EXPECT_EQ(p.valueAt(at), alone.valueAt(at)) << at - t << " days to " << to;
          EXPECT_EQ(p.derivativesAt(at).firstDerivative, alone.derivativesAt(at).firstDerivative);
          EXPECT_EQ(p.argumentAt(0, at), alone.argumentAt(0, at));
        }
        EXPECT_EQ(gridHeights(p, grid), heights);
        EXPECT_EQ(gridHeights(p, grid, 1, true), rates);
        const std::vector<TideExtreme> e = extremes(p, t, t + 30);
        ASSERT_EQ(e.size(), waters.size());
        for (size_t k = 0; k < e.size(); ++k) {
          EXPECT_EQ(e[k].jd, waters[k].jd);
          EXPECT_EQ(e[k].height, waters[k].height);
        }
      }
    }
  }
}

// Far from J2000 the height is still f H cos(V0 + u - g) of argumentsAt's V0 and the
// standard formulas' f and u at the instant, to the 1e-6 of H that the README promises,
// with the span reaching back to 2024.
TEST(Prediction, AFarInstantIsTheDirectSumOfItsArguments) {
  const double H = 1.7, g = 123;
  const double from = julianDay({2024, 1, 1});
  for (const double t : {julianDay({3024, 1, 1}) + 0.3, julianDay({9999, 1, 1}) + 0.61,
                         julianDay({1000, 6, 1}) + 0.2}) {
    for (const char* name : {"M2", "K1", "MM", "M4"}) {
      const TidePredictor p(model(), station({{name, H, g}}), std::min(from, t), std::max(from, t));
      const Reference v = argumentsOf(indexOf(name), t, Nodal::formulas);
      const double expect = v.f * H * std::cos((v.V0 + v.u - g) * trig::kRadiansPerDegree);
      EXPECT_NEAR(p.valueAt(t), expect, 1e-6 * H) << name << " at " << t;
    }
  }
}

TEST(Prediction, BadRequestsAreRefused) {
  PredictionRequest r = station({{"M2", 1, 0}});
  EXPECT_THROW(TidePredictor(model(), r, kStart + 1, kStart), std::invalid_argument);
  r.constituents[0].index = model().size();
  EXPECT_THROW(TidePredictor(model(), r, kStart, kStart + 1), std::invalid_argument);
  r = station({{"M2", NAN, 0}});
  EXPECT_THROW(TidePredictor(model(), r, kStart, kStart + 1), std::invalid_argument);
  r = station({{"M2", 1, 0}}, Nodal::satellites);
  r.latitude = 0;
  EXPECT_THROW(TidePredictor(model(), r, kStart, kStart + 1), std::domain_error);
  const TidePredictor p(model(), station({{"M2", 1, 0}}), kStart, kStart + 1);
  auto none = [](std::span<const double>, std::span<const double>) {};
  EXPECT_THROW(p.predict({kStart, 0, 10}, none), std::invalid_argument);
  EXPECT_THROW(p.predict({kStart, -1, 10}, none), std::invalid_argument);
  EXPECT_THROW(extremes(p, kStart + 1, kStart), std::invalid_argument);
}

// ---- Vectors: a current's u and v --------------------------------------------------------

namespace {

// A current station's constants: u (east) and v (north) over the same constituents.
struct CurrentConstants {
  const char* name;
  double Hu, gu, Hv, gv;
};
const CurrentConstants kCurrent[] = {{"M2", 0.82, 40, 1.31, 75},   {"S2", 0.27, 80, 0.44, 113},
                                     {"N2", 0.16, 20, 0.25, 61},   {"K1", 0.12, 200, 0.07, 170},
                                     {"O1", 0.09, 185, 0.05, 150}, {"M4", 0.05, 300, 0.08, 10}};

PredictionRequest currentRequest(Nodal conv, FactorPace pace) {
  PredictionRequest r = station({}, conv, pace, 0.03);
  ComponentConstants v;
  v.mean = -0.11;
  for (const CurrentConstants& c : kCurrent) {
    r.constituents.push_back({indexOf(c.name), c.Hu, c.gu});
    v.amplitude.push_back(c.Hv);
    v.phaseLag.push_back(c.gv);
  }
  r.moreComponents.push_back(v);
  return r;
}

// The request of one component alone, as a scalar.
PredictionRequest componentAlone(const PredictionRequest& uv, size_t c) {
  PredictionRequest r = uv;
  r.moreComponents.clear();
  if (c == 1) {
    r.Z0 = uv.moreComponents[0].mean;
    for (size_t i = 0; i < r.constituents.size(); ++i) {
      r.constituents[i].amplitude = uv.moreComponents[0].amplitude[i];
      r.constituents[i].phaseLag = uv.moreComponents[0].phaseLag[i];
    }
  }
  return r;
}

std::vector<std::vector<double>> gridComponents(const TidePredictor& p, const TimeGrid& g,
                                                unsigned threads) {
  std::vector<std::vector<double>> out(p.components());
  p.predictComponents(
      g,
      [&](std::span<const double> jd, std::span<const std::span<const double>> columns) {
        EXPECT_EQ(columns.size(), out.size());
        for (size_t c = 0; c < columns.size(); ++c) {
          EXPECT_EQ(columns[c].size(), jd.size());
          out[c].insert(out[c].end(), columns[c].begin(), columns[c].end());
        }
      },
      threads);
  return out;
}

}  // namespace

// One predictor for both components: each column holds the bits a predictor of that
// component alone gives, on the grid and at single instants, for every pace and
// convention, on one thread or several.
TEST(VectorPrediction, EachComponentIsThePredictionOfItsConstantsAlone) {
  const struct {
    Nodal conv;
    FactorPace pace;
  } cases[] = {{Nodal::formulas, FactorPace::everyTime},
               {Nodal::satellites, FactorPace::everyTime},
               {Nodal::formulas, FactorPace::daily},
               {Nodal::omit, FactorPace::perInterval}};
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.pace));
    // 100 days of 1-minute steps: several of the recurrence's chunks and V0's epochs.
    const TimeGrid grid{kStart + 0.013, 1.0 / 60, 100 * 1440};
    const PredictionRequest uv = currentRequest(k.conv, k.pace);
    const TidePredictor p(model(), uv, grid.startJd, grid.timeOf(grid.count - 1));
    ASSERT_EQ(p.components(), 2u);
    for (unsigned threads : {1u, 3u}) {
      const std::vector<std::vector<double>> columns = gridComponents(p, grid, threads);
      for (size_t c = 0; c < 2; ++c) {
        const TidePredictor alone(model(), componentAlone(uv, c), grid.startJd,
                                  grid.timeOf(grid.count - 1));
        ASSERT_EQ(alone.components(), 1u);
        const std::vector<double> expected = gridHeights(alone, grid);
        ASSERT_EQ(columns[c].size(), expected.size());
        for (size_t j = 0; j < expected.size(); ++j)
          ASSERT_EQ(columns[c][j], expected[j]) << "component " << c << " point " << j;
        for (double t : {grid.startJd, grid.timeOf(4000), grid.timeOf(grid.count - 1)}) {
          EXPECT_EQ(p.valueAt(t, c), alone.valueAt(t));
          EXPECT_EQ(p.derivativesAt(t, c).firstDerivative, alone.derivativesAt(t).firstDerivative);
        }
        EXPECT_EQ(p.mean(c), alone.Z0());
        EXPECT_EQ(p.amplitude(3, c), alone.amplitude(3));
      }
      // The scalar series of a 2-vector is its first component.
      EXPECT_EQ(gridHeights(p, grid), columns[0]);
    }
  }
}

// The speed along an axis: u sin(d) + v cos(d) (directions true, towards), at every
// instant; a rectilinear current is its whole speed along its own axis and none across it.
TEST(VectorPrediction, SpeedAlongAnAxisIsTheProjectionOfUAndV) {
  const PredictionRequest uv = currentRequest(Nodal::formulas, FactorPace::everyTime);
  const TidePredictor p(model(), uv, kStart, kStart + 30);
  double scale = std::fabs(uv.Z0) + std::fabs(uv.moreComponents[0].mean);
  for (size_t i = 0; i < p.size(); ++i) scale += p.amplitude(i, 0) + p.amplitude(i, 1);
  for (double d : {0.0, 90.0, 33.0, 215.0, -60.0}) {
    SCOPED_TRACE(d);
    const TidePredictor s(model(), alongAxis(uv, d), kStart, kStart + 30);
    ASSERT_EQ(s.components(), 1u);
    const double east = std::sin(d * M_PI / 180), north = std::cos(d * M_PI / 180);
    for (double t = kStart; t < kStart + 30; t += 0.37)
      EXPECT_NEAR(s.valueAt(t), east * p.valueAt(t, 0) + north * p.valueAt(t, 1), 1e-13 * scale);
  }

  // M2 back and forth along 30 degrees true, 1.2 m/s at its strongest.
  PredictionRequest line =
      station({{"M2", 1.2 * std::sin(M_PI / 6), 70}}, Nodal::formulas, FactorPace::everyTime);
  line.moreComponents.push_back({{1.2 * std::cos(M_PI / 6)}, {70}, 0});
  const PredictionRequest along = alongAxis(line, 30), across = alongAxis(line, 120),
                          ebb = alongAxis(line, 210);
  EXPECT_NEAR(along.constituents[0].amplitude, 1.2, 1e-14);
  EXPECT_NEAR(along.constituents[0].phaseLag, 70, 1e-12);
  EXPECT_NEAR(across.constituents[0].amplitude, 0, 1e-14);
  EXPECT_NEAR(ebb.constituents[0].amplitude, 1.2, 1e-14);
  EXPECT_NEAR(ebb.constituents[0].phaseLag, 250, 1e-12);
  // Its strongest flood every 12.42 hours, as a height's high waters.
  const TidePredictor flood(model(), along, kStart, kStart + 5);
  size_t strongest = 0;
  for (const TideExtreme& x : extremes(flood, kStart, kStart + 5))
    if (x.high) {
      ++strongest;
      EXPECT_NEAR(x.height, 1.2 * flood.factorAt(0, x.jd), 1e-9);
    }
  EXPECT_GE(strongest, 9u);
}

TEST(VectorPrediction, BadComponentsAreRefused) {
  PredictionRequest r = currentRequest(Nodal::formulas, FactorPace::everyTime);
  PredictionRequest three = r;
  three.moreComponents.push_back(r.moreComponents[0]);
  EXPECT_THROW(TidePredictor(model(), three, kStart, kStart + 1), std::invalid_argument);
  PredictionRequest shorter = r;
  shorter.moreComponents[0].amplitude.pop_back();
  EXPECT_THROW(TidePredictor(model(), shorter, kStart, kStart + 1), std::invalid_argument);
  EXPECT_THROW((void)alongAxis(shorter, 10), std::invalid_argument);
  PredictionRequest notANumber = r;
  notANumber.moreComponents[0].phaseLag[2] = NAN;
  EXPECT_THROW(TidePredictor(model(), notANumber, kStart, kStart + 1), std::invalid_argument);
  notANumber = r;
  notANumber.moreComponents[0].mean = INFINITY;
  EXPECT_THROW(TidePredictor(model(), notANumber, kStart, kStart + 1), std::invalid_argument);
  EXPECT_THROW((void)alongAxis(station({{"M2", 1, 0}}), 10), std::invalid_argument);
  EXPECT_THROW((void)alongAxis(r, NAN), std::invalid_argument);
  const TidePredictor p(model(), r, kStart, kStart + 1);
  EXPECT_THROW((void)p.valueAt(kStart, 2), std::invalid_argument);
}

// ---- High and low waters ----------------------------------------------------------------

// The pace every time's quintic in Newton's form, read from the cache as the header lays it
// out (planes of its six coefficients, real then imaginary): at its six nodes, kNodeDays days
// apart, it is the exact f e^{iu} there; between them within the stated 2e-13. The data
// files' conventions take f and u from a model of the station's constituents alone: the same
// bits as the whole model's, compounds included.
TEST(Prediction, NewtonQuinticOfTheFactorsMeetsTheExactOnesAtItsNodes) {
  PredictionRequest r =
      station({{"M2", 1, 0}, {"K1", 0.5, 0}, {"O1", 0.4, 0}, {"N2", 0.2, 0}}, Nodal::satellites);
  for (size_t i = model().mains.size(); i < model().size() && r.constituents.size() < 12; i += 5)
    r.constituents.push_back({i, 0.01, 0});  // compounds
  for (Nodal conv : {Nodal::formulas, Nodal::satellites}) {
    r.convention = conv;
    const TidePredictor p(model(), r, kStart, kStart + 200);
    const size_t I = p.size();
    detail::FactorCache cache;
    std::vector<std::complex<double>> F(I), dF(I), exact(I);
    double worstNode = 0, worstBetween = 0;
    const double days = static_cast<double>(detail::kNodeDays);
    // Segments: the days from a multiple of kNodeDays (days counted from 0 h UT).
    const double first = (std::floor((kStart - 0.5) / days) + 1) * days + 0.5;
    for (int segment = 0; segment < 40; ++segment) {
      const double start = first + days * segment;  // 0 h UT of its first day
      detail::PredictorAccess::pacedFactors(p, start + 0.3, cache, F, dF);
      const double* c = cache.polynomialOf(static_cast<int64_t>(std::floor((start - 0.5) / days)));
      ASSERT_NE(c, nullptr);
      auto quinticAt = [&](size_t i, size_t part, double x) {
        const auto a = [&](size_t m) { return c[(2 * m + part) * I + i]; };
        return a(0) +
               (x + 2) * (a(1) + (x + 1) * (a(2) + x * (a(3) + (x - 1) * (a(4) + (x - 2) * a(5)))));
      };
      for (double x : {-2.0, -1.0, 0.0, 1.0, 2.0, 3.0}) {
        p.exactFactors(start + days * x, exact);
        for (size_t i = 0; i < I; ++i)
          worstNode = std::max(
              worstNode,
              std::abs(std::complex<double>(quinticAt(i, 0, x), quinticAt(i, 1, x)) - exact[i]));
      }
      for (double t = 0.0625; t < days; t += 0.375) {
        detail::PredictorAccess::pacedFactors(p, start + t, cache, F, dF);
        p.exactFactors(start + t, exact);
        for (size_t i = 0; i < I; ++i)
          worstBetween = std::max(worstBetween, std::abs(F[i] - exact[i]));
      }
    }
    EXPECT_LT(worstNode, 4e-15);
    EXPECT_LT(worstBetween, 2e-13);
    EXPECT_GT(worstBetween, 1e-16);  // a quintic, not the exact values
    if (conv == Nodal::satellites) {
      const size_t n = model().size();
      std::vector<double> V0(n), u(n), f(n);
      const double at[1] = {kStart + 0.37};
      argumentsAt(model(), at, Nodal::satellites, latitudeFactors(45), {V0, u, f});
      p.exactFactors(at[0], exact);
      for (size_t i = 0; i < I; ++i) {
        const size_t k = r.constituents[i].index;
        EXPECT_EQ(exact[i], std::polar(f[k], u[k] * trig::kRadiansPerDegree)) << i;
      }
    }
  }
}

// The factor planes may lie wherever a double may: written at every offset of a double
// within a 64-byte line (the vector widths' alignments and none), with 3 to 50 constituents
// (every vector width and the rest), they hold the bits of pacedFactors.
TEST(Prediction, FactorPlanesAtAnyAddressOfADoubleAreThePacedFactors) {
  for (size_t n : {3u, 4u, 8u, 13u, 50u}) {
    PredictionRequest r = bigStation(FactorPace::everyTime);
    r.constituents.resize(n);
    const TidePredictor p(model(), r, kStart, kStart + 30);
    detail::FactorCache cache;
    std::vector<std::complex<double>> F(n), dF(n);
    const double t = kStart + 3.3;
    detail::PredictorAccess::pacedFactors(p, t, cache, F, dF);
    for (size_t offset = 0; offset < 8; ++offset) {
      SCOPED_TRACE(std::to_string(n) + " constituents, offset " + std::to_string(offset));
      alignas(64) double planes[4 * 50 + 8];
      double* at = planes + offset;
      detail::PredictorAccess::pacedFactorPlanes(p, t, cache, at, at + n, at + 2 * n, at + 3 * n);
      for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(at[i], F[i].real());
        EXPECT_EQ(at[n + i], F[i].imag());
        EXPECT_EQ(at[2 * n + i], dF[i].real());
        EXPECT_EQ(at[3 * n + i], dF[i].imag());
      }
    }
  }
}

// The formulas' f e^{iu} of every constituent of the data files' model and of the library's
// (compounds with coefficients up to 5, negative ones among them) is f = prod f_s^|c|,
// u = sum c u_s of its formulas (the standard constituents', standardFactorsAt, and the
// published tables' series), over a nodal cycle.
TEST(Prediction, FormulaFactorsAreThoseOfTheStandardConstituents) {
  tidefile::DirectoryFiles files(kData);
  const ConstituentModel library = readLibraryConstituentModel(files);
  for (const ConstituentModel* m : {&model(), &library}) {
    PredictionRequest r;
    for (size_t i = 0; i < m->size(); ++i) r.constituents.push_back({i, 1, 0});
    const double start = julianDay({2019, 1, 1}), end = start + 19 * 365.25;
    const TidePredictor p(*m, r, start, end);
    std::vector<std::complex<double>> F(p.size());
    double worst = 0;
    size_t compounds = 0;
    for (double t = start; t < end; t += 97.3) {
      p.exactFactors(t, F);
      const StandardFactors sf = standardFactorsAt(t);
      std::vector<int> all(kFormulaCount);
      for (int k = 0; k < kFormulaCount; ++k) all[static_cast<size_t>(k)] = k + 1;
      std::vector<double> ff(all.size()), uu(all.size());
      const double at[1] = {t};
      formulaFactorsAtInstants(at, all, ff.data(), uu.data());
      for (int k = 0; k < kStandardCount; ++k) {  // the standard ones are standardFactorsAt's
        EXPECT_EQ(ff[static_cast<size_t>(k)], sf[static_cast<size_t>(k)].f);
        EXPECT_EQ(uu[static_cast<size_t>(k)], sf[static_cast<size_t>(k)].u);
      }
      for (size_t i = 0; i < m->size(); ++i) {
        double f = 1, u = 0;
        for (const auto& [number, c] : formulaTerms(*m, i)) {
          if (number == 0) continue;
          f *= std::pow(ff[static_cast<size_t>(number - 1)], std::fabs(c));
          u += c * uu[static_cast<size_t>(number - 1)];
        }
        worst = std::max(worst, std::abs(F[i] - std::polar(f, u * trig::kRadiansPerDegree)));
        if (t == start && formulaTerms(*m, i).size() > 1) ++compounds;
      }
    }
    EXPECT_LT(worst, 1e-14);
    EXPECT_GT(compounds, 10u);
  }
}

// The kernel's sums against its terms' exact values (long double): every lane and group
// count (1 to 15 vectors of constituents), every block length, rotations from an angle of
// 1e-7 (SA at steps of a tenth of a second) to a fifth of a turn, damped and growing, held
// within the error bound the header states.
TEST(Prediction, KernelRecurrenceIsTheSumOfItsTerms) {
  for (size_t rows : {8u, 16u, 40u, 48u, 56u, 96u, 120u}) {
    std::vector<double> x0(rows), xm(rows), c1(rows), c2(rows);
    std::vector<std::complex<long double>> z(rows), lambda(rows);
    long double sumAbs = 0;
    for (size_t i = 0; i < rows; ++i) {
      const double k = static_cast<double>(i);
      const long double angle = 1e-7L * std::pow(1.25e7L, k / static_cast<double>(rows - 1));
      const long double modulus = 1 + 1e-6L * std::sin(3 * k);
      lambda[i] = std::polar(modulus, angle);
      z[i] = std::polar(static_cast<long double>(0.5 + 0.45 * std::cos(k)),
                        static_cast<long double>(0.37 * k));
      sumAbs += std::abs(z[i]);
      x0[i] = static_cast<double>(z[i].real());
      xm[i] = static_cast<double>((z[i] / lambda[i]).real());
      c1[i] = static_cast<double>(2 * lambda[i].real());
      c2[i] = static_cast<double>(std::norm(lambda[i]));
    }
    for (int points : {1, 2, 7, 8, 9, 33, 64}) {
      SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(points) + " points");
      std::vector<double> out(static_cast<size_t>(points), NAN);
      kernelRecurrenceSum(x0.data(), xm.data(), c1.data(), c2.data(), rows, points, 0.25,
                          out.data());
      double worst = 0;
      for (int j = 0; j < points; ++j) {
        long double exact = 0.25L;
        for (size_t i = 0; i < rows; ++i) exact += (z[i] * std::pow(lambda[i], j)).real();
        worst =
            std::max(worst, static_cast<double>(std::fabs(out[static_cast<size_t>(j)] - exact)));
      }
      const double bound = 4.0 * points * points * 2.2e-16 * static_cast<double>(sumAbs);
      EXPECT_LT(worst, bound) << worst / static_cast<double>(sumAbs);
    }
  }
}

TEST(Extremes, AgreeWithAOneSecondSeriesWithDoubleHighWatersKept) {
  // M4 at 0.3 of M2 in opposition at the highs: a double high water each tide.
  for (const PredictionRequest& r :
       {station({{"M2", 1, 30},
                 {"S2", 0.35, 60},
                 {"N2", 0.2, 10},
                 {"K1", 0.4, 120},
                 {"O1", 0.3, 100},
                 {"M4", 0.08, 70}}),
        station({{"M2", 1, 0}, {"M4", 0.3, 180}}), station({{"K1", 1, 0}, {"O1", 0.8, 50}})}) {
    const double start = kStart + 0.1, end = start + 3;
    const TidePredictor p(model(), r, start, end);
    const std::vector<TideExtreme> found = extremes(p, start, end);
    // Brute force: the local extremes of the heights every second.
    const int64_t n = static_cast<int64_t>((end - start) * 86400);
    detail::FactorCache cache;
    std::vector<double> h(static_cast<size_t>(n) + 1);
    for (int64_t j = 0; j <= n; ++j)
      h[static_cast<size_t>(j)] =
          detail::PredictorAccess::derivativesAt(p, start + static_cast<double>(j) / 86400, cache)
              .value;
    std::vector<TideExtreme> brute;
    for (size_t j = 1; j + 1 < h.size(); ++j) {
      if ((h[j] > h[j - 1] && h[j] >= h[j + 1]) || (h[j] < h[j - 1] && h[j] <= h[j + 1]))
        brute.push_back({start + static_cast<double>(j) / 86400, h[j], h[j] > h[j - 1]});
    }
    const double range = 2 * p.amplitudeSum();
    ASSERT_EQ(found.size(), brute.size());
    ASSERT_GE(found.size(), 5u);
    for (size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].high, brute[k].high);
      EXPECT_LE(std::fabs(found[k].jd - brute[k].jd) * 86400, 1.0);
      // The 1-second sample is off the true turning point by up to half a second.
      EXPECT_LE(std::fabs(found[k].height - brute[k].height), 1e-6 * range);
      if (found[k].high) {
        EXPECT_GE(found[k].height, brute[k].height - 1e-12);
      }
    }
  }
}

// With factors held through each UT day, a turning point just after 0 h whose grid interval
// began the day before is a turning point of its own day's curve: the height and dh/dt = 0
// of the direct sum there (the nodal factors of K1 and O1 move by about 1e-4 a day).
TEST(Extremes, WithDailyFactorsEachIsOnItsOwnDaysCurve) {
  const double start = kStart + 0.1, end = start + 120;
  const TidePredictor p(
      model(),
      station({{"M2", 1, 30}, {"S2", 0.3, 60}, {"K1", 0.8, 120}, {"O1", 0.6, 100}}, Nodal::formulas,
              FactorPace::daily),
      start, end);
  ExtremeOptions hourly;
  hourly.gridHours = 1;  // an interval in twenty-four holds a day's change
  size_t acrossMidnight = 0;
  for (const TideExtreme& e : extremes(p, start, end, hourly)) {
    const ValueDerivatives q = p.derivativesAt(e.jd);
    EXPECT_NEAR(e.height, q.value, 1e-11) << e.jd;
    EXPECT_LT(std::fabs(q.firstDerivative / q.secondDerivative), 1e-7) << e.jd;  // hours
    const double hoursIntoDay = (e.jd - 0.5 - std::floor(e.jd - 0.5)) * 24;
    if (hoursIntoDay < 1) ++acrossMidnight;
  }
  EXPECT_GE(acrossMidnight, 5u);
}

TEST(Extremes, M2AloneHasAHighWaterEvery12Point42Hours) {
  const double start = kStart, end = start + 30;
  const TidePredictor p(model(), station({{"M2", 1.1, 200}}), start, end);
  const std::vector<TideExtreme> e = extremes(p, start, end);
  const double period = 360 / p.speed(0);
  EXPECT_NEAR(period, 12.4206, 1e-4);
  std::vector<double> highs;
  for (const TideExtreme& x : e) {
    if (x.high) highs.push_back(x.jd);
    EXPECT_NEAR(std::fabs(x.height), 1.1 * p.factorAt(0, x.jd), 1e-9);
  }
  ASSERT_GE(highs.size(), 57u);
  for (size_t k = 1; k < highs.size(); ++k)
    EXPECT_NEAR((highs[k] - highs[k - 1]) * 24, period, 2e-4);  // u moves by ~1e-4 degree a day
}

TEST(Extremes, SpringsAndNeapsWhereTheArgumentsOfM2AndS2Meet) {
  const double start = kStart, end = start + 90;
  const TidePredictor p(model(), station({{"M2", 1, 0}, {"S2", 0.45, 0}}, Nodal::satellites), start,
                        end);
  std::vector<TideExtreme> highs;
  for (const TideExtreme& x : extremes(p, start, end))
    if (x.high) highs.push_back(x);
  int springs = 0, neaps = 0;
  for (size_t k = 1; k + 1 < highs.size(); ++k) {
    const double a = highs[k - 1].height, b = highs[k].height, c = highs[k + 1].height;
    const bool spring = b > a && b >= c, neap = b < a && b <= c;
    if (!spring && !neap) continue;
    // The top of the parabola through the three highs.
    const double t0 = highs[k - 1].jd, t1 = highs[k].jd, t2 = highs[k + 1].jd;
    const double d1 = (b - a) / (t1 - t0), d2 = (c - b) / (t2 - t1);
    const double top = 0.5 * (t0 + t1) - d1 * (0.5 * (t2 - t0)) / (d2 - d1);
    const Reference m = argumentsOf(indexOf("M2"), top, Nodal::satellites);
    const Reference s = argumentsOf(indexOf("S2"), top, Nodal::satellites);
    const double diff = std::remainder(m.V0 + m.u - s.V0 - s.u + (spring ? 0 : 180), 360.0);
    // The phase difference moves 1.016 degrees an hour: within an hour of the meeting.
    EXPECT_LT(std::fabs(diff), 1.016) << (spring ? "spring" : "neap") << " at " << top;
    (spring ? springs : neaps)++;
  }
  EXPECT_GE(springs, 5);
  EXPECT_GE(neaps, 5);
}

// Over two years (more than one part of the bracketing grid) the extremes are the same bits
// on one thread and on several, and every turning point of a 1-minute series is found.
TEST(Extremes, TheSameOnAnyNumberOfThreads) {
  const PredictionRequest r = station({{"M2", 1, 30},
                                       {"S2", 0.35, 60},
                                       {"K1", 0.4, 120},
                                       {"O1", 0.3, 100},
                                       {"M4", 0.08, 70},
                                       {"M6", 0.02, 10}});
  const double start = kStart, end = start + 2 * 365;
  const TidePredictor p(model(), r, start, end);
  ExtremeOptions one, many;
  many.threads = 4;
  const std::vector<TideExtreme> a = extremes(p, start, end, one),
                                 b = extremes(p, start, end, many);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 2700u);
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_EQ(a[k].jd, b[k].jd);
    EXPECT_EQ(a[k].height, b[k].height);
    EXPECT_EQ(a[k].high, b[k].high);
  }
  // The first 20 days against the local extremes of heights every minute.
  std::vector<double> h = gridHeights(p, TimeGrid{start, 1.0 / 60, 20 * 1440});
  size_t seen = 0;
  for (size_t j = 1; j + 1 < h.size(); ++j)
    if ((h[j] > h[j - 1] && h[j] >= h[j + 1]) || (h[j] < h[j - 1] && h[j] <= h[j + 1])) ++seen;
  size_t found = 0;
  const double last = start + (static_cast<double>(h.size()) - 1.5) / 1440.0;
  while (found < a.size() && a[found].jd < last) ++found;
  EXPECT_EQ(found, seen);
}

TEST(Extremes, ARippleBelowTheThresholdIsNoHighWater) {
  // cos x - r cos 4x with 16 r = 1.3: a dip of 7 mm between two maxima at every high.
  const double start = kStart, end = start + 5;
  PredictionRequest r =
      station({{"M2", 1, 0}, {"M8", 1.3 / 16, 180}}, Nodal::omit, FactorPace::perInterval);
  TidePredictor probe(model(), r, start, end);
  const double mid = 0.5 * (start + end);
  r.constituents[1].amplitude *= probe.factorAt(0, mid) / probe.factorAt(1, mid);
  const TidePredictor p(model(), r, start, end);
  ExtremeOptions all;
  all.rippleHeight = 0;
  all.gridHours = 0.02;
  ExtremeOptions rule = all;
  rule.rippleHeight = 0.01;
  const std::vector<TideExtreme> raw = extremes(p, start, end, all);
  const std::vector<TideExtreme> kept = extremes(p, start, end, rule);
  // The default threshold, 1e-4 of the range (0.2 mm), keeps the 7 mm double high water.
  ExtremeOptions byDefault;
  byDefault.gridHours = 0.02;
  EXPECT_EQ(extremes(p, start, end, byDefault).size(), raw.size());
  const auto count = [](const std::vector<TideExtreme>& v, bool high) {
    return std::count_if(v.begin(), v.end(), [&](const TideExtreme& e) { return e.high == high; });
  };
  // Five days: about 9.7 M2 cycles.
  EXPECT_GE(count(raw, true), 2 * count(kept, true) - 1);
  EXPECT_GE(count(kept, true), 9);
  EXPECT_LE(count(kept, true), 10);
  EXPECT_NEAR(static_cast<double>(count(kept, false)), static_cast<double>(count(kept, true)), 1);
  for (size_t k = 1; k < kept.size(); ++k) {
    EXPECT_NE(kept[k].high, kept[k - 1].high);
    EXPECT_GT((kept[k].jd - kept[k - 1].jd) * 24, 5.0);
  }
}

// ---- Datums ------------------------------------------------------------------------------

TEST(Datums, OfASemidiurnalStationOverNineteenYears) {
  const double start = julianDay({2001, 1, 1}), end = start + 19 * 365.25;
  {  // S2 has f = 1, u = 0: every high is Z0 + H.
    const TidePredictor p(model(),
                          station({{"S2", 0.8, 30}}, Nodal::formulas, FactorPace::everyTime, 2.0),
                          start, end);
    const TideDatums d = computeDatums(p, start, end);
    EXPECT_NEAR(d.MHW, 2.8, 1e-9);
    EXPECT_NEAR(d.MHHW, 2.8, 1e-9);
    EXPECT_NEAR(d.HAT, 2.8, 1e-9);
    EXPECT_NEAR(d.MLW, 1.2, 1e-9);
    EXPECT_NEAR(d.MLLW, 1.2, 1e-9);
    EXPECT_NEAR(d.LAT, 1.2, 1e-9);
    EXPECT_NEAR(d.MTL, 2.0, 1e-9);
    // MSL: the hourly mean, off Z0 by the part of a period at the end: below 6 H / count.
    EXPECT_NEAR(d.MSL, 2.0, 6 * 0.8 / static_cast<double>(d.heights));
    EXPECT_NEAR(static_cast<double>(d.highs), 19 * 365.25 * 2, 2);
  }
  {  // M2: the highs follow f through the nodal cycle, 0.963 to 1.037.
    const double H = 1.5, Z0 = 3;
    const TidePredictor p(
        model(), station({{"M2", H, 123}}, Nodal::formulas, FactorPace::everyTime, Z0), start, end);
    const TideDatums d = computeDatums(p, start, end);
    EXPECT_NEAR(d.MHW, Z0 + H, 2e-3 * H);
    EXPECT_NEAR(d.MLW, Z0 - H, 2e-3 * H);
    EXPECT_NEAR(d.MHHW, d.MHW, 1e-4 * H);
    EXPECT_NEAR(d.MLLW, d.MLW, 1e-4 * H);
    EXPECT_NEAR(d.MTL, Z0, 1e-5 * H);
    EXPECT_NEAR(d.MSL, Z0, 6 * H / static_cast<double>(d.heights));
    EXPECT_NEAR((d.HAT - Z0) / H, 1.037, 2e-3);
    EXPECT_NEAR((Z0 - d.LAT) / H, 1.037, 2e-3);
  }
}

TEST(Datums, OfAMixedStationAgreeWithABruteForceSeries) {
  const double start = julianDay({2024, 1, 1}) + 0.2, end = start + 45;
  const TidePredictor p(model(),
                        station({{"M2", 0.9, 40}, {"K1", 0.6, 200}, {"O1", 0.45, 170}},
                                Nodal::satellites, FactorPace::everyTime, 1),
                        start, end);
  DatumOptions opt;
  opt.meanStepHours = 0.1;
  opt.extremes.rippleHeight = 0;  // as the brute force: every turning point
  const TideDatums d = computeDatums(p, start, end, opt);
  // Brute force: heights every 5 seconds; the local extremes; the definitions.
  const double dt = 5.0 / 86400;
  detail::FactorCache cache;
  double prev2 = detail::PredictorAccess::derivativesAt(p, start, cache).value,
         prev = detail::PredictorAccess::derivativesAt(p, start + dt, cache).value;
  std::vector<double> highSum(2, 0), lowSum(2, 0);
  std::vector<double> dayHigh, dayLow;
  double hat = -1e9, lat = 1e9, sumH = 0, sumL = 0;
  long nH = 0, nL = 0;
  for (double t = start + 2 * dt; t < end; t += dt) {
    const double h = detail::PredictorAccess::derivativesAt(p, t, cache).value;
    const double tp = t - dt;
    const size_t day = static_cast<size_t>((tp - start) * 24 / kTidalDayHours);
    if (dayHigh.size() <= day) dayHigh.resize(day + 1, -1e9), dayLow.resize(day + 1, 1e9);
    if (prev > prev2 && prev >= h) {
      sumH += prev, ++nH, hat = std::max(hat, prev), dayHigh[day] = std::max(dayHigh[day], prev);
    }
    if (prev < prev2 && prev <= h) {
      sumL += prev, ++nL, lat = std::min(lat, prev), dayLow[day] = std::min(dayLow[day], prev);
    }
    prev2 = prev;
    prev = h;
  }
  double hh = 0, ll = 0;
  long nhh = 0, nll = 0;
  for (double x : dayHigh)
    if (x > -1e9) hh += x, ++nhh;
  for (double x : dayLow)
    if (x < 1e9) ll += x, ++nll;
  double sum = 0;
  const long n = d.heights;
  EXPECT_NEAR(static_cast<double>(n), 45 * 240 + 1, 1);
  for (long j = 0; j < n; ++j)
    sum +=
        detail::PredictorAccess::derivativesAt(p, start + static_cast<double>(j) * 0.1 / 24, cache)
            .value;
  const double tol = 1e-6 * 2 * p.amplitudeSum();
  EXPECT_EQ(d.highs, nH);
  EXPECT_EQ(d.lows, nL);
  EXPECT_NEAR(d.MHW, sumH / static_cast<double>(nH), tol);
  EXPECT_NEAR(d.MLW, sumL / static_cast<double>(nL), tol);
  EXPECT_NEAR(d.MHHW, hh / static_cast<double>(nhh), tol);
  EXPECT_NEAR(d.MLLW, ll / static_cast<double>(nll), tol);
  EXPECT_NEAR(d.HAT, hat, tol);
  EXPECT_NEAR(d.LAT, lat, tol);
  EXPECT_NEAR(d.MSL, sum / static_cast<double>(n), 1e-9);
  // A mixed tide: the higher highs stand clearly above the mean high.
  EXPECT_GT(d.MHHW - d.MHW, 0.05);
  EXPECT_LT(d.MLLW - d.MLW, -0.05);
}

// Heights too large for a double: the extremes and datums say so instead of losing the
// turning points (a sum that overflows hides them) or giving an infinite datum.
TEST(Extremes, HeightsThatOverflowAreRefusedNotLost) {
  const double end = kStart + 3;
  // M2 and S2 of 1.5e308 each: their sum does not fit a double.
  const TidePredictor both(model(), station({{"M2", 1.5e308, 0}, {"S2", 1.5e308, 0}}, Nodal::omit),
                           kStart, end);
  EXPECT_THROW(extremes(both, kStart, end), NonFiniteValue);
  // M2 of 1e308 about a Z0 of 1.5e308: the rates are finite, the high waters are not.
  const TidePredictor high(model(),
                           station({{"M2", 1e308, 0}}, Nodal::omit, FactorPace::everyTime, 1.5e308),
                           kStart, end);
  try {
    extremes(high, kStart, end);
    FAIL() << "the high waters are infinite";
  } catch (const NonFiniteValue& e) {
    EXPECT_NE(std::string(e.what()).find("high water"), std::string::npos) << e.what();
  }
  EXPECT_THROW(computeDatums(high, kStart, kStart + 30), NonFiniteValue);
  // Under the largest double the same curve is kept: every extreme, none infinite.
  const TidePredictor large(
      model(), station({{"M2", 1e307, 0}}, Nodal::omit, FactorPace::everyTime, 1e307), kStart, end);
  const std::vector<TideExtreme> all = extremes(large, kStart, end);
  EXPECT_NEAR(static_cast<double>(all.size()), 3 * 24 / 12.42 * 2, 1.5);
}
