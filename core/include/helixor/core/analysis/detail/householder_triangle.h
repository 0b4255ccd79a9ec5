// The analysis's dense step: a block of rows triangularised by Householder reflections
// (Eigen's blocked HouseholderQR), compiled for AVX-512, AVX2 with FMA and the baseline
// instruction set and chosen at run time by the processor's features.
#pragma once

#include <cstddef>

namespace tide::detail {

// Triangularises in place the column-major matrix A of `rows` x `cols` (rows >= cols; element
// (i, j) at a[i + j lead], lead >= rows) by Householder reflections, Q^T A = [R; 0], and sets
// to zero what lies below the diagonal of its top `cols` rows, so that they hold R (upper
// triangular, cols x cols) and the rows below are left as the reflections' vectors. The
// method: Golub and Van Loan, Matrix Computations, 4th ed., 5.2.2 (Householder QR) with the
// blocked WY form of 5.2.3, as Eigen's HouseholderQR implements it. A sequential QR of a long
// record carries [R; new rows] from block to block (ibid. 6.5.4, updating). The reflections'
// signs and the roundings follow the instruction set chosen; R agrees between them to the
// rounding of the factorisation (a few ulps of its norm, times its size).
void householderTriangle(double* a, std::ptrdiff_t rows, std::ptrdiff_t cols, std::ptrdiff_t lead);

// The instruction set householderTriangle runs with here: "avx512", "avx2" or "baseline".
const char* householderTriangleIsa();

}  // namespace tide::detail
