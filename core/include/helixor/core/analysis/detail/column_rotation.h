// The design's cosines and sines of the analysis: exp(i A) of each column's angle, row after
// row, carried by a rotation per column instead of a cosine and a sine per element, in
// planes that vectorise across the columns.
#pragma once

#include <cstddef>
#include <vector>

namespace tide::detail {

// exp(i A) for the angles A of w columns in row order. Column j's reference angle
// B = A_0 + step_j k (k rows from the reference) is carried by the rotation z <- z
// exp(i step_j) (the trigonometric recurrence in complex form), and exp(i A) = z exp(i (A -
// B)) with the second factor by its Taylor series while |A - B| < 0.1 radian (error below
// 1e-14); otherwise the column restarts there with a direct cosine and sine. For angles that
// advance nearly evenly (a constituent's V0 + u on even samples) this costs a few
// multiply-adds per element. The arithmetic of each element is that of std::complex's
// products, column by column, so the values do not depend on the width or the set of
// instructions.
class ColumnRotation {
 public:
  // Starts w columns at the angles `degrees` (the first row, degrees) advancing by
  // `stepRadians` per row.
  void start(const double* degrees, const double* stepRadians, size_t w);
  // The next row (the first after start): its angles in degrees in, cos A and sin A out.
  void next(const double* degrees, double* cosA, double* sinA);

 private:
  size_t w_ = 0;
  bool first_ = true;
  // Planes of w: the reference's start (radians), its step, the rows from it, z, the
  // rotation, and this row's departures A - B.
  std::vector<double> start_, step_, rows_, zRe_, zIm_, rotRe_, rotIm_, d_;
};

}  // namespace tide::detail
