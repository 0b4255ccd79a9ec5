#include "helixor/core/tide_extremes.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <limits>
#include <stdexcept>

namespace tide {

namespace {

constexpr double kNewtonStopHours = 1e-5;
constexpr size_t kRippleLookBack = 64;
// Grid points between exact phasors, reached by two tables of rotations.
constexpr int64_t kFineRotations = 32;
constexpr int64_t kPhasorAnchor = kFineRotations * kFineRotations;
// Highest order of the expansions about a grid point.
constexpr int kMaxOrder = 40;
constexpr double kRad = M_PI / 180.0;

using cplx = std::complex<double>;

cplx mul(cplx a, cplx b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// sum a_i b_i in four interleaved partial sums (a fixed order, so the same bits everywhere).
double dot(const double* a, const double* b, size_t n) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// h about a grid point a, for x hours after it, from the phasors and f e^{iu} there:
//   h(a + x) = Z0 + Re sum_i (K_i + K'_i x) P_i e^{i w_i x}
// (K = f e^{iu} moving linearly, P = H e^{i (V0 - g)}), as its Taylor series:
//   h^(m)(a) = Re sum_i (i w_i)^m K_i P_i + m (i w_i)^(m-1) K'_i P_i,
// to the order where the fastest constituent's next term over a whole grid interval,
// (w x)^(m+1) / (m+1)! with f up to 1.5, is below 1e-14: the direct sums' h to rounding,
// with no cosine per term and time.
class LocalSeries {
 public:
  LocalSeries(const TidePredictor& p, double gridHours)
      : p_(p), I_(p.size()), step_(gridHours), F_(I_), dF_(I_), Pa_(I_), C_(4 * I_) {
    std::vector<double> w(I_);
    for (size_t i = 0; i < I_; ++i) w[i] = p.speed(i) * kRad;
    // The order: the next terms of every constituent over a whole grid interval, 1.5 H
    // (w x)^(m+1) / (m+1)! summed, below 1e-14 of the amplitudes.
    const double sumH = p.amplitudeSum();
    std::vector<double> term(I_);
    for (size_t i = 0; i < I_; ++i) term[i] = 1.5 * std::fabs(p.amplitude(i));
    for (order_ = 1; order_ < kMaxOrder; ++order_) {
      double tail = 0;
      for (size_t i = 0; i < I_; ++i) {
        term[i] *= std::fabs(w[i]) * gridHours / (order_ + 1);
        tail += term[i];
      }
      if (order_ >= 3 && tail < 1e-14 * sumH) break;
    }
    // w^m of every constituent, row m, m = 0 .. order + 1.
    wPow_.assign(static_cast<size_t>(order_ + 2) * I_, 1.0);
    for (size_t m = 1; m <= static_cast<size_t>(order_ + 1); ++m)
      for (size_t i = 0; i < I_; ++i) wPow_[m * I_ + i] = wPow_[(m - 1) * I_ + i] * w[i];
    fine_.resize(static_cast<size_t>(kFineRotations) * I_);
    coarse_.resize(fine_.size());
    for (size_t n = 0; n < static_cast<size_t>(kFineRotations); ++n)
      for (size_t i = 0; i < I_; ++i) {
        const double f = w[i] * (static_cast<double>(n) * gridHours);
        const double c = w[i] * (static_cast<double>(n * kFineRotations) * gridHours);
        fine_[n * I_ + i] = {std::cos(f), std::sin(f)};
        coarse_[n * I_ + i] = {std::cos(c), std::sin(c)};
      }
  }

  int order() const { return order_; }

  // h^(m)(a), m = 0 .. order + 1, at grid point j of the grid from startJd (a its instant)
  // into d. The phasors are exact at every kPhasorAnchor-th point and rotated by the two
  // tables in between, so that they depend on j alone.
  void expand(double startJd, int64_t j, double a, TidePredictor::FactorCache& cache, double* d) {
    const int64_t anchor = j - j % kPhasorAnchor;
    if (!haveAnchor_ || anchor != anchorIndex_) {
      p_.phasorsAt(startJd + static_cast<double>(anchor) * step_ / 24.0, Pa_);
      anchorIndex_ = anchor;
      haveAnchor_ = true;
    }
    const size_t r = static_cast<size_t>(j - anchor);
    const cplx* c = coarse_.data() + (r / kFineRotations) * I_;
    const cplx* f = fine_.data() + (r % kFineRotations) * I_;
    p_.pacedFactors(a, cache, F_, dF_);
    double *Cr = C_.data(), *Ci = Cr + I_, *Dr = Ci + I_, *Di = Dr + I_;
    for (size_t i = 0; i < I_; ++i) {
      const cplx P = mul(mul(Pa_[i], c[i]), f[i]);
      const cplx KP = mul(F_[i], P), DP = mul(dF_[i], P);
      Cr[i] = KP.real();
      Ci[i] = KP.imag();
      Dr[i] = DP.real();
      Di[i] = DP.imag();
    }
    // Re (i w)^m z = w^m (Re z, -Im z, -Re z, Im z)[m mod 4].
    const auto sign = [](int m) { return m % 4 == 0 || m % 4 == 3 ? 1.0 : -1.0; };
    for (int m = 0; m <= order_ + 1; ++m) {
      const double* wm = wPow_.data() + static_cast<size_t>(m) * I_;
      const double* x = m % 2 == 0 ? Cr : Ci;
      d[m] = sign(m) * dot(wm, x, I_);
      if (m > 0) {
        const double* wm1 = wPow_.data() + static_cast<size_t>(m - 1) * I_;
        const double* y = (m - 1) % 2 == 0 ? Dr : Di;
        d[m] += static_cast<double>(m) * sign(m - 1) * dot(wm1, y, I_);
      }
    }
    d[0] += p_.Z0();
  }

 private:
  const TidePredictor& p_;
  size_t I_;
  double step_;
  std::vector<cplx> F_, dF_, Pa_;
  std::vector<double> C_, wPow_;
  std::vector<cplx> fine_, coarse_;
  int order_ = 1;
  int64_t anchorIndex_ = 0;
  bool haveAnchor_ = false;
};

// The series d (h^(m), m = 0 .. n + 1) at x hours: h, dh/dt and d2h/dt2.
HeightDerivatives evaluate(const double* d, int n, double x) {
  HeightDerivatives r;
  double term = 1;  // x^m / m!
  for (int m = 0; m <= n; ++m) {
    r.h += d[m] * term;
    r.dh += d[m + 1] * term;
    if (m + 1 <= n) r.d2h += d[m + 2] * term;
    term *= x / (m + 1);
  }
  return r;
}

// The zero of dh/dt in the grid interval [a, a + span hours] (a grid point j), dh/dt >= 0
// at a and < 0 at its end for a high (the other way round for a low).
TideExtreme refine(LocalSeries& series, TidePredictor::FactorCache& cache, double startJd,
                   int64_t j, double a, double da, double db, double span) {
  double d[kMaxOrder + 2];
  series.expand(startJd, j, a, cache, d);
  const int n = series.order();
  double lo = 0, hi = span;     // bracket, hours from a
  const bool rising = da >= 0;  // dh/dt >= 0 at lo
  double x = da == db ? 0.5 * span : span * da / (da - db);
  x = std::clamp(x, 0.0, span);
  for (int it = 0; it < 60; ++it) {
    const HeightDerivatives q = evaluate(d, n, x);
    if ((q.dh >= 0) == rising)
      lo = x;
    else
      hi = x;
    const double newton = q.d2h != 0 ? x - q.dh / q.d2h : lo - 1;
    // Newton's step, once below the tolerance, lands within its square (about 1e-10 h) of the
    // turning point: it is taken with the height of the quadratic through x.
    if (newton > lo && newton < hi && std::fabs(newton - x) < kNewtonStopHours) {
      const double dx = newton - x;
      TideExtreme e;
      e.jd = a + newton / 24.0;
      e.height = q.h + q.dh * dx + 0.5 * q.d2h * dx * dx;
      e.high = q.d2h != 0 ? q.d2h < 0 : rising;
      return e;
    }
    if (hi - lo < kNewtonStopHours || it == 59) {
      TideExtreme e;
      e.jd = a + x / 24.0;
      e.height = q.h;
      e.high = q.d2h != 0 ? q.d2h < 0 : rising;
      return e;
    }
    x = newton > lo && newton < hi ? newton : 0.5 * (lo + hi);
  }
  return {};
}

// The bracketing grid by default. Turning points the grid misses come in pairs within one
// interval s, and the rise or fall between such a pair is at most max|h'''| s^3 / 12 (dh/dt
// vanishing at both ends), max|h'''| <= sum 1.5 H w^3: below the ripple rule's height the
// rule drops the pair anyway. At least 6 minutes or a sixteenth of the fastest period, at
// most an hour.
double defaultGrid(const TidePredictor& p, double threshold) {
  double fastest = 0, third = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const double w = std::fabs(p.speed(i)) * kRad;
    fastest = std::max(fastest, std::fabs(p.speed(i)));
    third += 1.5 * std::fabs(p.amplitude(i)) * w * w * w;
  }
  double grid = 0.1;
  if (fastest > 0) grid = std::min(grid, 360.0 / fastest / 16.0);
  if (threshold > 0 && third > 0)
    grid = std::max(grid, std::min(1.0, std::cbrt(12 * threshold / third)));
  return grid;
}

}  // namespace

void findExtremes(const TidePredictor& p, double startJd, double endJd, const ExtremeSink& sink,
                  const ExtremeOptions& options) {
  if (!(endJd >= startJd)) throw std::invalid_argument("extremes: the end lies before the start");
  const double threshold =
      options.rippleHeight < 0 ? 1e-4 * 2 * p.amplitudeSum() : options.rippleHeight;
  const double grid = options.gridHours == 0 ? defaultGrid(p, threshold) : options.gridHours;
  if (!(grid > 0) || !std::isfinite(grid))
    throw std::invalid_argument("extremes: the grid must be positive");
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
  // One cache of f and u for the grid and the refinement: it keeps the nodes of a whole
  // part of the grid, which the refinement then reads again.
  TidePredictor::FactorCache cache;
  cache.keepDays =
      static_cast<size_t>(std::ceil(static_cast<double>(kPredictionChunk) * grid / 24.0)) + 8;
  LocalSeries series(p, grid);
  bool have = false;
  double prevJd = 0, prevRate = 0;
  int64_t index = 0;
  auto scan = [&](std::span<const double> jd, std::span<const double> rate) {
    for (size_t k = 0; k < jd.size(); ++k, ++index) {
      if (have && (prevRate >= 0) != (rate[k] >= 0))
        accept(refine(series, cache, startJd, index - 1, prevJd, prevRate, rate[k], grid));
      have = true;
      prevJd = jd[k];
      prevRate = rate[k];
    }
  };
  // dh/dt on the grid only brackets the turning points: f e^{iu} is taken as linear over a
  // whole block of it.
  const double linearHours = grid * kPredictionBlock;
  if (options.threads == 1)
    p.predictRates(g, scan, cache, linearHours);
  else
    p.predictRates(g, scan, options.threads, linearHours);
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
