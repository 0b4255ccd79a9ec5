#include "helixor/core/prediction.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "helixor/core/angles.h"
#include "helixor/core/arguments_at.h"
#include "helixor/core/latitude_factors.h"
#include "helixor/core/prediction_kernel.h"
#include "helixor/core/standard_constituents.h"

namespace tide {

namespace {

using cplx = std::complex<double>;
constexpr double kRad = tide::trig::kRadiansPerDegree;
static_assert(kKernelBlock == kPredictionBlock);
static_assert(kPredictionAnchor % kPredictionBlock == 0);
static_assert(kPredictionChunk % kPredictionAnchor == 0);

// The product of two complex numbers by the schoolbook formula: std::complex's operator*
// guards against infinities and NaN through a library call, which the sums never meet.
inline cplx mul(cplx a, cplx b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
// i w z
inline cplx timesIw(double w, cplx z) {
  return {-w * z.imag(), w * z.real()};
}

// Days are counted from 0 h UT: day d runs from Julian day d + 0.5 to d + 1.5.
int64_t dayOf(double jd) {
  return static_cast<int64_t>(std::floor(jd - 0.5));
}

double reducedDegrees(double deg) {
  return deg - 360.0 * std::floor(deg / 360.0);
}

// What one block of the pace everyTime needs: the day's cubic of f e^{iu} (planes, as
// TidePredictor::dayCubic makes them) and the block's end x in it, H e^{-ig}, the speeds, the
// grid's step, 1 / points and the rotation over the previous block.
struct LinearBlock {
  size_t I;
  const double* cubic;
  double x;
  const double *ampR, *ampI, *omega;
  double step, invN;
  const double *zr, *zi;
};

// The block's kernel coefficients, in one pass over the constituents: P rotated over the
// previous block, K1 = H e^{-ig} F at the end, c = K0 P and d = (K1 - K0) / n P (for the
// rates c' = d / dt + i w c and d' = i w d), written as a (double) and b (float), the real
// parts then the negated imaginary ones; K0 becomes K1.
template <bool kRates>
inline void linearCoefficients(const LinearBlock& L, double* __restrict Kr, double* __restrict Ki,
                               double* __restrict Pr, double* __restrict Pi, double* __restrict a,
                               float* __restrict b) {
  const size_t I = L.I;
  const double* __restrict c = L.cubic;
  const double* __restrict ar = L.ampR, * __restrict ai = L.ampI, * __restrict w = L.omega;
  const double* __restrict zr = L.zr, * __restrict zi = L.zi;
  const double x = L.x, x1 = x + 1, xm = x - 1, invN = L.invN, step = L.step;
  for (size_t i = 0; i < I; ++i) {
    const double pr = Pr[i] * zr[i] - Pi[i] * zi[i];
    const double pi = Pr[i] * zi[i] + Pi[i] * zr[i];
    Pr[i] = pr;
    Pi[i] = pi;
    const double fr = c[i] + x1 * (c[2 * I + i] + x * (c[4 * I + i] + xm * c[6 * I + i]));
    const double fi = c[I + i] + x1 * (c[3 * I + i] + x * (c[5 * I + i] + xm * c[7 * I + i]));
    const double k1r = ar[i] * fr - ai[i] * fi, k1i = ar[i] * fi + ai[i] * fr;
    const double sr = (k1r - Kr[i]) * invN, si = (k1i - Ki[i]) * invN;
    double cr = Kr[i] * pr - Ki[i] * pi, ci = Kr[i] * pi + Ki[i] * pr;
    double dr = sr * pr - si * pi, di = sr * pi + si * pr;
    if constexpr (kRates) {
      const double r = dr / step - w[i] * ci, im = di / step + w[i] * cr;
      cr = r;
      ci = im;
      const double t = -w[i] * di;
      di = w[i] * dr;
      dr = t;
    }
    a[i] = cr;
    a[I + i] = -ci;
    b[i] = static_cast<float>(dr);
    b[I + i] = static_cast<float>(-di);
    Kr[i] = k1r;
    Ki[i] = k1i;
  }
}

}  // namespace

TidePredictor::TidePredictor(const ConstituentModel& model, PredictionRequest request,
                             double startJd, double endJd)
    : model_(&model),
      convention_(request.convention),
      pace_(request.pace),
      Z0_(request.Z0),
      startJd_(startJd),
      endJd_(endJd) {
  if (!std::isfinite(startJd) || !std::isfinite(endJd) || endJd < startJd)
    throw std::invalid_argument("prediction: the span's end lies before its start");
  if (!std::isfinite(request.Z0)) throw std::invalid_argument("prediction: Z0 is not a number");
  for (const StationConstituent& c : request.constituents) {
    if (c.index >= model.size())
      throw std::invalid_argument("prediction: constituent index " + std::to_string(c.index) +
                                  " is outside the constituent model");
    if (!std::isfinite(c.amplitude) || !std::isfinite(c.phaseLag))
      throw std::invalid_argument("prediction: an amplitude or phase lag is not a number");
    const ConstituentIdentity id = model.identity(c.index);
    index_.push_back(c.index);
    H_.push_back(c.amplitude);
    gRad_.push_back(reducedDegrees(c.phaseLag) * kRad);
    speedDeg_.push_back(id.speed);
    omega_.push_back(id.speed * kRad);
    formulaTerms_.push_back(formulaTerms(model, c.index));
  }
  if (convention_ == NodalConvention::satellites) {
    const LatitudeFactors lf = latitudeFactors(request.latitude);
    r1_ = lf.R1;
    r2_ = lf.R2;
  }
  // V0 at the middle of the span and its rate there (the treatment does not enter V0):
  // V0(t) = V0(tm) + speed (t - tm) departs from argumentsAt's by the curvature of the
  // element polynomials and of ET - UT alone, not by the rates' drift since J2000.
  midJd_ = 0.5 * (startJd + endJd);
  midHours_ = (midJd_ - startJd) * 24.0;
  const size_t n = model.size();
  std::vector<double> V0(3 * n), u(3 * n), f(3 * n);
  const double jd[3] = {midJd_ - 1, midJd_, midJd_ + 1};
  argumentsAt(model, jd, SatelliteTreatment::omit, LatitudeFactors{}, {V0, u, f});
  for (size_t k = 0; k < index_.size(); ++k) {
    const size_t i = index_[k];
    V0mid_.push_back(V0[n + i]);
    // The J2000 speed, corrected by the observed change over the two days about tm.
    const double nominal = speedDeg_[k] * 48.0;
    const double turns = std::remainder(V0[2 * n + i] - V0[i] - nominal, 360.0);
    speedDeg_[k] = (nominal + turns) / 48.0;
    omega_[k] = speedDeg_[k] * kRad;
  }
  if (convention_ != NodalConvention::formulas) {
    // The mains the station uses (its own and its compounds' components), then its compounds.
    std::vector<int> mainAt(model.mains.size(), -1);
    auto useMain = [&](size_t m) {
      if (mainAt[m] < 0) {
        mainAt[m] = static_cast<int>(subModel_.mains.size());
        subModel_.mains.push_back(model.mains[m]);
      }
      return static_cast<size_t>(mainAt[m]);
    };
    std::vector<size_t> compoundOf(index_.size(), 0);
    for (size_t k = 0; k < index_.size(); ++k) {
      if (index_[k] < model.mains.size()) {
        subIndex_.push_back(useMain(index_[k]));
      } else {
        CompoundConstituentRecord c = model.compounds[index_[k] - model.mains.size()];
        for (CompoundComponent& part : c.components)
          part.main = static_cast<int>(useMain(static_cast<size_t>(part.main)));
        compoundOf[k] = subModel_.compounds.size();
        subModel_.compounds.push_back(std::move(c));
        subIndex_.push_back(0);
      }
    }
    for (size_t k = 0; k < index_.size(); ++k)
      if (index_[k] >= model.mains.size()) subIndex_[k] = subModel_.mains.size() + compoundOf[k];
  }
  if (pace_ == FactorPace::perInterval) {
    intervalFactors_.resize(H_.size());
    exactFactors(0.5 * (startJd + endJd), intervalFactors_);
  }
}

double TidePredictor::amplitudeSum() const {
  double s = 0;
  for (double h : H_) s += std::fabs(h);
  return s;
}

void TidePredictor::exactFactors(double jd, std::span<cplx> out) const {
  if (out.size() != H_.size()) throw std::invalid_argument("exactFactors: wrong output size");
  if (convention_ == NodalConvention::formulas) {
    const StandardFactors sf = standardFactorsAt(jd);
    for (size_t i = 0; i < H_.size(); ++i) {
      double f = 1, u = 0;
      for (const auto& [number, c] : formulaTerms_[i]) {
        if (number == 0) continue;
        const StandardFactor& s = sf[static_cast<size_t>(number - 1)];
        // pow(x, 1) is x: the common case, without the library call.
        f *= std::fabs(c) == 1 ? s.f : std::pow(s.f, std::fabs(c));
        u += c * s.u;
      }
      out[i] = std::polar(f, reducedDegrees(u) * kRad);
    }
    return;
  }
  const SatelliteTreatment t =
      convention_ == NodalConvention::satellites ? SatelliteTreatment::latitudeFactors
      : convention_ == NodalConvention::omit     ? SatelliteTreatment::omit
                                                 : SatelliteTreatment::fixedFactors;
  // The station's constituents alone (and their components): the values are the same as in
  // the whole model, constituent by constituent.
  const size_t n = subModel_.size();
  std::vector<double> V0(n), u(n), f(n);
  const double at[1] = {jd};
  argumentsAt(subModel_, at, t, LatitudeFactors{r1_, r2_}, {V0, u, f});
  for (size_t i = 0; i < H_.size(); ++i)
    out[i] = std::polar(f[subIndex_[i]], u[subIndex_[i]] * kRad);
}

const std::vector<cplx>& TidePredictor::factorNode(int64_t d, FactorCache& cache) const {
  // The node of day d: at 12 h for the daily pace, at 0 h for the interpolation.
  const int64_t have = static_cast<int64_t>(cache.days.size());
  if (have == 0 || d < cache.firstDay || d > cache.firstDay + have) {
    cache.days.clear();
    cache.firstDay = d;
  }
  if (d == cache.firstDay + static_cast<int64_t>(cache.days.size())) {
    if (cache.days.size() >= std::max<size_t>(cache.keepDays, 4)) {
      cache.days.erase(cache.days.begin());
      ++cache.firstDay;
    }
    std::vector<cplx> v(H_.size());
    const double at = static_cast<double>(d) + (pace_ == FactorPace::daily ? 1.0 : 0.5);
    exactFactors(at, v);
    cache.days.push_back(std::move(v));
  }
  return cache.days[static_cast<size_t>(d - cache.firstDay)];
}

// The cubic through the nodes of days day-1 .. day+2 at x = -1, 0, 1, 2 (x: days since 0 h
// of day), per real and imaginary part: p(x) = v0 + (x + 1) (D1 + x (D2 + (x - 1) D3)), D1,
// D2, D3 the divided differences; stored as eight planes of I doubles: v0, D1, D2, D3 of the
// real parts, each followed by the same of the imaginary parts (so that the loops over the
// constituents are unit-stride).
const double* TidePredictor::dayCubic(int64_t day, FactorCache& cache) const {
  const size_t I = H_.size();
  if (cache.haveCubic && cache.cubicDay == day && cache.cubic.size() == 8 * I)
    return cache.cubic.data();
  // Fetch in increasing order so that the cache grows at its end, then read them.
  for (int k = 0; k < 4; ++k) factorNode(day - 1 + k, cache);
  const cplx* v[4];
  for (int k = 0; k < 4; ++k) v[k] = factorNode(day - 1 + k, cache).data();
  cache.cubic.resize(8 * I);
  double* c = cache.cubic.data();
  for (size_t i = 0; i < I; ++i) {
    for (size_t part = 0; part < 2; ++part) {
      const double v0 = part == 0 ? v[0][i].real() : v[0][i].imag();
      const double v1 = part == 0 ? v[1][i].real() : v[1][i].imag();
      const double v2 = part == 0 ? v[2][i].real() : v[2][i].imag();
      const double v3 = part == 0 ? v[3][i].real() : v[3][i].imag();
      c[(0 + part) * I + i] = v0;
      c[(2 + part) * I + i] = v1 - v0;
      c[(4 + part) * I + i] = (v2 - 2 * v1 + v0) / 2;
      c[(6 + part) * I + i] = (v3 - 3 * v2 + 3 * v1 - v0) / 6;
    }
  }
  cache.cubicDay = day;
  cache.haveCubic = true;
  return c;
}

void TidePredictor::pacedFactors(double jd, FactorCache& cache, std::span<cplx> F,
                                 std::span<cplx> dF) const {
  const size_t I = H_.size();
  if (pace_ == FactorPace::perInterval) {
    std::copy(intervalFactors_.begin(), intervalFactors_.end(), F.begin());
    std::fill(dF.begin(), dF.end(), cplx{});
    return;
  }
  const int64_t day = dayOf(jd);
  if (pace_ == FactorPace::daily) {
    const std::vector<cplx>& v = factorNode(day, cache);
    std::copy(v.begin(), v.end(), F.begin());
    std::fill(dF.begin(), dF.end(), cplx{});
    return;
  }
  const double x = jd - (static_cast<double>(day) + 0.5);
  const double* c = dayCubic(day, cache);
  for (size_t i = 0; i < I; ++i) {
    const double re = c[i] + (x + 1) * (c[2 * I + i] + x * (c[4 * I + i] + (x - 1) * c[6 * I + i]));
    const double im =
        c[I + i] + (x + 1) * (c[3 * I + i] + x * (c[5 * I + i] + (x - 1) * c[7 * I + i]));
    F[i] = {re, im};
  }
  if (!dF.empty()) {
    // p' = q + (x + 1) q', q = D1 + x r, q' = r + x D3, r = D2 + (x - 1) D3; per hour.
    double rate[2];
    for (size_t i = 0; i < I; ++i) {
      for (size_t part = 0; part < 2; ++part) {
        const double d3 = c[(6 + part) * I + i], r = c[(4 + part) * I + i] + (x - 1) * d3;
        const double q = c[(2 + part) * I + i] + x * r;
        rate[part] = (q + (x + 1) * (r + x * d3)) / 24.0;
      }
      dF[i] = {rate[0], rate[1]};
    }
  }
}

double TidePredictor::phaseRadians(size_t i, double hours) const {
  return reducedDegrees(V0mid_[i] + speedDeg_[i] * (hours - midHours_)) * kRad;
}

double TidePredictor::argumentAt(size_t i, double jd) const {
  FactorCache cache;
  std::vector<cplx> F(H_.size()), dF(H_.size());
  pacedFactors(jd, cache, F, dF);
  const double deg = phaseRadians(i, (jd - startJd_) * 24.0) / kRad + std::arg(F[i]) / kRad;
  return reducedDegrees(deg);
}

double TidePredictor::factorAt(size_t i, double jd) const {
  FactorCache cache;
  std::vector<cplx> F(H_.size()), dF(H_.size());
  pacedFactors(jd, cache, F, dF);
  return std::abs(F[i]);
}

double TidePredictor::heightAt(double jd) const {
  FactorCache cache;
  return derivativesAt(jd, cache).h;
}

HeightDerivatives TidePredictor::derivativesAt(double jd) const {
  FactorCache cache;
  return derivativesAt(jd, cache);
}

HeightDerivatives TidePredictor::derivativesAt(double jd, FactorCache& cache) const {
  const size_t I = H_.size();
  cache.F.resize(I);
  cache.dF.resize(I);
  pacedFactors(jd, cache, cache.F, cache.dF);
  const double hours = (jd - startJd_) * 24.0;
  HeightDerivatives r;
  r.h = Z0_;
  for (size_t i = 0; i < I; ++i) {
    const double ph = phaseRadians(i, hours) - gRad_[i];
    const cplx e(std::cos(ph), std::sin(ph));
    const cplx A = H_[i] * cache.F[i], dA = H_[i] * cache.dF[i];
    const double w = omega_[i];
    r.h += mul(A, e).real();
    r.dh += mul(dA + timesIw(w, A), e).real();
    r.d2h += mul(2.0 * timesIw(w, dA) - (w * w) * A, e).real();
  }
  return r;
}

void TidePredictor::predict(const TimeGrid& grid, const HeightBlockSink& sink,
                            unsigned threads) const {
  run(grid, sink, threads, Series::heights, 1.0);
}

void TidePredictor::predictRates(const TimeGrid& grid, const HeightBlockSink& sink,
                                 unsigned threads, double linearHours) const {
  if (!(linearHours > 0)) throw std::invalid_argument("prediction: linearHours must be positive");
  run(grid, sink, threads, Series::rates, linearHours);
}

void TidePredictor::predictRates(const TimeGrid& grid, const HeightBlockSink& sink,
                                 FactorCache& cache, double linearHours) const {
  if (!(linearHours > 0)) throw std::invalid_argument("prediction: linearHours must be positive");
  run(grid, sink, 1, Series::rates, linearHours, &cache);
}

void TidePredictor::phasorsAt(double jd, std::span<cplx> out) const {
  if (out.size() != H_.size()) throw std::invalid_argument("phasorsAt: wrong output size");
  const double hours = (jd - startJd_) * 24.0;
  for (size_t i = 0; i < H_.size(); ++i) {
    const double ph = phaseRadians(i, hours) - gRad_[i];
    out[i] = {H_[i] * std::cos(ph), H_[i] * std::sin(ph)};
  }
}

// What the blocked sum over one grid needs, made once per grid, only read by the threads.
struct TidePredictor::Grid {
  TimeGrid grid;
  double hoursOffset = 0;  // hours from the predictor's start to the grid's start
  bool rates = false;
  bool linear = false;  // f and u move within a block (pace everyTime)
  int maxBlock = 0;     // grid points per block
  // Rows of kKernelBlock: cos(w_i j dt) for every i, then sin(w_i j dt).
  std::vector<double> M;
  std::vector<float> Mf;  // M in floats, for the moving part of the pace everyTime
  // e^{i w_i n dt} for n = 0 .. kKernelBlock (row n, constituent i): the rotation over a
  // block of n points.
  std::vector<double> Zr, Zi;
  std::vector<cplx> amp;           // H_i e^{-i g_i}
  std::vector<double> ampR, ampI;  // the same, real and imaginary parts
};

// The blocked recurrence over grid points [first, first + count), first a multiple of
// kPredictionAnchor: each block's phasors come from the previous block's by the rotation
// over it, and exactly from V0 at every kPredictionAnchor-th point, so that every value
// depends on its grid index alone, not on how the grid is cut between threads.
#if defined(__x86_64__) && defined(__GNUC__)
// Element-wise arithmetic without fused multiply-adds: the same bits in either clone.
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void TidePredictor::computeChunk(const Grid& g, int64_t first, int64_t count, FactorCache& cache,
                                 double* out) const {
  const size_t I = H_.size();
  const size_t rows = 2 * I;
  const double step = g.grid.stepHours;
  // Structure of arrays: the loops over the constituents are plain arithmetic.
  std::vector<double> Pr(I), Pi(I), Qr(I), Qi(I), Kr(I), Ki(I);
  std::vector<cplx> F0(I);
  // Coefficients of two blocks: the pace everyTime sums them in pairs, one pass over M.
  std::vector<double> aPair(2 * rows);
  std::vector<float> bPair(g.linear ? 2 * rows : 0);
  double* a = aPair.data();
  float* b = bPair.data();
  double block[2 * kKernelBlock];
  int pending = 0;  // blocks of the pair whose coefficients are made
  int64_t pendingStart = 0, pendingN = 0;
  const int64_t end = first + count;
  int64_t s = first, prevN = 0, factorDay = 0;
  // K = H e^{-ig} F at jd with the pace everyTime's F: the day's cubic.
  auto factorsAt = [&](double jd, double* kr, double* ki) {
    const int64_t day = dayOf(jd);
    const double x = jd - (static_cast<double>(day) + 0.5), x1 = x + 1, xm = x - 1;
    const double* c = dayCubic(day, cache);
    const double *c0r = c, *c0i = c + I, *c1r = c + 2 * I, *c1i = c + 3 * I;
    const double *c2r = c + 4 * I, *c2i = c + 5 * I, *c3r = c + 6 * I, *c3i = c + 7 * I;
    const double *ar = g.ampR.data(), *ai = g.ampI.data();
    for (size_t i = 0; i < I; ++i) {
      const double fr = c0r[i] + x1 * (c1r[i] + x * (c2r[i] + xm * c3r[i]));
      const double fi = c0i[i] + x1 * (c1i[i] + x * (c2i[i] + xm * c3i[i]));
      kr[i] = ar[i] * fr - ai[i] * fi;
      ki[i] = ar[i] * fi + ai[i] * fr;
    }
  };
  auto exactPhasors = [&](int64_t at) {
    const double hours = g.hoursOffset + static_cast<double>(at) * step;
    for (size_t i = 0; i < I; ++i) {
      const double ph = phaseRadians(i, hours);
      Pr[i] = std::cos(ph);
      Pi[i] = std::sin(ph);
    }
  };
  // K = H e^{-ig} F, times i w for the rates.
  auto setK = [&](const std::vector<cplx>& F) {
    for (size_t i = 0; i < I; ++i) {
      cplx k = mul(g.amp[i], F[i]);
      if (g.rates) k = timesIw(omega_[i], k);
      Kr[i] = k.real();
      Ki[i] = k.imag();
    }
  };
  while (s < end) {
    int64_t n = std::min<int64_t>({g.maxBlock, end - s, kPredictionAnchor - s % kPredictionAnchor});
    const double jd = g.grid.timeOf(s);
    const bool anchor = s % kPredictionAnchor == 0;
    const double* zr = g.Zr.data() + static_cast<size_t>(prevN) * I;
    const double* zi = g.Zi.data() + static_cast<size_t>(prevN) * I;
    if (g.linear) {
      // f and u linear over the block from their values at its two ends: K0 = H e^{-ig} F
      // at the start (the last block's K1), K1 at the end. At an anchor the phasors are
      // exact and rotated by row 0 of Z, the identity.
      if (anchor) {
        exactPhasors(s);
        factorsAt(jd, Kr.data(), Ki.data());
        zr = g.Zr.data();
        zi = g.Zi.data();
      }
      const double blockEnd = g.grid.timeOf(s + n);
      const int64_t day = dayOf(blockEnd);
      const LinearBlock lb{I,
                           dayCubic(day, cache),
                           blockEnd - (static_cast<double>(day) + 0.5),
                           g.ampR.data(),
                           g.ampI.data(),
                           omega_.data(),
                           step,
                           1.0 / static_cast<double>(n),
                           zr,
                           zi};
      if (g.rates)
        linearCoefficients<true>(lb, Kr.data(), Ki.data(), Pr.data(), Pi.data(), a + pending * rows,
                                 b + pending * rows);
      else
        linearCoefficients<false>(lb, Kr.data(), Ki.data(), Pr.data(), Pi.data(),
                                  a + pending * rows, b + pending * rows);
    } else {
      // Held factors: a block ends where the UT day changes (daily pace); the coefficients
      // Q = K P are rotated from block to block, and made afresh from exact phasors at an
      // anchor and where the factors change.
      const int64_t d = pace_ == FactorPace::daily ? dayOf(jd) : 0;
      if (pace_ == FactorPace::daily) {
        int64_t k = 1;
        while (k < n && dayOf(g.grid.timeOf(s + k)) == d) ++k;
        n = k;
      }
      if (anchor || d != factorDay) {
        pacedFactors(jd, cache, F0, {});
        factorDay = d;
        setK(F0);
        exactPhasors(s);
        for (size_t i = 0; i < I; ++i) {
          Qr[i] = Kr[i] * Pr[i] - Ki[i] * Pi[i];
          Qi[i] = Kr[i] * Pi[i] + Ki[i] * Pr[i];
        }
      } else {
        for (size_t i = 0; i < I; ++i) {
          const double r = Qr[i] * zr[i] - Qi[i] * zi[i];
          Qi[i] = Qr[i] * zi[i] + Qi[i] * zr[i];
          Qr[i] = r;
        }
      }
      for (size_t i = 0; i < I; ++i) {
        a[i] = Qr[i];
        a[I + i] = -Qi[i];
      }
    }
    if (g.linear) {
      if (pending == 0) {
        pending = 1;
        pendingStart = s;
        pendingN = n;
      } else {
        kernelMixedLinearPair(a, b, rows, g.M.data(), g.Mf.data(), g.rates ? 0.0 : Z0_, block);
        std::copy(block, block + pendingN, out + (pendingStart - first));
        std::copy(block + kKernelBlock, block + kKernelBlock + n, out + (s - first));
        pending = 0;
      }
    } else {
      kernelBlockSum(a, rows, g.M.data(), g.rates ? 0.0 : Z0_, block);
      std::copy(block, block + n, out + (s - first));
    }
    prevN = n;
    s += n;
  }
  if (pending == 1) {
    kernelMixedLinearSum(a, b, rows, g.M.data(), g.Mf.data(), g.rates ? 0.0 : Z0_, block);
    std::copy(block, block + pendingN, out + (pendingStart - first));
  }
}

void TidePredictor::run(const TimeGrid& grid, const HeightBlockSink& sink, unsigned threads,
                        Series series, double linearHours, FactorCache* shared) const {
  if (!(grid.stepHours > 0) || !std::isfinite(grid.stepHours) || !std::isfinite(grid.startJd))
    throw std::invalid_argument("prediction: the grid's step must be positive");
  if (grid.count < 0) throw std::invalid_argument("prediction: the grid has a negative count");
  if (grid.count == 0) return;
  Grid g;
  g.grid = grid;
  g.hoursOffset = (grid.startJd - startJd_) * 24.0;
  g.rates = series == Series::rates;
  g.linear = pace_ == FactorPace::everyTime;
  g.maxBlock = kKernelBlock;
  // Within a block f and u move linearly: at most linearHours of the grid.
  if (g.linear)
    g.maxBlock = static_cast<int>(std::clamp(std::floor(linearHours / grid.stepHours + 1e-9), 1.0,
                                             static_cast<double>(kKernelBlock)));
  const size_t I = H_.size(), T = kKernelBlock;
  g.M.assign(2 * I * T, 0.0);
  g.Zr.assign(I * (T + 1), 0.0);
  g.Zi.assign(I * (T + 1), 0.0);
  for (size_t i = 0; i < I; ++i) {
    for (size_t j = 0; j <= T; ++j) {
      const double ang = omega_[i] * (static_cast<double>(j) * grid.stepHours);
      const double c = std::cos(ang), s = std::sin(ang);
      g.Zr[j * I + i] = c;
      g.Zi[j * I + i] = s;
      if (j == T) continue;
      g.M[i * T + j] = c;
      g.M[(I + i) * T + j] = s;
    }
    g.amp.push_back(std::polar(H_[i], -gRad_[i]));
    g.ampR.push_back(g.amp.back().real());
    g.ampI.push_back(g.amp.back().imag());
  }

  g.Mf.assign(g.M.begin(), g.M.end());
  const int64_t chunks = (grid.count + kPredictionChunk - 1) / kPredictionChunk;
  unsigned nt = threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads;
  nt = static_cast<unsigned>(std::min<int64_t>(nt, chunks));
  std::vector<std::vector<double>> out(nt);
  std::vector<FactorCache> caches(nt);
  std::vector<double> times;
  for (int64_t round = 0; round < chunks; round += nt) {
    const unsigned here = static_cast<unsigned>(std::min<int64_t>(nt, chunks - round));
    std::vector<std::exception_ptr> errors(here);
    auto work = [&](unsigned k) {
      try {
        const int64_t first = (round + k) * kPredictionChunk;
        const int64_t count = std::min<int64_t>(kPredictionChunk, grid.count - first);
        out[k].resize(static_cast<size_t>(count));
        computeChunk(g, first, count, shared != nullptr ? *shared : caches[k], out[k].data());
      } catch (...) {
        errors[k] = std::current_exception();
      }
    };
    std::vector<std::thread> pool;
    std::vector<unsigned> here_too;  // parts whose thread could not be started
    for (unsigned k = 1; k < here; ++k) {
      try {
        pool.emplace_back(work, k);
      } catch (const std::system_error&) {
        here_too.push_back(k);
      }
    }
    work(0);
    for (unsigned k : here_too) work(k);
    for (std::thread& th : pool) th.join();
    for (const std::exception_ptr& e : errors)
      if (e) std::rethrow_exception(e);
    for (unsigned k = 0; k < here; ++k) {
      const int64_t first = (round + k) * kPredictionChunk;
      times.resize(out[k].size());
      for (size_t j = 0; j < times.size(); ++j)
        times[j] = grid.timeOf(first + static_cast<int64_t>(j));
      sink(times, out[k]);
    }
  }
}

}  // namespace tide
