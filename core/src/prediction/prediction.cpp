#include "helixor/core/prediction/prediction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "helixor/core/astro/angles.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/constituent_conventions.h"
#include "helixor/core/nodal/formula_factors.h"
#include "helixor/core/nodal/latitude_factors.h"
#include "helixor/core/prediction/detail/prediction_kernel.h"
#include "helixor/core/prediction/detail/predictor_internals.h"
#include "helixor/core/time/calendar.h"

namespace tide {

using namespace detail;

namespace {

using cplx = std::complex<double>;
constexpr double kRad = tide::trig::kRadiansPerDegree;
static_assert(kPredictionBlock <= kKernelMaxPoints);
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

// Four and eight doubles as values; element-wise arithmetic on them gives the bits of the
// same on doubles. They are read and written where a double may lie through loadAt and
// storeAt: a packed record of one vector has the alignment of a byte, so that both GCC and
// clang make unaligned accesses of it (a pointer cast to the vector type itself would
// promise the vector's alignment, which clang takes at its word), and may alias doubles.
typedef double Doubles4 __attribute__((vector_size(32)));
typedef double Doubles8 __attribute__((vector_size(64)));
template <class V>
struct __attribute__((packed, may_alias)) Unaligned {
  V v;
};

// (By reference: a vector passed by value changes the ABI between the target clones.)
template <class V>
inline void loadAt(V& v, const double* p) {
  v = reinterpret_cast<const Unaligned<V>*>(p)->v;
}
template <class V>
inline void storeAt(double* p, const V& v) {
  reinterpret_cast<Unaligned<V>*>(p)->v = v;
}

// Days are counted from 0 h UT: day d runs from Julian day d + 0.5 to d + 1.5.
int64_t dayOf(double jd) {
  return static_cast<int64_t>(std::floor(jd - 0.5));
}

// The segment of the pace everyTime's interpolation that holds jd, and x in it.
int64_t segmentOf(double jd) {
  const int64_t day = dayOf(jd);
  return day >= 0 ? day / kNodeDays : -((-day + kNodeDays - 1) / kNodeDays);
}
double segmentX(double jd, int64_t k) {
  return (jd - (static_cast<double>(k * kNodeDays) + 0.5)) / static_cast<double>(kNodeDays);
}

// The segment polynomial's value at x from its six coefficients, and its derivative per unit
// of x (element-wise: doubles or vectors of them; the value's operations are those of the
// nested form, in its order).
template <class T>
inline void segmentValue(const T* a, double x, T& value, T& rate) {
  T q = a[5], dq = a[5] - a[5];
  for (int m = 4; m >= 0; --m) {
    const double t = x - (m - 2);
    dq = q + t * dq;
    q = a[m] + t * q;
  }
  value = q;
  rate = dq;
}

// The UT calendar year (civil calendar) in which jd falls.
int yearOf(double jd) {
  return dateOfJulianDay(jd, isJulianCalendarDay(jd)).date.year;
}

double reducedDegrees(double deg) {
  return deg - 360.0 * std::floor(deg / 360.0);
}

// One block's terms for the kernel, in one pass over the constituents (plain arithmetic on
// arrays, which the compiler vectorises). Each term is modelled over the block as
//   H e^{-ig} F(t) e^{i V0(t)} = C e^{(i w + k) tau},   tau hours from the block's first point,
// C = F0 P with F0 = f e^{iu} at the first point and P = H e^{i (V0 - g)} there (rotated from
// the previous block's), and k the logarithmic rate of F: held paces k = 0; the pace
// everyTime k = log(F1 / F0) / T, F1 at the block's end T hours on (the segment's quintic), so that
// F is exact at both ends and log-linear between (u linear, f exponential: on the scale of an
// hour the same as linear to 1e-10). log(F1/F0) = 2 atanh q = 2 q (1 + q^2 / 3 + ...), q =
// (F1 - F0) / (F1 + F0), taken as 2 q (|q| < 1e-4 over an hour: the rate is off by 3e-9 of
// itself, F at the block's end by 1e-13). Per grid step the rotation is lambda = e^{i w dt}
// e^{y}, y = k dt, and 1 / lambda = e^{-i w dt} e^{-y}, e^{y} and e^{-y} as 1 + y + y^2/2
// and 1 - y + y^2/2 (|y| < 1e-5: the two are inverse to y^4 / 4, and the rate they give is
// off by y^2 / 6 of itself). The rates series (dh/dt) takes (i w + k) C for C.
struct BlockTerms {
  size_t I;
  int n;                    // points of the block
  double step;              // hours per grid step
  const double *zr, *zi;    // kRotate: P's rotation over the previous block
  const double *e1r, *e1i;  // e^{i w dt}
  const double* omega;      // radians per hour
  const double* poly;       // kMoving: the polynomial of the block end's segment
  double x;                 // kMoving: the block's end in it (segmentX)
};

template <bool kMoving, bool kRates, bool kRotate>
__attribute__((always_inline)) inline void blockTerms(const BlockTerms& B, double* __restrict Pr,
                                                      double* __restrict Pi, double* __restrict Fr,
                                                      double* __restrict Fi, double* __restrict x0,
                                                      double* __restrict xm, double* __restrict c1,
                                                      double* __restrict c2) {
  const size_t I = B.I;
  const double invN = 1.0 / B.n, invStep = 1.0 / B.step;
  const double* __restrict er = B.e1r;
  const double* __restrict ei = B.e1i;
  const double* __restrict w = B.omega;
  const double* __restrict zr = B.zr;
  const double* __restrict zi = B.zi;
  const double* __restrict c = B.poly;
  const double x = B.x, x2 = x + 2, x1 = x + 1, xm1 = x - 1, xm2 = x - 2;
  for (size_t i = 0; i < I; ++i) {
    double pr = Pr[i], pi = Pi[i];
    if constexpr (kRotate) {
      const double r = pr * zr[i] - pi * zi[i];
      pi = pr * zi[i] + pi * zr[i];
      pr = r;
      Pr[i] = pr;
      Pi[i] = pi;
    }
    const double f0r = Fr[i], f0i = Fi[i];
    double yr = 0, yi = 0;
    if constexpr (kMoving) {
      const double f1r =
          c[i] + x2 * (c[2 * I + i] +
                       x1 * (c[4 * I + i] +
                             x * (c[6 * I + i] + xm1 * (c[8 * I + i] + xm2 * c[10 * I + i]))));
      const double f1i =
          c[I + i] + x2 * (c[3 * I + i] +
                           x1 * (c[5 * I + i] +
                                 x * (c[7 * I + i] + xm1 * (c[9 * I + i] + xm2 * c[11 * I + i]))));
      const double nr = f1r - f0r, ni = f1i - f0i;
      const double dr = f1r + f0r, di = f1i + f0i;
      // The 1e-300 keeps the loop free of branches; it changes no |F1 + F0|^2 of a real F.
      const double twice = 2 * invN / (dr * dr + di * di + 1e-300);
      yr = (nr * dr + ni * di) * twice;
      yi = (ni * dr - nr * di) * twice;
      Fr[i] = f1r;
      Fi[i] = f1i;
    }
    const double evenR = 1 + 0.5 * (yr * yr - yi * yi), evenI = yr * yi;
    const double epR = evenR + yr, epI = evenI + yi;  // e^{y}
    const double emR = evenR - yr, emI = evenI - yi;  // e^{-y}
    // lambda = e^{i w dt} e^{y}; 1 / lambda = e^{-i w dt} e^{-y}.
    const double lr = er[i] * epR - ei[i] * epI;
    const double ir = er[i] * emR + ei[i] * emI, ii = er[i] * emI - ei[i] * emR;
    double cr = f0r * pr - f0i * pi, ci = f0r * pi + f0i * pr;
    if constexpr (kRates) {
      // (i w + k) C, k = y / dt per hour.
      const double ar = yr * invStep, ai = w[i] + yi * invStep;
      const double r = ar * cr - ai * ci;
      ci = ar * ci + ai * cr;
      cr = r;
    }
    x0[i] = cr;
    xm[i] = cr * ir - ci * ii;
    c1[i] = 2 * lr;
    c2[i] = epR * epR + epI * epI;
  }
}

// A block of one point under the pace everyTime (a grid step of linearHours or more), the
// heights series: of blockTerms only what the kernel reads for one point, x0 = Re(F0 P), and
// F1 for the next block, with blockTerms's arithmetic, so the same bits; none of the
// logarithmic rate over the block (its division), the rotations or xm, c1, c2.
template <bool kRotate>
__attribute__((always_inline)) inline void singlePointTerms(
    const BlockTerms& B, double* __restrict Pr, double* __restrict Pi, double* __restrict Fr,
    double* __restrict Fi, double* __restrict x0) {
  const size_t I = B.I;
  const double* __restrict zr = B.zr;
  const double* __restrict zi = B.zi;
  const double* __restrict c = B.poly;
  const double x = B.x, x2 = x + 2, x1 = x + 1, xm1 = x - 1, xm2 = x - 2;
  for (size_t i = 0; i < I; ++i) {
    double pr = Pr[i], pi = Pi[i];
    if constexpr (kRotate) {
      const double r = pr * zr[i] - pi * zi[i];
      pi = pr * zi[i] + pi * zr[i];
      pr = r;
      Pr[i] = pr;
      Pi[i] = pi;
    }
    const double f0r = Fr[i], f0i = Fi[i];
    Fr[i] = c[i] + x2 * (c[2 * I + i] +
                         x1 * (c[4 * I + i] +
                               x * (c[6 * I + i] + xm1 * (c[8 * I + i] + xm2 * c[10 * I + i]))));
    Fi[i] =
        c[I + i] + x2 * (c[3 * I + i] +
                         x1 * (c[5 * I + i] +
                               x * (c[7 * I + i] + xm1 * (c[9 * I + i] + xm2 * c[11 * I + i]))));
    x0[i] = f0r * pr - f0i * pi;
  }
}

// blockTerms with its flags as arguments.
__attribute__((always_inline)) inline void blockTermsOf(bool moving, bool rates, bool rotate,
                                                        const BlockTerms& B, double* Pr, double* Pi,
                                                        double* Fr, double* Fi, double* x0,
                                                        double* xm, double* c1, double* c2) {
  const int k = (moving ? 4 : 0) + (rates ? 2 : 0) + (rotate ? 1 : 0);
  switch (k) {
    case 0:
      return blockTerms<false, false, false>(B, Pr, Pi, Fr, Fi, x0, xm, c1, c2);
    case 1:
      return blockTerms<false, false, true>(B, Pr, Pi, Fr, Fi, x0, xm, c1, c2);
    case 2:
      return blockTerms<false, true, false>(B, Pr, Pi, Fr, Fi, x0, xm, c1, c2);
    case 3:
      return blockTerms<false, true, true>(B, Pr, Pi, Fr, Fi, x0, xm, c1, c2);
    case 4:
      return blockTerms<true, false, false>(B, Pr, Pi, Fr, Fi, x0, xm, c1, c2);
    case 5:
      return blockTerms<true, false, true>(B, Pr, Pi, Fr, Fi, x0, xm, c1, c2);
    case 6:
      return blockTerms<true, true, false>(B, Pr, Pi, Fr, Fi, x0, xm, c1, c2);
    default:
      return blockTerms<true, true, true>(B, Pr, Pi, Fr, Fi, x0, xm, c1, c2);
  }
}
}  // namespace

PredictorCore::PredictorCore(const ConstituentModel& model, PredictionRequest request,
                             double startJd, double endJd)
    : convention_(request.convention),
      pace_(request.pace),
      components_(1 + request.moreComponents.size()),
      startJd_(startJd),
      endJd_(endJd) {
  if (!std::isfinite(startJd) || !std::isfinite(endJd) || endJd < startJd)
    throw std::invalid_argument("prediction: the span's end lies before its start");
  if (!std::isfinite(request.Z0)) throw std::invalid_argument("prediction: Z0 is not a number");
  if (request.moreComponents.size() > 1)
    throw std::invalid_argument("prediction: a scalar or a 2-vector, not " +
                                std::to_string(components_.size()) + " components");
  components_[0].Z0 = request.Z0;
  for (size_t c = 1; c < components_.size(); ++c) {
    const ComponentConstants& more = request.moreComponents[c - 1];
    if (more.amplitude.size() != request.constituents.size() ||
        more.phaseLag.size() != request.constituents.size())
      throw std::invalid_argument("prediction: component " + std::to_string(c + 1) +
                                  " has not one amplitude and phase lag per constituent");
    if (!std::isfinite(more.mean))
      throw std::invalid_argument("prediction: a component's mean is not a number");
    components_[c].Z0 = more.mean;
    for (size_t i = 0; i < more.amplitude.size(); ++i) {
      if (!std::isfinite(more.amplitude[i]) || !std::isfinite(more.phaseLag[i]))
        throw std::invalid_argument("prediction: an amplitude or phase lag is not a number");
      components_[c].H.push_back(more.amplitude[i]);
      components_[c].gRad.push_back(reducedDegrees(more.phaseLag[i]) * kRad);
    }
  }
  for (const StationConstituent& c : request.constituents) {
    if (c.index >= model.size())
      throw std::invalid_argument("prediction: constituent index " + std::to_string(c.index) +
                                  " is outside the constituent model");
    if (!std::isfinite(c.amplitude) || !std::isfinite(c.phaseLag))
      throw std::invalid_argument("prediction: an amplitude or phase lag is not a number");
    const ConstituentIdentity id = model.identity(c.index);
    index_.push_back(c.index);
    components_[0].H.push_back(c.amplitude);
    components_[0].gRad.push_back(reducedDegrees(c.phaseLag) * kRad);
    speedDeg_.push_back(id.speed);
    std::vector<std::pair<size_t, double>> terms;
    bool whole = true;
    for (const auto& [number, coefficient] : formulaTerms(model, c.index)) {
      if (number == 0) continue;  // a component without a formula: f = 1, u = 0
      auto at = std::find(standardNumbers_.begin(), standardNumbers_.end(), number);
      if (at == standardNumbers_.end()) at = standardNumbers_.insert(at, number);
      terms.emplace_back(static_cast<size_t>(at - standardNumbers_.begin()), coefficient);
      whole = whole && coefficient == std::round(coefficient) && std::fabs(coefficient) <= 64;
    }
    formulaTerms_.push_back(std::move(terms));
    wholeCoefficients_.push_back(whole ? 1 : 0);
  }
  if (!standardNumbers_.empty()) {
    // The earliest standard constituent with the same f and u at J2000 (those of one formula:
    // the same at every instant, and exactFactors checks them at each).
    const size_t n = standardNumbers_.size();
    std::vector<double> f(n), u(n);
    const double at[1] = {2451545.0};
    formulaFactorsAtInstants(at, standardNumbers_, f.data(), u.data());
    for (size_t k = 0; k < n; ++k) {
      size_t e = 0;
      while (e < k && !(f[e] == f[k] && u[e] == u[k])) ++e;
      standardTwin_.push_back(e);
    }
  }
  if (convention_ == Nodal::satellites) {
    const LatitudeFactors lf = latitudeFactors(request.latitude);
    r1_ = lf.R1;
    r2_ = lf.R2;
  }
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
  if (pace_ == FactorPace::perInterval) {
    intervalFactors_.resize(index_.size());
    exactFactors(0.5 * (startJd + endJd), intervalFactors_);
  }
}

double PredictorCore::amplitudeSum() const {
  double s = 0;
  for (double h : components_[0].H) s += std::fabs(h);
  return s;
}

void PredictorCore::exactFactors(double jd, std::span<cplx> out) const {
  if (out.size() != index_.size()) throw std::invalid_argument("exactFactors: wrong output size");
  if (convention_ == Nodal::formulas) {
    // f and u of the standard constituents the station reads (the values of
    // standardFactorsAt, for those alone), each as z = f e^{iu}; a constituent's f e^{iu} is
    // then the product of the z^c of its terms (z^-c: the conjugate's power), one sincos per
    // standard constituent instead of a pow and a sincos per station constituent. A
    // coefficient that is no whole number is taken as f^|c| e^{i c u}.
    const size_t n = standardNumbers_.size();
    std::array<double, kFormulaCount> f, u;
    std::array<cplx, kFormulaCount> z;
    if (std::isfinite(jd)) {
      const double at[1] = {jd};
      formulaFactorsAtInstants(at, standardNumbers_, f.data(), u.data());
    } else {
      const StandardFactors sf = standardFactorsAt(jd);
      for (size_t k = 0; k < n; ++k) {
        const bool standard = standardNumbers_[k] <= kStandardCount;
        f[k] = standard ? sf[static_cast<size_t>(standardNumbers_[k] - 1)].f : jd - jd;
        u[k] = standard ? sf[static_cast<size_t>(standardNumbers_[k] - 1)].u : jd - jd;
      }
    }
    // Where u is 0 (the solar constituents, MM) z is f itself, and where f and u are those of
    // the earlier constituent that shared them at J2000 (one formula), its z: no
    // sincos for either.
    for (size_t k = 0; k < n; ++k) {
      const size_t e = standardTwin_[k];
      if (u[k] == 0)
        z[k] = f[k];
      else if (e < k && u[e] == u[k] && f[e] == f[k])
        z[k] = z[e];
      else
        z[k] = std::polar(f[k], u[k] * kRad);
    }
    for (size_t i = 0; i < index_.size(); ++i) {
      if (wholeCoefficients_[i] == 0) {
        double fi = 1, ui = 0;
        for (const auto& [slot, c] : formulaTerms_[i]) {
          fi *= std::pow(f[slot], std::fabs(c));
          ui += c * u[slot];
        }
        out[i] = std::polar(fi, reducedDegrees(ui) * kRad);
        continue;
      }
      cplx v = 1;
      bool first = true;
      for (const auto& [slot, c] : formulaTerms_[i]) {
        const cplx b = c < 0 ? std::conj(z[slot]) : z[slot];
        int k = static_cast<int>(std::fabs(c));
        if (first && k > 0) {  // 1 b is b
          v = b;
          --k;
          first = false;
        }
        for (; k > 0; --k) v = mul(v, b);
      }
      out[i] = v;
    }
    return;
  }
  // The station's constituents alone (and their components): the values are the same as in
  // the whole model, constituent by constituent.
  const size_t n = subModel_.size();
  std::vector<double> V0(n), u(n), f(n);
  const double at[1] = {jd};
  argumentsAt(subModel_, at, convention_, LatitudeFactors{r1_, r2_}, {V0, u, f});
  for (size_t i = 0; i < index_.size(); ++i)
    out[i] = std::polar(f[subIndex_[i]], u[subIndex_[i]] * kRad);
}

const std::vector<cplx>& PredictorCore::yearFactors(int year, FactorCache& cache) const {
  if (cache.factorYear != year || cache.yearFactors.size() != index_.size()) {
    cache.yearFactors.resize(index_.size());
    exactFactors(0.5 * (newYearJulianDay(year) + newYearJulianDay(year + 1)), cache.yearFactors);
    cache.factorYear = year;
  }
  return cache.yearFactors;
}

const std::vector<cplx>& PredictorCore::factorNode(int64_t k, FactorCache& cache) const {
  // Node k: at 12 h UT of day k for the daily pace; at 0 h UT of day k kNodeDays for the
  // interpolation of the pace everyTime.
  const int64_t have = static_cast<int64_t>(cache.nodes.size());
  if (have == 0 || k < cache.firstNode || k > cache.firstNode + have) {
    cache.nodes.clear();
    cache.firstNode = k;
  }
  if (k == cache.firstNode + static_cast<int64_t>(cache.nodes.size())) {
    const size_t spacing = pace_ == FactorPace::daily ? 1 : static_cast<size_t>(kNodeDays);
    if (cache.nodes.size() >= cache.keepDays / spacing + 6) {
      cache.nodes.erase(cache.nodes.begin());
      ++cache.firstNode;
    }
    std::vector<cplx> v(index_.size());
    const double at = pace_ == FactorPace::daily ? static_cast<double>(k) + 1.0
                                                 : static_cast<double>(k * kNodeDays) + 0.5;
    exactFactors(at, v);
    cache.nodes.push_back(std::move(v));
  }
  return cache.nodes[static_cast<size_t>(k - cache.firstNode)];
}

// The segment k of the pace everyTime: the days k kNodeDays .. (k + 1) kNodeDays - 1, x =
// (jd - (k kNodeDays + 0.5)) / kNodeDays in [0, 1). Its polynomial is the quintic through the
// nodes k - 2 .. k + 3, at x = -2 .. 3, per real and imaginary part, in Newton's form:
//   p(x) = a0 + (x + 2) (a1 + (x + 1) (a2 + x (a3 + (x - 1) (a4 + (x - 2) a5)))),
// a_m the divided differences (the m-th forward difference over m!); stored as twelve planes
// of I doubles: a_m of the real parts, then of the imaginary parts, for m = 0 .. 5 (so that
// the loops over the constituents are unit-stride). f e^{iu} is a sum of terms of periods of
// three years and more (the node, the perigee and their multiples), so that the quintic
// over nodes four days apart is within 2e-13 of it (measured over ten years for every constituent
// of the library).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
const double*
PredictorCore::segmentPolynomial(int64_t k, FactorCache& cache) const {
  const size_t I = index_.size();
  const size_t slots = std::max<size_t>(cache.keepDays / kNodeDays + 2, 2);
  if (cache.segments.size() != slots || cache.polynomials.size() != 12 * I * slots) {
    cache.segments.assign(slots, std::numeric_limits<int64_t>::min());
    cache.polynomials.assign(12 * I * slots, 0.0);
  }
  const int64_t n = static_cast<int64_t>(slots);
  const size_t slot = static_cast<size_t>((k % n + n) % n);
  double* c = cache.polynomials.data() + 12 * I * slot;
  if (cache.segments[slot] == k) return c;
  // Fetch in increasing order so that the cache grows at its end, then read them.
  for (int m = 0; m < 6; ++m) factorNode(k - 2 + m, cache);
  const cplx* v[6];
  for (int m = 0; m < 6; ++m) v[m] = factorNode(k - 2 + m, cache).data();
  // Plane by plane, so that every loop runs over the constituents (vectorised): the nodes'
  // real or imaginary parts, their forward differences in place (plane m becomes the m-th
  // difference of plane 0), each over m!.
  constexpr double kInverseFactorial[6] = {1, 1, 1.0 / 2, 1.0 / 6, 1.0 / 24, 1.0 / 120};
  for (size_t part = 0; part < 2; ++part) {
    double* q[6];
    for (size_t m = 0; m < 6; ++m) q[m] = c + (2 * m + part) * I;
    for (size_t m = 0; m < 6; ++m) {
      const double* from = reinterpret_cast<const double*>(v[m]) + part;
      double* __restrict to = q[m];
      for (size_t i = 0; i < I; ++i) to[i] = from[2 * i];
    }
    for (size_t m = 1; m < 6; ++m)
      for (size_t j = 5; j >= m; --j) {
        double* __restrict to = q[j];
        const double* __restrict below = q[j - 1];
        for (size_t i = 0; i < I; ++i) to[i] = to[i] - below[i];
      }
    for (size_t m = 2; m < 6; ++m) {
      double* __restrict to = q[m];
      for (size_t i = 0; i < I; ++i) to[i] = to[i] * kInverseFactorial[m];
    }
  }
  cache.segments[slot] = k;
  return c;
}

const double* FactorCache::polynomialOf(int64_t k) const {
  const size_t slots = segments.size();
  if (slots == 0) return nullptr;
  const int64_t n = static_cast<int64_t>(slots);
  const size_t slot = static_cast<size_t>((k % n + n) % n);
  if (segments[slot] != k) return nullptr;
  return polynomials.data() + polynomials.size() / slots * slot;
}

void PredictorCore::pacedFactors(double jd, FactorCache& cache, std::span<cplx> F,
                                 std::span<cplx> dF) const {
  // The planes' values, as complex numbers.
  const size_t I = index_.size();
  std::vector<double> p(4 * I);
  pacedFactorPlanes(jd, cache, p.data(), p.data() + I, dF.empty() ? nullptr : p.data() + 2 * I,
                    p.data() + 3 * I);
  for (size_t i = 0; i < I; ++i) {
    F[i] = {p[i], p[I + i]};
    if (!dF.empty()) dF[i] = {p[2 * I + i], p[3 * I + i]};
  }
}

namespace {

// The segment quintic of planes c at x: F's real and imaginary parts into Fr and Fi, and
// unless dFr is null dF's, per hour. Defined here and called in this file, so that every
// compiler makes its clones (clang makes a clone's resolver only where it is called).
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void quinticPlanes(const double* __restrict c, size_t I, double x, double* __restrict Fr,
                   double* __restrict Fi, double* __restrict dFr, double* __restrict dFi) {
  // As pacedFactors, element by element: eight at a time (one AVX-512 vector, two of AVX2),
  // then four, then the rest.
  constexpr double kPerHour = 1.0 / (24.0 * kNodeDays);
  size_t i = 0;
  for (; i + 8 <= I; i += 8) {
    for (size_t part = 0; part < 2; ++part) {
      Doubles8 a[6], value, rate;
      for (size_t m = 0; m < 6; ++m) loadAt(a[m], c + (2 * m + part) * I + i);
      segmentValue(a, x, value, rate);
      storeAt((part == 0 ? Fr : Fi) + i, value);
      if (dFr != nullptr) storeAt((part == 0 ? dFr : dFi) + i, rate * kPerHour);
    }
  }
  for (; i + 4 <= I; i += 4) {
    for (size_t part = 0; part < 2; ++part) {
      Doubles4 a[6], value, rate;
      for (size_t m = 0; m < 6; ++m) loadAt(a[m], c + (2 * m + part) * I + i);
      segmentValue(a, x, value, rate);
      storeAt((part == 0 ? Fr : Fi) + i, value);
      if (dFr != nullptr) storeAt((part == 0 ? dFr : dFi) + i, rate * kPerHour);
    }
  }
  for (; i < I; ++i) {
    for (size_t part = 0; part < 2; ++part) {
      double a[6], value, rate;
      for (size_t m = 0; m < 6; ++m) a[m] = c[(2 * m + part) * I + i];
      segmentValue(a, x, value, rate);
      (part == 0 ? Fr : Fi)[i] = value;
      if (dFr != nullptr) (part == 0 ? dFr : dFi)[i] = rate * kPerHour;
    }
  }
}

}  // namespace

void PredictorCore::pacedFactorPlanes(double jd, FactorCache& cache, double* __restrict Fr,
                                      double* __restrict Fi, double* __restrict dFr,
                                      double* __restrict dFi) const {
  const size_t I = index_.size();
  if (pace_ != FactorPace::everyTime) {
    const cplx* v = pace_ == FactorPace::perInterval ? intervalFactors_.data()
                    : pace_ == FactorPace::yearly    ? yearFactors(yearOf(jd), cache).data()
                                                     : factorNode(dayOf(jd), cache).data();
    for (size_t i = 0; i < I; ++i) {
      Fr[i] = v[i].real();
      Fi[i] = v[i].imag();
    }
    if (dFr != nullptr) {
      std::fill(dFr, dFr + I, 0.0);
      std::fill(dFi, dFi + I, 0.0);
    }
    return;
  }
  const int64_t k = segmentOf(jd);
  quinticPlanes(segmentPolynomial(k, cache), I, segmentX(jd, k), Fr, Fi, dFr, dFi);
}

int64_t detail::v0EpochOf(double jd) {
  const int64_t day = dayOf(jd);
  return day >= 0 ? day / kV0Days : -((-day + kV0Days - 1) / kV0Days);
}

double detail::v0EpochStart(int64_t e) {
  return static_cast<double>(e * kV0Days) + 0.5;
}

int64_t detail::firstPointFrom(const TimeGrid& grid, double jd) {
  if (grid.count <= 0) return 0;
  if (grid.timeOf(0) >= jd) return 0;
  if (grid.timeOf(grid.count - 1) < jd) return grid.count;
  // From the estimate to the exact point, the grid's times being those of timeOf.
  const double estimate = std::ceil((jd - grid.startJd) * 24.0 / grid.stepHours);
  int64_t k = static_cast<int64_t>(std::clamp(estimate, 1.0, static_cast<double>(grid.count - 1)));
  while (k > 1 && grid.timeOf(k - 1) >= jd) --k;
  while (grid.timeOf(k) < jd) ++k;
  return k;
}

void PredictorCore::exactV0(double jd, std::vector<double>& out) const {
  std::vector<double> V0(subModel_.size());
  const double at[1] = {jd};
  equilibriumArgumentsAt(subModel_, at, V0);
  out.resize(index_.size());
  for (size_t i = 0; i < index_.size(); ++i) out[i] = V0[subIndex_[i]];
}

void PredictorCore::loadV0Epoch(int64_t e, FactorCache& cache) const {
  const size_t I = index_.size();
  if (cache.v0Epoch == e && cache.v0Start.size() == I) return;
  if (cache.v0Epoch == e - 1 && cache.v0End.size() == I)
    cache.v0Start.swap(cache.v0End);  // walking on: the last epoch's end is this one's start
  else
    exactV0(v0EpochStart(e), cache.v0Start);
  exactV0(v0EpochStart(e + 1), cache.v0End);
  cache.v0Rate.resize(I);
  cache.v0RateRad.resize(I);
  constexpr double kHours = 24.0 * kV0Days;
  for (size_t i = 0; i < I; ++i) {
    // The constituent's speed gives the whole turns: its rate departs from it by 3e-6 degrees
    // an hour at most from the year 1000 to 9999.
    const double nominal = speedDeg_[i] * kHours;
    const double away = cache.v0End[i] - cache.v0Start[i] - nominal;
    const double turns = away - 360.0 * std::nearbyint(away / 360.0);
    cache.v0Rate[i] = (nominal + turns) / kHours;
    cache.v0RateRad[i] = cache.v0Rate[i] * kRad;
  }
  cache.v0Epoch = e;
}

void PredictorCore::v0At(double jd, FactorCache& cache, std::span<double> V0,
                         std::span<double> rate) const {
  if (V0.size() != index_.size() || rate.size() != index_.size())
    throw std::invalid_argument("v0At: wrong output size");
  const int64_t e = v0EpochOf(jd);
  loadV0Epoch(e, cache);
  const double hours = (jd - v0EpochStart(e)) * 24.0;
  for (size_t i = 0; i < index_.size(); ++i) {
    V0[i] = reducedDegrees(cache.v0Start[i] + cache.v0Rate[i] * hours);
    rate[i] = cache.v0Rate[i];
  }
}

double PredictorCore::argumentAt(size_t i, double jd) const {
  FactorCache cache;
  std::vector<cplx> F(index_.size()), dF(index_.size());
  pacedFactors(jd, cache, F, dF);
  std::vector<double> V0(index_.size()), rate(index_.size());
  v0At(jd, cache, V0, rate);
  return reducedDegrees(V0[i] + std::arg(F[i]) / kRad);
}

double PredictorCore::factorAt(size_t i, double jd) const {
  FactorCache cache;
  std::vector<cplx> F(index_.size()), dF(index_.size());
  pacedFactors(jd, cache, F, dF);
  return std::abs(F[i]);
}

double PredictorCore::valueAt(double jd, size_t component) const {
  if (component >= components_.size())
    throw std::invalid_argument("prediction: no component " + std::to_string(component + 1));
  FactorCache cache;
  return derivativesAt(jd, cache, component).value;
}

void PredictorCore::valuesAt(std::span<const double> julianDays, std::span<double> out) const {
  if (out.size() != julianDays.size()) throw std::invalid_argument("valuesAt: wrong output size");
  FactorCache cache;
  for (size_t i = 0; i < julianDays.size(); ++i)
    out[i] = derivativesAt(julianDays[i], cache, 0).value;
}

ValueDerivatives PredictorCore::derivativesAt(double jd, size_t component) const {
  if (component >= components_.size())
    throw std::invalid_argument("prediction: no component " + std::to_string(component + 1));
  FactorCache cache;
  return derivativesAt(jd, cache, component);
}

ValueDerivatives PredictorCore::derivativesAt(double jd, FactorCache& cache,
                                              size_t component) const {
  const size_t I = index_.size();
  const Component& k = components_[component];
  cache.F.resize(I);
  cache.dF.resize(I);
  pacedFactors(jd, cache, cache.F, cache.dF);
  const int64_t epoch = v0EpochOf(jd);
  loadV0Epoch(epoch, cache);
  const double hours = (jd - v0EpochStart(epoch)) * 24.0;
  ValueDerivatives r;
  r.value = k.Z0;
  for (size_t i = 0; i < I; ++i) {
    const double ph = reducedDegrees(cache.v0Start[i] + cache.v0Rate[i] * hours) * kRad - k.gRad[i];
    const cplx e(std::cos(ph), std::sin(ph));
    const cplx A = k.H[i] * cache.F[i], dA = k.H[i] * cache.dF[i];
    const double w = cache.v0RateRad[i];
    r.value += mul(A, e).real();
    r.firstDerivative += mul(dA + timesIw(w, A), e).real();
    r.secondDerivative += mul(2.0 * timesIw(w, dA) - (w * w) * A, e).real();
  }
  return r;
}

namespace {
// A sink of the first column alone.
ComponentBlockSink firstColumn(const ValueBlockSink& sink) {
  return [&sink](std::span<const double> julianDays, std::span<const std::span<const double>> c) {
    sink(julianDays, c[0]);
  };
}
}  // namespace

void PredictorCore::predict(const TimeGrid& grid, const ValueBlockSink& sink,
                            unsigned threads) const {
  run(grid, firstColumn(sink), threads, Series::values, 1.0, 1);
}

void PredictorCore::predictComponents(const TimeGrid& grid, const ComponentBlockSink& sink,
                                      unsigned threads) const {
  run(grid, sink, threads, Series::values, 1.0, components_.size());
}

void PredictorCore::predictRates(const TimeGrid& grid, const ValueBlockSink& sink, unsigned threads,
                                 double linearHours) const {
  if (!(linearHours > 0)) throw std::invalid_argument("prediction: linearHours must be positive");
  run(grid, firstColumn(sink), threads, Series::rates, linearHours, 1);
}

void PredictorCore::predictRates(const TimeGrid& grid, const ValueBlockSink& sink,
                                 FactorCache& cache, double linearHours) const {
  if (!(linearHours > 0)) throw std::invalid_argument("prediction: linearHours must be positive");
  run(grid, firstColumn(sink), 1, Series::rates, linearHours, 1, &cache);
}

void PredictorCore::phasorsAt(double jd, std::span<cplx> out) const {
  FactorCache cache;
  phasorsAt(jd, cache, out);
}

void PredictorCore::phasorsAt(double jd, FactorCache& cache, std::span<cplx> out) const {
  if (out.size() != index_.size()) throw std::invalid_argument("phasorsAt: wrong output size");
  const int64_t epoch = v0EpochOf(jd);
  loadV0Epoch(epoch, cache);
  const double hours = (jd - v0EpochStart(epoch)) * 24.0;
  for (size_t i = 0; i < index_.size(); ++i) {
    const double ph =
        reducedDegrees(cache.v0Start[i] + cache.v0Rate[i] * hours) * kRad - components_[0].gRad[i];
    out[i] = {components_[0].H[i] * std::cos(ph), components_[0].H[i] * std::sin(ph)};
  }
}

namespace {

// out[j] = grid.timeOf(first + j), the same bits (first + j, below 2^53, is exact as a
// double), vectorised.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void gridTimes(const TimeGrid& grid, int64_t first, std::span<double> out) {
  const double base = static_cast<double>(first), start = grid.startJd, step = grid.stepHours;
  const int n = static_cast<int>(out.size());
  double* __restrict t = out.data();
  for (int j = 0; j < n; ++j) t[j] = start + (base + static_cast<double>(j)) * step / 24.0;
}

}  // namespace

