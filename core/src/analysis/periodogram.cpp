#include "helixor/core/analysis/detail/periodogram.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace tide::detail {

namespace {

// One sample into the sums: w = z exp(i omega dt), sum += r w, and z advanced by the
// rotation. `reach` is the largest |omega dt|: below 1e-4 two terms of the series are exact
// to 1e-17, otherwise it takes five. The loops run across the frequencies with no branch,
// so that they vectorise.
[[gnu::target_clones("avx512f", "avx2", "default")]] void accumulate(
    size_t nf, double rt, double dt, double reach, const double* __restrict omega,
    const double* __restrict rotRe, const double* __restrict rotIm, double* __restrict zRe,
    double* __restrict zIm, double* __restrict sumRe, double* __restrict sumIm, bool advance) {
  if (dt == 0) {
    for (size_t k = 0; k < nf; ++k) {
      sumRe[k] += rt * zRe[k];
      sumIm[k] += rt * zIm[k];
    }
  } else if (reach < 1e-4) {
    for (size_t k = 0; k < nf; ++k) {
      const double d = omega[k] * dt, d2 = d * d;
      const double c = 1 - 0.5 * d2, s = d * (1 - d2 / 6);
      sumRe[k] += rt * (zRe[k] * c - zIm[k] * s);
      sumIm[k] += rt * (zRe[k] * s + zIm[k] * c);
    }
  } else {
    for (size_t k = 0; k < nf; ++k) {
      const double d = omega[k] * dt, d2 = d * d;
      const double c = 1 + d2 * (-0.5 + d2 * (1.0 / 24 + d2 * (-1.0 / 720 + d2 / 40320)));
      const double s = d * (1 + d2 * (-1.0 / 6 + d2 * (1.0 / 120 - d2 / 5040)));
      sumRe[k] += rt * (zRe[k] * c - zIm[k] * s);
      sumIm[k] += rt * (zRe[k] * s + zIm[k] * c);
    }
  }
  if (advance)
    for (size_t k = 0; k < nf; ++k) {
      const double re = zRe[k] * rotRe[k] - zIm[k] * rotIm[k];
      const double im = zRe[k] * rotIm[k] + zIm[k] * rotRe[k];
      zRe[k] = re;
      zIm[k] = im;
    }
}

}  // namespace

void addPeriodogramSums(std::span<const double> days, std::span<const double> r,
                        std::span<const double> frequencies, double* sumRe, double* sumIm,
                        std::vector<double>& work) {
  const size_t nf = frequencies.size(), n = std::min(days.size(), r.size());
  if (nf == 0 || n == 0) return;
  work.resize(5 * nf);
  double* const omega = work.data();
  double* const rotRe = omega + nf;
  double* const rotIm = rotRe + nf;
  double* const zRe = rotIm + nf;
  double* const zIm = zRe + nf;
  double largest = 0;
  for (size_t k = 0; k < nf; ++k) {
    omega[k] = -2 * std::numbers::pi * frequencies[k];
    largest = std::max(largest, std::fabs(omega[k]));
  }
  const double step = n > 1 ? days[1] - days[0] : 0.0;
  for (size_t k = 0; k < nf; ++k) {
    rotRe[k] = std::cos(omega[k] * step);
    rotIm[k] = std::sin(omega[k] * step);
  }
  auto restart = [&](double at) {
    for (size_t k = 0; k < nf; ++k) {
      zRe[k] = std::cos(omega[k] * at);
      zIm[k] = std::sin(omega[k] * at);
    }
  };
  double reference = days[0];
  size_t steps = 0;  // steps from the reference
  restart(reference);
  for (size_t t = 0; t < n; ++t) {
    double dt = days[t] - (reference + step * static_cast<double>(steps));
    if (!(std::fabs(dt) * largest < 0.1)) {
      reference = days[t];
      steps = 0;
      restart(reference);
      dt = 0;
    }
    accumulate(nf, r[t], dt, std::fabs(dt) * largest, omega, rotRe, rotIm, zRe, zIm, sumRe, sumIm,
               t + 1 < n);
    ++steps;
  }
}

}  // namespace tide::detail
