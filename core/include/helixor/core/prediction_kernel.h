// The inner loop of the tide prediction: the heights of one block of grid points as a
// matrix-vector product of the block's coefficients with the constituents' rotations,
// compiled on its own with the vectoriser on (see core/CMakeLists.txt).
#pragma once

#include <cstddef>

namespace tide {

// Points of one block.
inline constexpr int kKernelBlock = 32;

// Given rows coefficients a[k] and a row-major matrix M of rows x kKernelBlock values,
// writes out[j] = base + sum_k a[k] M[k][j] for j < kKernelBlock, the sum taken in the
// order k = 0, 1, ... for each j (so the result does not depend on how the loop is
// vectorised). With M's rows cos(w_i j dt) and sin(w_i j dt) and a the real parts and
// negated imaginary parts of the constituents' phasors at the block's start, this is
// Re sum_i c_i e^{i w_i j dt}: two multiply-adds per constituent and point, no libm call.
// Method: eight points per pass in independent accumulators, one row at a time, so that the
// products of a row are one packed multiply and one packed add per two or four points.
void kernelBlockSum(const double* a, size_t rows, const double* M, double base, double* out);

// The same with coefficients that move linearly over the block: writes
// out[j] = base + sum_k a[k] M[k][j] + j sum_k b[k] M[k][j], each sum in the order
// k = 0, 1, ..., then added in this order. One load of M for two multiply-adds, so that the
// matrix of 2 x 50 constituents' rows stays in a 48 KB first-level cache.
void kernelLinearSum(const double* a, const double* b, size_t rows, const double* M, double base,
                     double* out);

// The same with the moving part in single precision: b and Mf (M rounded to float) in
// floats, the second sum in floats. Where j b is a small correction (f and u over a block
// move by 1e-5 of the amplitudes at most), its relative error of 1e-7 is 1e-12 of the
// amplitudes, and the matrices of 2 x 50 constituents' rows take 38 KB, a first-level cache.
void kernelMixedLinearSum(const double* a, const float* b, size_t rows, const double* M,
                          const float* Mf, double base, double* out);

// kernelMixedLinearSum of two blocks at once, one pass over M and Mf: a, b hold the first
// block's rows coefficients then the second's; out the first's kKernelBlock heights, then
// the second's. The same bits as two calls (each sum in the same order), half the loads of
// M where the registers hold both blocks' sums (AVX-512).
void kernelMixedLinearPair(const double* a, const float* b, size_t rows, const double* M,
                           const float* Mf, double base, double* out);

}  // namespace tide