// What the blocked sum over one grid needs, made once per grid, only read by the threads.
struct PredictorCore::Grid {
  TimeGrid grid;
  bool rates = false;
  bool moving = false;  // f and u move within a block (pace everyTime)
  int maxBlock = 0;     // grid points per block
  size_t padded = 0;    // constituents, rounded up to a multiple of kKernelLanes
  size_t columns = 1;   // the components computed, the first ones
};

// The blocked recurrence over grid points [first, first + count), first a multiple of
// kPredictionAnchor: each block's phasors come from the previous block's by the rotation
// over it at the rates of V0's epoch, and exactly from V0 at every kPredictionAnchor-th
// point and at the first point of every epoch (no block spans two), so that every value
// depends on its grid index alone, not on how the grid is cut between threads, and follows
// V0 of the instants. Every component has its own P, F and terms (F and the rotations are
// the same for all: each component's values are the bits of a predictor of it alone) and
// its own column of count values in out.
#if defined(__x86_64__) && defined(__GNUC__)
// Element-wise arithmetic without fused multiply-adds: the same bits in either clone.
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void PredictorCore::computeChunk(const Grid& g, int64_t first, int64_t count, FactorCache& cache,
                                 double* out) const {
  const size_t I = index_.size();
  const double step = g.grid.stepHours;
  // Structure of arrays: the loops over the constituents are plain arithmetic. The kernel's
  // arrays are padded with zero terms to whole vectors.
  const size_t K = g.columns;
  std::vector<double> Pr(K * I), Pi(K * I), Fr(K * I), Fi(K * I);
  std::vector<double> x0(K * g.padded, 0.0), xm(K * g.padded, 0.0), c1(g.padded, 0.0),
      c2(g.padded, 0.0);
  // e^{i w_i n dt} (row n, constituent i), w the held epoch's rates: the rotation over a block
  // of n points, made when first used (one step's for every block; maxBlock's, and in the
  // daily pace those of blocks cut by the UT day's end).
  const size_t rows = static_cast<size_t>(g.maxBlock) + 1;
  if (cache.rowStep != step || cache.rowsR.size() != rows * I) {
    cache.rowsR.assign(rows * I, 0.0);
    cache.rowsI.assign(rows * I, 0.0);
    cache.rowEpoch.assign(rows, std::numeric_limits<int64_t>::min());
    cache.rowStep = step;
  }
  auto row = [&](int64_t n) {
    const size_t at = static_cast<size_t>(n);
    if (cache.rowEpoch[at] != cache.v0Epoch) {
      for (size_t i = 0; i < I; ++i) {
        const double ang = cache.v0RateRad[i] * (static_cast<double>(n) * step);
        cache.rowsR[at * I + i] = std::cos(ang);
        cache.rowsI[at * I + i] = std::sin(ang);
      }
      cache.rowEpoch[at] = cache.v0Epoch;
    }
    return at * I;
  };
  const int64_t end = first + count;
  int64_t s = first, prevN = 0, factorDay = 0, epochEnd = first;
  while (s < end) {
    const double jd = g.grid.timeOf(s);
    const bool anchor = s % kPredictionAnchor == 0 || s >= epochEnd;
    if (anchor) {
      const int64_t e = v0EpochOf(jd);
      loadV0Epoch(e, cache);
      epochEnd = std::max(s + 1, firstPointFrom(g.grid, v0EpochStart(e + 1)));
      // P = H e^{i (V0 - g)} exactly, at the grid point's hours from the epoch's start (not
      // its rounded instant).
      const double hours =
          (g.grid.startJd - v0EpochStart(e)) * 24.0 + static_cast<double>(s) * step;
      for (size_t c = 0; c < K; ++c) {
        const Component& k = components_[c];
        for (size_t i = 0; i < I; ++i) {
          const double ph =
              reducedDegrees(cache.v0Start[i] + cache.v0Rate[i] * hours) * kRad - k.gRad[i];
          Pr[c * I + i] = k.H[i] * std::cos(ph);
          Pi[c * I + i] = k.H[i] * std::sin(ph);
        }
      }
    }
    int64_t n = std::min<int64_t>(
        {g.maxBlock, end - s, kPredictionAnchor - s % kPredictionAnchor, epochEnd - s});
    const size_t one = row(1);
    BlockTerms terms{I,
                     static_cast<int>(n),
                     step,
                     nullptr,
                     nullptr,
                     cache.rowsR.data() + one,
                     cache.rowsI.data() + one,
                     cache.v0RateRad.data(),
                     nullptr,
                     0};
    if (!anchor) {
      const size_t by = row(prevN);
      terms.zr = cache.rowsR.data() + by;
      terms.zi = cache.rowsI.data() + by;
    }
    if (g.moving) {
      // F log-linear over the block from its values at the two ends: F0 at the start (the
      // last block's F1, or the segment's quintic at an anchor), F1 at the end.
      if (anchor) pacedFactorPlanes(jd, cache, Fr.data(), Fi.data(), nullptr, nullptr);
      const double blockEnd = g.grid.timeOf(s + n);
      const int64_t k = segmentOf(blockEnd);
      terms.poly = segmentPolynomial(k, cache);
      terms.x = segmentX(blockEnd, k);
    } else {
      // Held factors: a block ends where the UT day (daily pace) or year (yearly) changes.
      int64_t d = pace_ == FactorPace::daily ? dayOf(jd) : 0;
      if (pace_ == FactorPace::daily) {
        int64_t k = 1;
        while (k < n && dayOf(g.grid.timeOf(s + k)) == d) ++k;
        n = k;
        terms.n = static_cast<int>(n);
      } else if (pace_ == FactorPace::yearly) {
        const int year = yearOf(jd);
        d = year;
        n = std::min(n,
                     std::max<int64_t>(1, firstPointFrom(g.grid, newYearJulianDay(year + 1)) - s));
        terms.n = static_cast<int>(n);
      }
      if (anchor || d != factorDay) {
        pacedFactorPlanes(jd, cache, Fr.data(), Fi.data(), nullptr, nullptr);
        factorDay = d;
      }
    }
    // The further components' F from the first's where it was just set (every component's F
    // moves the same way from there).
    if ((anchor || !g.moving) && K > 1)
      for (size_t c = 1; c < K; ++c) {
        std::copy(Fr.begin(), Fr.begin() + static_cast<std::ptrdiff_t>(I),
                  Fr.begin() + static_cast<std::ptrdiff_t>(c * I));
        std::copy(Fi.begin(), Fi.begin() + static_cast<std::ptrdiff_t>(I),
                  Fi.begin() + static_cast<std::ptrdiff_t>(c * I));
      }
    for (size_t c = 0; c < K; ++c) {
      double* const x0c = x0.data() + c * g.padded;
      double* const xmc = xm.data() + c * g.padded;
      if (g.moving && !g.rates && n == 1) {
        if (anchor)
          singlePointTerms<false>(terms, Pr.data() + c * I, Pi.data() + c * I, Fr.data() + c * I,
                                  Fi.data() + c * I, x0c);
        else
          singlePointTerms<true>(terms, Pr.data() + c * I, Pi.data() + c * I, Fr.data() + c * I,
                                 Fi.data() + c * I, x0c);
      } else {
        blockTermsOf(g.moving, g.rates, !anchor, terms, Pr.data() + c * I, Pi.data() + c * I,
                     Fr.data() + c * I, Fi.data() + c * I, x0c, xmc, c1.data(), c2.data());
      }
      kernelRecurrenceSum(x0c, xmc, c1.data(), c2.data(), g.padded, static_cast<int>(n),
                          g.rates ? 0.0 : components_[c].Z0,
                          out + static_cast<int64_t>(c) * count + (s - first));
    }
    prevN = n;
    s += n;
  }
}

