#include "helixor/core/events/tide_extremes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstring>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "helixor/core/errors.h"
#include "helixor/core/prediction/detail/predictor_internals.h"

namespace tide {

using namespace detail;

namespace {

constexpr double kNewtonStopHours = 1e-5;
constexpr size_t kRippleLookBack = 64;
// Grid points between exact phasors, reached by two tables of rotations.
constexpr int64_t kFineRotations = 32;
constexpr int64_t kPhasorAnchor = kFineRotations * kFineRotations;
// Highest order of the expansions about a grid interval's middle.
constexpr int kMaxOrder = 40;
constexpr double kRad = M_PI / 180.0;

// Four constituents at a time. Arithmetic on these is element by element (no fused
// multiply-adds: -ffp-contract=off), so every instruction set gives the same bits.
constexpr size_t kLanes = 4;
using Lanes = double __attribute__((vector_size(kLanes * sizeof(double))));

// The same read from and written to kLanes consecutive doubles wherever a double may lie,
// through a packed record of one vector: the alignment of a byte, so that both GCC and clang
// make unaligned accesses (a pointer cast to the vector type itself would promise the
// vector's alignment, which clang takes at its word), and it may alias doubles. By
// reference: a vector passed by value changes the ABI between the target clones.
struct __attribute__((packed, may_alias)) UnalignedLanes {
  Lanes v;
};
inline void load(Lanes& v, const double* p) {
  v = reinterpret_cast<const UnalignedLanes*>(p)->v;
}
inline void store(double* p, const Lanes& v) {
  reinterpret_cast<UnalignedLanes*>(p)->v = v;
}

// The derivatives d of the series about one middle (LocalSeries), over the constituents in
// blocks of kLanes (the station's padded with zeros), P = Pa r1 r2 the anchor's phasor
// rotated twice, C = F P and D = dF P:
//   d_m = Re sum_i (i w_i)^m C_i + m (i w_i)^(m-1) D_i,
// the first sum for m = 0 .. order + 1, the second to the order where rateTail (the tails
// of the amplitudes, LocalSeries) times the largest |dF| is below limit. Re (i w)^m z is
// w^m (Re z, -Im z, -Re z, Im z)[m mod 4]: each lane sums w^m Re z or w^m Im z of its own
// constituents, and the lanes are added in a fixed order.
struct SeriesTerms {
  size_t blocks;
  const double *w, *w2;
  const double *Par, *Pai, *r1r, *r1i, *r2r, *r2i;
  const double *Fr, *Fi, *dFr, *dFi;
  const double* rateTail;
  double limit;
  // P rotated on by delta = drift hours (radians per hour, hours), as 1 - delta^2 / 2 + i
  // delta: the rates drift by 5e-8 radians an hour at most between the years 2024 and 9999,
  // so that the cube left out is below 1e-11 even there.
  const double* drift;
  double hours;
};

double laneSum(const Lanes& v) {
  return (v[0] + v[1]) + (v[2] + v[3]);
}

// s[m] += sum over the blocks of w^m (Re z, Im z)[m mod 2], m = 0 .. 2 kPairs - 1, from the
// planes of z = (Re z, w Im z): the sums of a known order stay in registers.
template <int kPairs>
[[gnu::always_inline]] inline void powerSums(size_t n, const double* zr, const double* zi,
                                             const double* w2, Lanes* s) {
  Lanes acc[2 * kPairs] = {};
  for (size_t k = 0; k < n; k += kLanes) {
    Lanes e, o, q;
    load(e, zr + k);
    load(o, zi + k);
    load(q, w2 + k);
#pragma GCC unroll 64
    for (int m = 0; m < kPairs; ++m) {
      acc[2 * m] += e;
      acc[2 * m + 1] += o;
      e *= q;
      o *= q;
    }
  }
  for (int m = 0; m < 2 * kPairs; ++m) s[m] = acc[m];
}

template <int... kPairs>
[[gnu::always_inline]] inline void powerSumsOf(int pairs, size_t n, const double* zr,
                                               const double* zi, const double* w2, Lanes* s,
                                               std::integer_sequence<int, kPairs...>) {
  ((pairs == kPairs + 1 ? powerSums<kPairs + 1>(n, zr, zi, w2, s) : void()), ...);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void seriesDerivatives(const SeriesTerms& t, int order, double* scratch, double* d) {
  const size_t n = t.blocks * kLanes;
  Lanes most{};
  for (size_t k = 0; k < n; k += kLanes) {
    Lanes r, i;
    load(r, t.dFr + k);
    load(i, t.dFi + k);
    const Lanes a = (r < 0 ? -r : r) + (i < 0 ? -i : i);
    most = a > most ? a : most;
  }
  const double rate = std::max(std::max(most[0], most[1]), std::max(most[2], most[3]));
  int orderD = 0;
  while (orderD < order && rate * t.rateTail[orderD] >= t.limit) ++orderD;
  // C = F P and D = dF P as (Re, w Im) planes.
  double *Cr = scratch, *Ci = Cr + n, *Dr = Ci + n, *Di = Dr + n;
  for (size_t k = 0; k < n; k += kLanes) {
    Lanes Par, Pai, r1r, r1i, r2r, r2i;
    load(Par, t.Par + k);
    load(Pai, t.Pai + k);
    load(r1r, t.r1r + k);
    load(r1i, t.r1i + k);
    load(r2r, t.r2r + k);
    load(r2i, t.r2i + k);
    const Lanes pr = Par * r1r - Pai * r1i, pi = Par * r1i + Pai * r1r;
    const Lanes q0r = pr * r2r - pi * r2i, q0i = pr * r2i + pi * r2r;
    Lanes drift;
    load(drift, t.drift + k);
    const Lanes delta = drift * t.hours, dr = 1 - 0.5 * delta * delta;
    const Lanes qr = q0r * dr - q0i * delta, qi = q0r * delta + q0i * dr;
    Lanes w, Fr, Fi, dFr, dFi;
    load(w, t.w + k);
    load(Fr, t.Fr + k);
    load(Fi, t.Fi + k);
    load(dFr, t.dFr + k);
    load(dFi, t.dFi + k);
    store(Cr + k, Fr * qr - Fi * qi);
    store(Ci + k, (Fr * qi + Fi * qr) * w);
    store(Dr + k, dFr * qr - dFi * qi);
    store(Di + k, (dFr * qi + dFi * qr) * w);
  }
  constexpr int kMostPairs = (kMaxOrder + 3) / 2;
  Lanes a[2 * kMostPairs], b[2 * kMostPairs];
  powerSumsOf((order + 3) / 2, n, Cr, Ci, t.w2, a, std::make_integer_sequence<int, kMostPairs>());
  powerSumsOf(orderD / 2 + 1, n, Dr, Di, t.w2, b, std::make_integer_sequence<int, kMostPairs>());
  static constexpr double kSign[4] = {1, -1, -1, 1};
  d[0] = laneSum(a[0]);
  for (int m = 1; m <= order + 1; ++m) {
    d[m] = kSign[m % 4] * laneSum(a[m]);
    if (m - 1 <= orderD) d[m] += static_cast<double>(m) * kSign[(m - 1) % 4] * laneSum(b[m - 1]);
  }
}

// h about the middle c of a grid interval, for x hours from it, from the phasors and
// f e^{iu} there:
//   h(c + x) = Z0 + Re sum_i (K_i + K'_i x) P_i e^{i w_i x}
// (K = f e^{iu} moving linearly, P = H e^{i (V0 - g)}), as its Taylor series:
//   h^(m)(c) = Re sum_i (i w_i)^m K_i P_i + m (i w_i)^(m-1) K'_i P_i,
// the first sum to the order where the next terms of every constituent over half a grid
// interval, 1.5 H (w x)^(m+1) / (m+1)! summed (f up to 1.5), are below 1e-14 of the
// amplitudes; the second, whose terms carry the slow rate of f e^{iu} (1e-4 an hour at most),
// to the order where the same holds with the largest |K'| there: the direct sums' h to
// rounding, with no cosine per term and time.
class LocalSeries {
 public:
  LocalSeries(const TidePredictor& p, double gridHours, double startJd, FactorCache& cache)
      : p_(p),
        I_(p.size()),
        V_((I_ + kLanes - 1) / kLanes),
        step_(gridHours),
        N_(V_ * kLanes),
        w_(N_),
        w2_(N_),
        Pr_(N_),
        Pi_(N_),
        F_(4 * N_),
        scratch_(4 * N_),
        anchor_(I_),
        anchorRate_(N_, 0.0),
        fine_(2 * static_cast<size_t>(kFineRotations) * N_),
        coarse_(fine_.size()) {
    // The rates of V0 at the start: they drift by 1e-11 of themselves at most from one epoch
    // of V0 to the next, which expand corrects in the phasors.
    std::vector<double> H(N_, 0.0), V0(I_), rate(I_);
    PredictorAccess::v0At(p, startJd, cache, V0, rate);
    for (size_t i = 0; i < I_; ++i) {
      w_[i] = rate[i] * kRad;
      w2_[i] = w_[i] * w_[i];
      H[i] = std::fabs(p.amplitude(i));
    }
    const std::vector<double>& w = w_;
    // tail_[m]: sum H (w x)^(m+1) / (m+1)!, x half the interval.
    const double half = 0.5 * gridHours;
    std::vector<double> term(H);
    for (int m = 0; m <= kMaxOrder; ++m) {
      tail_[m] = 0;
      for (size_t i = 0; i < I_; ++i) {
        term[i] *= std::fabs(w[i]) * half / (m + 1);
        tail_[m] += term[i];
      }
    }
    limit_ = 1e-14 * p.amplitudeSum();
    for (order_ = 3; order_ < kMaxOrder; ++order_)
      if (1.5 * tail_[order_] < limit_) break;
    // The rate's terms carry one more x: the same tails times x.
    for (int m = 0; m <= kMaxOrder; ++m) rateTail_[m] = half * tail_[m];
    // Rotations from the anchor to the middle of interval r: (2r + 1) half steps, r = 32 q + k:
    // coarse row q by 64 q half steps, fine row k by 2k + 1. Every fourth row from its
    // angle, the three after it by the rotation of one row (a few units of rounding).
    auto rows = [&](double first, double spacing, std::vector<double>& table) {
      for (size_t i = 0; i < I_; ++i) {
        const std::complex<double> by = std::polar(1.0, w[i] * spacing);
        std::complex<double> z;
        for (size_t k = 0; k < static_cast<size_t>(kFineRotations); ++k) {
          z = k % 4 == 0 ? std::polar(1.0, w[i] * (first + static_cast<double>(k) * spacing))
                         : std::complex<double>(z.real() * by.real() - z.imag() * by.imag(),
                                                z.real() * by.imag() + z.imag() * by.real());
          table[2 * k * N_ + i] = z.real();
          table[(2 * k + 1) * N_ + i] = z.imag();
        }
      }
    };
    rows(half, gridHours, fine_);
    rows(0, static_cast<double>(kFineRotations) * gridHours, coarse_);
  }

  int order() const { return order_; }

  // h^(m)(c), m = 0 .. order + 1, at the middle c of grid interval j (from grid point j to
  // j + 1) of the grid from startJd, into d, f e^{iu} and its rate taken at factorJd. The
  // phasors are exact at every kPhasorAnchor-th point and at the first point of every epoch
  // of V0 (TidePredictor), and rotated by the two tables from there, so that they depend on
  // j alone; the rotation at the tables' rates w is then corrected to the rates v of V0's
  // epoch by e^{i delta}, delta = (v - w) (hours from the anchor) (SeriesTerms).
  void expand(double startJd, int64_t j, double factorJd, FactorCache& cache, double* d) {
    const TimeGrid grid{startJd, step_, j + 1};
    const int64_t epochFirst = firstPointFrom(grid, v0EpochStart(v0EpochOf(grid.timeOf(j))));
    const int64_t anchor = std::max(j - j % kPhasorAnchor, epochFirst);
    if (!haveAnchor_ || anchor != anchorIndex_) {
      PredictorAccess::phasorsAt(p_, grid.timeOf(anchor), cache, anchor_);
      for (size_t i = 0; i < I_; ++i) {
        Pr_[i] = anchor_[i].real();
        Pi_[i] = anchor_[i].imag();
        anchorRate_[i] = cache.v0RateRad[i] - w_[i];
      }
      anchorIndex_ = anchor;
      haveAnchor_ = true;
    }
    const auto r = static_cast<size_t>(j - anchor);
    const double* c = coarse_.data() + 2 * (r / kFineRotations) * N_;
    const double* f = fine_.data() + 2 * (r % kFineRotations) * N_;
    double* planes = F_.data();
    const size_t n = N_;
    PredictorAccess::pacedFactorPlanes(p_, factorJd, cache, planes, planes + n, planes + 2 * n,
                                       planes + 3 * n);
    // K and K' at factorJd, so K - K' (factorJd - c) at the middle (the grid's instant of
    // point j, as TimeGrid::timeOf, and half a step).
    const double middle = startJd + static_cast<double>(j) * step_ / 24.0 + 0.5 * step_ / 24.0;
    const double shift = (factorJd - middle) * 24.0;
    if (shift != 0)
      for (size_t i = 0; i < I_; ++i) {
        planes[i] -= planes[2 * n + i] * shift;
        planes[n + i] -= planes[3 * n + i] * shift;
      }
    const SeriesTerms t{V_,
                        w_.data(),
                        w2_.data(),
                        Pr_.data(),
                        Pi_.data(),
                        c,
                        c + n,
                        f,
                        f + n,
                        planes,
                        planes + n,
                        planes + 2 * n,
                        planes + 3 * n,
                        rateTail_,
                        limit_,
                        anchorRate_.data(),
                        (static_cast<double>(r) + 0.5) * step_};
    seriesDerivatives(t, order_, scratch_.data(), d);
    d[0] += p_.Z0();
  }

 private:
  const TidePredictor& p_;
  size_t I_, V_;
  double step_;
  size_t N_;  // V_ blocks of kLanes
  std::vector<double> w_, w2_, Pr_, Pi_, F_, scratch_;
  std::vector<std::complex<double>> anchor_;
  std::vector<double> anchorRate_;  // V0's rates at the anchor less w, radians per hour
  // Row pairs (cos, sin) of the rotations.
  std::vector<double> fine_, coarse_;
  double tail_[kMaxOrder + 1], rateTail_[kMaxOrder + 1];
  double limit_ = 0;
  int order_ = 3;
  int64_t anchorIndex_ = 0;
  bool haveAnchor_ = false;
};

// The series d (h^(m), m = 0 .. n + 1) as polynomials in x hours: h, dh/dt and d2h/dt2.
struct Polynomials {
  int n = 0;
  double h[kMaxOrder + 2], dh[kMaxOrder + 2], d2h[kMaxOrder + 2];  // coefficients of x^m

  Polynomials(const double* d, int order) : n(order) {
    for (int m = 0; m <= n; ++m) {
      h[m] = d[m] * kInverseFactorial[m];
      dh[m] = d[m + 1] * kInverseFactorial[m];
      d2h[m] = m < n ? d[m + 2] * kInverseFactorial[m] : 0;
    }
  }

  // 1 / m!, made at compilation (a chain of divisions at each expansion would be slow).
  static constexpr auto kInverseFactorial = [] {
    std::array<double, kMaxOrder + 2> t{};
    double inverse = 1;
    for (int m = 0; m < kMaxOrder + 2; ++m) {
      t[static_cast<size_t>(m)] = inverse;
      inverse /= m + 1;
    }
    return t;
  }();

  ValueDerivatives at(double x) const {
    ValueDerivatives r{h[n], dh[n], d2h[n]};
    for (int m = n - 1; m >= 0; --m) {
      r.value = r.value * x + h[m];
      r.firstDerivative = r.firstDerivative * x + dh[m];
      r.secondDerivative = r.secondDerivative * x + d2h[m];
    }
    return r;
  }
};

// The UT day of jd (from 0 h), in which the daily pace holds f and u.
double utDay(double jd) {
  return std::floor(jd - 0.5);
}

// The zero of dh/dt in grid interval j, [a, a + span hours], dh/dt = da at a and db at its
// end, da >= 0 > db for a high (the other way round for a low). f e^{iu} is taken at the
// interval's middle; where the turning point falls in another UT day, at the turning point,
// and the zero is sought again from there.
TideExtreme refine(LocalSeries& series, FactorCache& cache, double startJd, int64_t j, double a,
                   double da, double db, double span) {
  double d[kMaxOrder + 2];
  const int n = series.order();
  const double half = 0.5 * span;
  const double mid = a + half / 24.0;
  const bool rising = da >= 0;  // dh/dt >= 0 at the start
  // Newton's method from the secant of the grid's dh/dt, x hours from the middle.
  double x = std::clamp(da == db ? 0 : span * da / (da - db) - half, -half, half);
  double factorJd = mid;
  TideExtreme e;
  for (int pass = 0; pass < 2; ++pass) {
    series.expand(startJd, j, factorJd, cache, d);
    const Polynomials poly(d, n);
    double lo = -half, hi = half;  // the bracket
    for (int it = 0; it < 60; ++it) {
      const ValueDerivatives q = poly.at(x);
      if ((q.firstDerivative >= 0) == rising)
        lo = x;
      else
        hi = x;
      const double newton =
          q.secondDerivative != 0 ? x - q.firstDerivative / q.secondDerivative : lo - 1;
      e.high = q.secondDerivative != 0 ? q.secondDerivative < 0 : rising;
      // Newton's step, once below the tolerance, lands within its square (about 1e-10 h) of
      // the turning point: it is taken with the height of the quadratic through x (x on
      // the zero to rounding may put it just outside the bracket, not outside the interval).
      if (newton >= -half && newton <= half && std::fabs(newton - x) < kNewtonStopHours) {
        const double dx = newton - x;
        x = newton;
        e.height = q.value + q.firstDerivative * dx + 0.5 * q.secondDerivative * dx * dx;
        break;
      }
      if (hi - lo < kNewtonStopHours || it == 59) {
        e.height = q.value;
        break;
      }
      x = newton > lo && newton < hi ? newton : 0.5 * (lo + hi);
    }
    e.jd = mid + x / 24.0;
    if (utDay(e.jd) == utDay(factorJd)) break;
    factorJd = e.jd;
  }
  return e;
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

std::string shortest(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

[[noreturn]] void nonFiniteRate(double jd, double rate) {
  throw NonFiniteValue("extremes: the rate dh/dt at JD " + shortest(jd) + " is " + shortest(rate) +
                       ", not a finite number");
}

}  // namespace

void findExtremes(const TidePredictor& p, double startJd, double endJd, const ExtremeSink& sink,
                  const ExtremeOptions& options) {
  if (!(endJd >= startJd)) throw std::invalid_argument("extremes: the end lies before the start");
  const double threshold =
      options.rippleHeight < 0 ? 1e-4 * 2 * p.amplitudeSum() : options.rippleHeight;
  if (!std::isfinite(p.amplitudeSum()))
    throw NonFiniteValue("extremes: the sum of the amplitudes is " + shortest(p.amplitudeSum()) +
                         ", not a finite number");
  const double grid = options.gridHours == 0 ? defaultGrid(p, threshold) : options.gridHours;
  if (!(grid > 0) || !std::isfinite(grid))
    throw std::invalid_argument("extremes: the grid must be positive");
  const double spanHours = (endJd - startJd) * 24.0;
  TimeGrid g{startJd, grid, static_cast<int64_t>(std::ceil(spanHours / grid)) + 1};

  std::deque<TideExtreme> pending;  // the ripple rule's look-back
  auto accept = [&](const TideExtreme& e) {
    if (!(e.jd > startJd && e.jd < endJd)) return;
    if (!std::isfinite(e.height))
      throw NonFiniteValue("extremes: the height of the " + std::string(e.high ? "high" : "low") +
                           " water at JD " + shortest(e.jd) + " is " + shortest(e.height) +
                           ", not a finite number");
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
  // One cache of f and u for the grid and the refinement: it keeps the nodes and quintics of
  // a whole part of the grid (one thread takes kPredictionAnchor points at a time), which
  // the refinement then reads again.
  FactorCache cache;
  cache.keepDays =
      static_cast<size_t>(std::ceil(static_cast<double>(kPredictionAnchor) * grid / 24.0)) + 8;
  LocalSeries series(p, grid, startJd, cache);
  bool have = false;
  double prevJd = 0, prevRate = 0;
  int64_t index = 0;
  auto scan = [&](std::span<const double> jd, std::span<const double> rate) {
    if (jd.empty()) return;
    size_t k = 0;
    if (!have) {
      have = true;
      prevJd = jd[0];
      prevRate = rate[0];
      if (!std::isfinite(prevRate)) nonFiniteRate(prevJd, prevRate);
      k = 1;
    }
    // The block's rates are read in place: only a change of sign leaves the scan.
    double last = prevRate;
    for (; k < jd.size(); ++k) {
      const double r = rate[k];
      // A rate that is not finite would hide the turning points about it.
      if (!std::isfinite(r)) nonFiniteRate(jd[k], r);
      if ((last >= 0) != (r >= 0))
        accept(refine(series, cache, startJd, index + static_cast<int64_t>(k) - 1,
                      k == 0 ? prevJd : jd[k - 1], last, r, grid));
      last = r;
    }
    prevRate = last;
    prevJd = jd.back();
    index += static_cast<int64_t>(jd.size());
  };
  // dh/dt on the grid only brackets the turning points: f e^{iu} is taken as linear over a
  // whole block of it.
  const double linearHours = grid * kPredictionBlock;
  if (options.threads == 1)
    PredictorAccess::predictRates(g, p, scan, cache, linearHours);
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
  return computeDatums(
      [&](double a, double b, const ExtremeSink& sink) {
        findExtremes(p, a, b, sink, options.extremes);
      },
      [&](const TimeGrid& g, const ValueBlockSink& sink) {
        p.predict(g, sink, options.extremes.threads);
      },
      startJd, endJd, options);
}

TideDatums computeDatums(const ExtremeStream& extremes, const GridHeights& heights, double startJd,
                         double endJd, const DatumOptions& options) {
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
  extremes(startJd, endJd, [&](const TideExtreme& e) {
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
  });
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
  heights(g, [&](std::span<const double>, std::span<const double> h) {
    for (double x : h) {
      const double t = sum + x;
      carry += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
      sum = t;
    }
  });
  d.heights = static_cast<long>(g.count);
  d.MSL = (sum + carry) / static_cast<double>(g.count);
  const std::pair<const char*, double> all[] = {{"MHHW", d.MHHW}, {"MHW", d.MHW}, {"MTL", d.MTL},
                                                {"DTL", d.DTL},   {"MSL", d.MSL}, {"MLW", d.MLW},
                                                {"MLLW", d.MLLW}, {"HAT", d.HAT}, {"LAT", d.LAT}};
  for (const auto& [name, value] : all)
    if (!std::isfinite(value))
      throw NonFiniteValue(std::string("datums: ") + name + " is " + shortest(value) +
                           ", not a finite number");
  return d;
}

}  // namespace tide
