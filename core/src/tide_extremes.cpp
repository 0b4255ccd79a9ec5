#include "helixor/core/tide_extremes.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>

namespace tide {

namespace {

constexpr double kNewtonStopHours = 1e-5;
constexpr size_t kRippleLookBack = 64;
// dh/dt on the grid only brackets the turning points, which the direct sums then refine.
constexpr double kBracketLinearHours = 4;

// The zero of dh/dt between a and b (Julian days), dh/dt >= 0 at a and < 0 at b for a high
// (the other way round for a low).
TideExtreme refine(const TidePredictor& p, TidePredictor::FactorCache& cache, double a, double da,
                   double b, double db) {
  const double span = (b - a) * 24.0;  // hours
  double lo = 0, hi = span;            // bracket, hours from a
  const bool rising = da >= 0;         // dh/dt >= 0 at lo
  double x = da == db ? 0.5 * span : span * da / (da - db);
  x = std::clamp(x, 0.0, span);
  for (int it = 0; it < 60; ++it) {
    const HeightDerivatives d = p.derivativesAt(a + x / 24.0, cache);
    if ((d.dh >= 0) == rising)
      lo = x;
    else
      hi = x;
    const double newton = d.d2h != 0 ? x - d.dh / d.d2h : lo - 1;
    // Newton's step, once below the tolerance, lands within its square (about 1e-10 h) of the
    // turning point: it is taken with the height of the quadratic through x.
    if (newton > lo && newton < hi && std::fabs(newton - x) < kNewtonStopHours) {
      const double dx = newton - x;
      TideExtreme e;
      e.jd = a + newton / 24.0;
      e.height = d.h + d.dh * dx + 0.5 * d.d2h * dx * dx;
      e.high = d.d2h != 0 ? d.d2h < 0 : rising;
      return e;
    }
    if (hi - lo < kNewtonStopHours || it == 59) {
      TideExtreme e;
      e.jd = a + x / 24.0;
      e.height = d.h;
      e.high = d.d2h != 0 ? d.d2h < 0 : rising;
      return e;
    }
    x = newton > lo && newton < hi ? newton : 0.5 * (lo + hi);
  }
  return {};
}

}  // namespace

void findExtremes(const TidePredictor& p, double startJd, double endJd, const ExtremeSink& sink,
                  const ExtremeOptions& options) {
  if (!(endJd >= startJd)) throw std::invalid_argument("extremes: the end lies before the start");
  double grid = options.gridHours;
  if (grid == 0) {
    double fastest = 0;
    for (size_t i = 0; i < p.size(); ++i) fastest = std::max(fastest, std::fabs(p.speed(i)));
    grid = 0.1;
    if (fastest > 0) grid = std::min(grid, 360.0 / fastest / 16.0);
  }
  if (!(grid > 0) || !std::isfinite(grid))
    throw std::invalid_argument("extremes: the grid must be positive");
  const double threshold =
      options.rippleHeight < 0 ? 1e-4 * 2 * p.amplitudeSum() : options.rippleHeight;
  const double spanHours = (endJd - startJd) * 24.0;
  TimeGrid g{startJd, grid, static_cast<int64_t>(std::ceil(spanHours / grid)) + 1};

  std::deque<TideExtreme> pending;  // the ripple rule's look-back
  auto accept = [&](const TideExtreme& e) {
    if (!(e.jd > startJd && e.jd < endJd)) return;
    if (!pending.empty() && std::fabs(pending.back().height - e.height) < threshold) {
      pending.pop_back();
      return;
    }
    pending.push_back(e);
    if (pending.size() > kRippleLookBack) {
      sink(pending.front());
      pending.pop_front();
    }
  };
  TidePredictor::FactorCache cache;
  bool have = false;
  double prevJd = 0, prevRate = 0;
  p.predictRates(
      g,
      [&](std::span<const double> jd, std::span<const double> rate) {
        for (size_t j = 0; j < jd.size(); ++j) {
          if (have && (prevRate >= 0) != (rate[j] >= 0))
            accept(refine(p, cache, prevJd, prevRate, jd[j], rate[j]));
          have = true;
          prevJd = jd[j];
          prevRate = rate[j];
        }
      },
      options.threads, kBracketLinearHours);
  for (const TideExtreme& e : pending) sink(e);
}

std::vector<TideExtreme> extremes(const TidePredictor& p, double startJd, double endJd,
                                  const ExtremeOptions& options) {
  std::vector<TideExtreme> out;
  findExtremes(
      p, startJd, endJd, [&](const TideExtreme& e) { out.push_back(e); }, options);
  return out;
}

TideDatums computeDatums(const TidePredictor& p, double startJd, double endJd,
                         const DatumOptions& options) {
  TideDatums d;
  double sumHigh = 0, sumLow = 0, sumHH = 0, sumLL = 0;
  long hhDays = 0, llDays = 0;
  int64_t day = std::numeric_limits<int64_t>::min();
  double dayHigh = -HUGE_VAL, dayLow = HUGE_VAL;
  auto closeDay = [&] {
    if (dayHigh > -HUGE_VAL) {
      sumHH += dayHigh;
      ++hhDays;
    }
    if (dayLow < HUGE_VAL) {
      sumLL += dayLow;
      ++llDays;
    }
    dayHigh = -HUGE_VAL;
    dayLow = HUGE_VAL;
  };
  d.HAT = -HUGE_VAL;
  d.LAT = HUGE_VAL;
  findExtremes(
      p, startJd, endJd,
      [&](const TideExtreme& e) {
        const auto k = static_cast<int64_t>(std::floor((e.jd - startJd) * 24.0 / kTidalDayHours));
        if (k != day) {
          closeDay();
          day = k;
        }
        if (e.high) {
          sumHigh += e.height;
          ++d.highs;
          dayHigh = std::max(dayHigh, e.height);
          d.HAT = std::max(d.HAT, e.height);
        } else {
          sumLow += e.height;
          ++d.lows;
          dayLow = std::min(dayLow, e.height);
          d.LAT = std::min(d.LAT, e.height);
        }
      },
      options.extremes);
  closeDay();
  if (d.highs == 0 || d.lows == 0)
    throw std::invalid_argument("datums: the span holds no high or no low water");
  d.MHW = sumHigh / static_cast<double>(d.highs);
  d.MLW = sumLow / static_cast<double>(d.lows);
  d.MHHW = sumHH / static_cast<double>(hhDays);
  d.MLLW = sumLL / static_cast<double>(llDays);
  d.tidalDays = hhDays;
  d.MTL = 0.5 * (d.MHW + d.MLW);
  d.DTL = 0.5 * (d.MHHW + d.MLLW);
  if (!(options.meanStepHours > 0))
    throw std::invalid_argument("datums: the step of the mean must be positive");
  const double spanHours = (endJd - startJd) * 24.0;
  TimeGrid g{startJd, options.meanStepHours,
             static_cast<int64_t>(std::floor(spanHours / options.meanStepHours)) + 1};
  // Neumaier's compensated sum: ten million heights add without losing digits.
  double sum = 0, carry = 0;
  p.predict(
      g,
      [&](std::span<const double>, std::span<const double> h) {
        for (double x : h) {
          const double t = sum + x;
          carry += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
          sum = t;
        }
      },
      options.extremes.threads);
  d.heights = static_cast<long>(g.count);
  d.MSL = (sum + carry) / static_cast<double>(g.count);
  return d;
}

}  // namespace tide