void PredictorCore::run(const TimeGrid& grid, const ComponentBlockSink& sink, unsigned threads,
                        Series series, double linearHours, size_t columns,
                        FactorCache* shared) const {
  if (!(grid.stepHours > 0) || !std::isfinite(grid.stepHours) || !std::isfinite(grid.startJd))
    throw std::invalid_argument("prediction: the grid's step must be positive");
  if (grid.count < 0) throw std::invalid_argument("prediction: the grid has a negative count");
  if (grid.count == 0) return;
  Grid g;
  g.grid = grid;
  g.rates = series == Series::rates;
  g.moving = pace_ == FactorPace::everyTime;
  g.maxBlock = kPredictionBlock;
  // Within a block f and u move log-linearly: at most linearHours of the grid.
  if (g.moving)
    g.maxBlock = static_cast<int>(std::clamp(std::floor(linearHours / grid.stepHours + 1e-9), 1.0,
                                             static_cast<double>(kPredictionBlock)));
  const size_t I = index_.size();
  g.padded = (I + kKernelLanes - 1) / kKernelLanes * kKernelLanes;
  g.columns = columns;

  unsigned nt = threads == 0 ? std::max(1u, std::thread::hardware_concurrency()) : threads;
  nt = static_cast<unsigned>(
      std::min<int64_t>(nt, (grid.count + kPredictionChunk - 1) / kPredictionChunk));
  // One thread takes the grid an anchor's span at a time: its buffers stay in the cache and
  // are reused, not fresh pages per call. Chunks begin at anchors either way, so the heights
  // are the same bits whichever thread computes a chunk.
  const int64_t chunk = nt == 1 ? kPredictionAnchor : kPredictionChunk;
  const int64_t chunks = (grid.count + chunk - 1) / chunk;
  std::vector<FactorCache> caches(nt + 1);
  std::vector<std::span<const double>> spans(columns);
  auto feed = [&](const std::vector<double>& times, const std::vector<double>& values) {
    const size_t count = times.size();
    for (size_t c = 0; c < columns; ++c)
      spans[c] = std::span<const double>(values).subspan(c * count, count);
    sink(times, spans);
  };
  if (nt == 1) {
    std::vector<double> values, times;
    for (int64_t k = 0; k < chunks; ++k) {
      const int64_t first = k * chunk;
      const int64_t count = std::min<int64_t>(chunk, grid.count - first);
      values.resize(static_cast<size_t>(count) * columns);
      computeChunk(g, first, count, shared != nullptr ? *shared : caches[0], values.data());
      times.resize(static_cast<size_t>(count));
      gridTimes(grid, first, times);
      feed(times, values);
    }
    return;
  }
  // Several threads: nt workers kept for the whole call claim the chunks in turn; a chunk's
  // values and times go to slot (chunk mod slots), and the caller hands the chunks to the
  // sink in order while the workers compute the next ones (it computes chunks itself only
  // when no worker could be started). A slot is reused only once the sink has had its
  // chunk, so at most `slots` chunks are held.
  struct Slot {
    std::vector<double> values, times;
    int64_t chunk = -1;  // the chunk the slot holds when ready
    bool ready = false;
    std::exception_ptr error;
  };
  const int64_t slots = static_cast<int64_t>(nt) + 2;
  std::vector<Slot> slot(static_cast<size_t>(slots));
  std::mutex mutex;
  std::condition_variable readyChanged, freed;
  int64_t next = 0;      // the next chunk to claim
  int64_t consumed = 0;  // the chunks the sink has had
  bool stop = false;
  // Computes chunk k with the cache given into its slot (the mutex not held).
  auto compute = [&](int64_t k, FactorCache& cache) {
    Slot& s = slot[static_cast<size_t>(k % slots)];
    try {
      const int64_t first = k * chunk;
      const int64_t count = std::min<int64_t>(chunk, grid.count - first);
      s.values.resize(static_cast<size_t>(count) * columns);
      computeChunk(g, first, count, cache, s.values.data());
      s.times.resize(static_cast<size_t>(count));
      gridTimes(grid, first, s.times);
    } catch (...) {
      s.error = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex);
      s.chunk = k;
      s.ready = true;
    }
    readyChanged.notify_all();
  };
  auto worker = [&](unsigned w) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      freed.wait(lock, [&] { return stop || next >= chunks || next < consumed + slots; });
      if (stop || next >= chunks) return;
      const int64_t k = next++;
      lock.unlock();
      compute(k, caches[w]);
      lock.lock();
    }
  };
  std::vector<std::thread> pool;
  // Whatever way the call ends, the workers are told to stop and are joined.
  struct Join {
    std::vector<std::thread>& pool;
    std::mutex& mutex;
    std::condition_variable& freed;
    bool& stop;
    ~Join() {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      freed.notify_all();
      for (std::thread& th : pool) th.join();
    }
  } join{pool, mutex, freed, stop};
  for (unsigned w = 0; w < nt; ++w) {
    try {
      pool.emplace_back(worker, w);
    } catch (const std::system_error&) {
      break;  // fewer workers (none: the caller computes the chunks)
    }
  }
  for (int64_t k = 0; k < chunks; ++k) {
    Slot& s = slot[static_cast<size_t>(k % slots)];
    std::unique_lock<std::mutex> lock(mutex);
    // Until chunk k is ready (the caller computing chunks itself when there is no worker).
    while (!(s.ready && s.chunk == k)) {
      if (pool.empty() && next < chunks && next < consumed + slots) {
        const int64_t mine = next++;
        lock.unlock();
        compute(mine, caches[nt]);
        lock.lock();
      } else {
        readyChanged.wait(lock);
      }
    }
    lock.unlock();
    if (s.error) std::rethrow_exception(s.error);
    feed(s.times, s.values);
    lock.lock();
    s.ready = false;
    ++consumed;
    lock.unlock();
    freed.notify_all();
  }
}

