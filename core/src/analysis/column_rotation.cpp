/*
 * Gives the cosine and sine of each column's angle row by row, for angles that grow by a nearly
 * constant step. A unit complex number per column is rotated by the step, and a short series
 * corrects for the gap to the true angle, which avoids most calls to cos and sin. start() must
 * come before next(), and the first next() does not rotate, as start() already stands on that row.
 */
#include "helixor/core/analysis/detail/column_rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tide::detail {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// One row of every column: advances z (unless first), the departure d = A - B, and cos A,
// sin A from z exp(i d) by the series. Returns whether a column departs by 0.1 or more.
[[gnu::target_clones("avx512f", "avx2", "default")]] bool rotateRow(
    size_t w, bool first, const double* __restrict degrees, const double* __restrict start,
    const double* __restrict step, double* __restrict rows, double* __restrict zRe,
    double* __restrict zIm, const double* __restrict rotRe, const double* __restrict rotIm,
    double* __restrict departure, double* __restrict cosA, double* __restrict sinA) {
  if (!first)
    for (size_t j = 0; j < w; ++j) {
      const double re = zRe[j] * rotRe[j] - zIm[j] * rotIm[j];
      const double im = zRe[j] * rotIm[j] + zIm[j] * rotRe[j];
      zRe[j] = re;
      zIm[j] = im;
      rows[j] += 1;
    }
  long far = 0;
  for (size_t j = 0; j < w; ++j) {
    const double d = degrees[j] * kDegree - (start[j] + step[j] * rows[j]);
    departure[j] = d;
    // The negated test also marks a NaN departure as far, and the flag is gathered without a
    // branch so that the loop can vectorise.
    far |= static_cast<long>(!(std::fabs(d) < 0.1));
    const double d2 = d * d;
    // For |d| below 0.1 the first dropped terms are under 3e-17 for the cosine and 3e-15 for the
    // sine.
    const double c = 1 + d2 * (-0.5 + d2 * (1.0 / 24 + d2 * (-1.0 / 720 + d2 / 40320)));
    const double s = d * (1 + d2 * (-1.0 / 6 + d2 * (1.0 / 120 - d2 / 5040)));
    cosA[j] = zRe[j] * c - zIm[j] * s;
    sinA[j] = zRe[j] * s + zIm[j] * c;
  }
  return far != 0;
}

}  // namespace

void ColumnRotation::start(const double* degrees, const double* stepRadians, size_t w) {
  w_ = w;
  first_ = true;
  for (std::vector<double>* v : {&start_, &step_, &rows_, &zRe_, &zIm_, &rotRe_, &rotIm_, &d_})
    v->assign(w, 0.0);
  for (size_t j = 0; j < w; ++j) {
    const double a = degrees[j] * kDegree;
    start_[j] = a;
    step_[j] = stepRadians[j];
    zRe_[j] = std::cos(a);
    zIm_[j] = std::sin(a);
    rotRe_[j] = std::cos(stepRadians[j]);
    rotIm_[j] = std::sin(stepRadians[j]);
  }
}

void ColumnRotation::next(const double* degrees, double* cosA, double* sinA) {
  const bool far =
      rotateRow(w_, first_, degrees, start_.data(), step_.data(), rows_.data(), zRe_.data(),
                zIm_.data(), rotRe_.data(), rotIm_.data(), d_.data(), cosA, sinA);
  first_ = false;
  if (!far) return;
  for (size_t j = 0; j < w_; ++j) {
    // Only columns that strayed are computed afresh and become their own new start. An angle
    // wrapped from 359 to 1 degrees departs by a full turn and lands here.
    if (std::fabs(d_[j]) < 0.1) continue;
    const double a = degrees[j] * kDegree;
    start_[j] = a;
    rows_[j] = 0;
    zRe_[j] = std::cos(a);
    zIm_[j] = std::sin(a);
    cosA[j] = zRe_[j];
    sinA[j] = zIm_[j];
  }
}

}  // namespace tide::detail
