// The inner loop of the tide prediction: the values of one block of consecutive grid points
// as the sum of the constituents' rotating terms, each advanced from point to point by the
// second-order recurrence of its real part; compiled on its own with the vectoriser on (see
// core/CMakeLists.txt).
#pragma once

#include <cstddef>

namespace tide {

// Constituents per vector of the kernel: the arrays it reads are padded to a multiple of it.
inline constexpr size_t kKernelLanes = 8;
// Points of one block at most.
inline constexpr int kKernelMaxPoints = 64;

// Given, for each constituent i < rows (rows a multiple of kKernelLanes; padding rows all
// zero), a term z_i lambda_i^j at the block's points j = 0, 1, ...: its real part x0[i] =
// Re z_i at the first point and xm[i] = Re(z_i / lambda_i) one step before, and c1[i] =
// 2 Re lambda_i, c2[i] = |lambda_i|^2 of its rotation (and damping) over one step; writes
//   out[j] = base + sum_i Re(z_i lambda_i^j),   j < points (1 .. kKernelMaxPoints),
// each term by the recurrence x_{j+1} = c1 x_j - c2 x_{j-1}, whose characteristic roots are
// lambda and its conjugate (the recurrence of Goertzel's and Watt's methods; G. Goertzel, Am.
// Math. Monthly 65, 1958, 34-35). Two multiplications and two additions per
// constituent and point, no cosine. Error: a rounding error of one step grows to at most
// (points - j) of itself by the block's end, whatever the angle of lambda (the Chebyshev
// polynomials of the second kind bound it; W. M. Gentleman, Computer J. 12, 1969, 160-165),
// so below points^2 epsilon of sum_i |z_i| over a block.
// The sum of each point is taken in one fixed order (vectors of kKernelLanes constituents
// added in groups, then the lanes pairwise), element-wise arithmetic without fused
// multiply-adds, so the same bits on every instruction set.
void kernelRecurrenceSum(const double* x0, const double* xm, const double* c1, const double* c2,
                         size_t rows, int points, double base, double* out);

}  // namespace tide