FactorPace defaultPace(Nodal convention) {
  return convention == Nodal::formulas ? FactorPace::yearly : FactorPace::everyTime;
}

const char* paceName(FactorPace pace) {
  switch (pace) {
    case FactorPace::everyTime:
      return "every";
    case FactorPace::daily:
      return "daily";
    case FactorPace::perInterval:
      return "interval";
    case FactorPace::yearly:
      return "yearly";
  }
  return "every";
}

std::optional<FactorPace> paceNamed(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (FactorPace p :
       {FactorPace::everyTime, FactorPace::daily, FactorPace::perInterval, FactorPace::yearly})
    if (lower == paceName(p)) return p;
  return std::nullopt;
}

TidePredictor::TidePredictor(const ConstituentModel& model, PredictionRequest request,
                             double startJd, double endJd)
    : core_(std::make_shared<const PredictorCore>(model, std::move(request), startJd, endJd)) {}

double TidePredictor::valueAt(double jd, size_t component) const {
  return core_->valueAt(jd, component);
}
void TidePredictor::valuesAt(std::span<const double> julianDays, std::span<double> out) const {
  core_->valuesAt(julianDays, out);
}
ValueDerivatives TidePredictor::derivativesAt(double jd, size_t component) const {
  return core_->derivativesAt(jd, component);
}
void TidePredictor::predict(const TimeGrid& grid, const ValueBlockSink& sink,
                            unsigned threads) const {
  core_->predict(grid, sink, threads);
}
void TidePredictor::predictComponents(const TimeGrid& grid, const ComponentBlockSink& sink,
                                      unsigned threads) const {
  core_->predictComponents(grid, sink, threads);
}
void TidePredictor::predictRates(const TimeGrid& grid, const ValueBlockSink& sink, unsigned threads,
                                 double linearHours) const {
  core_->predictRates(grid, sink, threads, linearHours);
}
double TidePredictor::argumentAt(size_t i, double jd) const {
  return core_->argumentAt(i, jd);
}
double TidePredictor::factorAt(size_t i, double jd) const {
  return core_->factorAt(i, jd);
}
size_t TidePredictor::size() const {
  return core_->size();
}
size_t TidePredictor::components() const {
  return core_->components();
}
double TidePredictor::Z0() const {
  return core_->Z0();
}
double TidePredictor::mean(size_t component) const {
  return core_->mean(component);
}
double TidePredictor::startJd() const {
  return core_->startJd();
}
double TidePredictor::endJd() const {
  return core_->endJd();
}
double TidePredictor::speed(size_t i) const {
  return core_->speed(i);
}
double TidePredictor::amplitude(size_t i, size_t component) const {
  return core_->amplitude(i, component);
}
double TidePredictor::amplitudeSum() const {
  return core_->amplitudeSum();
}
void TidePredictor::phasorsAt(double jd, std::span<cplx> out) const {
  core_->phasorsAt(jd, out);
}
void TidePredictor::exactFactors(double jd, std::span<cplx> out) const {
  core_->exactFactors(jd, out);
}

PredictionRequest alongAxis(const PredictionRequest& uv, double directionDeg) {
  if (uv.moreComponents.size() != 1)
    throw std::invalid_argument("prediction: the speed along an axis needs a 2-vector");
  if (!std::isfinite(directionDeg))
    throw std::invalid_argument("prediction: the axis' direction is not a number");
  const ComponentConstants& v = uv.moreComponents[0];
  if (v.amplitude.size() != uv.constituents.size() || v.phaseLag.size() != uv.constituents.size())
    throw std::invalid_argument(
        "prediction: component 2 has not one amplitude and phase lag per constituent");
  const double east = std::sin(directionDeg * kRad), north = std::cos(directionDeg * kRad);
  PredictionRequest s = uv;
  s.moreComponents.clear();
  s.Z0 = east * uv.Z0 + north * v.mean;
  for (size_t i = 0; i < s.constituents.size(); ++i) {
    const double gu = uv.constituents[i].phaseLag * kRad, gv = v.phaseLag[i] * kRad;
    const cplx a = uv.constituents[i].amplitude * cplx(std::cos(gu), -std::sin(gu));
    const cplx b = v.amplitude[i] * cplx(std::cos(gv), -std::sin(gv));
    const cplx z = east * a + north * b;
    s.constituents[i].amplitude = std::abs(z);
    s.constituents[i].phaseLag = reducedDegrees(-std::arg(z) / kRad);
  }
  return s;
}

}  // namespace tide
