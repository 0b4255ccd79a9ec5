/*
 * Sums the terms of many constituents at the kKernelBlock points of a block: for point j, base
 * plus the sum over the rows k of a[k] times entry j of row k of M, and in the linear and mixed
 * forms also j times a second such sum over b. The kernel functions at the end are the way in;
 * each picks, by what the processor supports, the widest form written for it and hands its
 * arguments on unchanged. Each form adds the rows in ascending k for a given point, whatever its
 * width, and the results agree between machines only as long as that order and the final
 * expression stay alike.
 */
#include "helixor/core/prediction_kernel.h"

#include <cstring>

namespace tide {

namespace {

// Packed doubles as values: element-wise arithmetic, so the same bits in every width.
typedef double Double2 __attribute__((vector_size(16)));

// Sixteen points per pass in eight SSE2 registers (every x86-64).
void blockSum2(const double* a, size_t rows, const double* M, double base, double* out) {
  // Each pass takes a strip of 16 columns down all the rows, so a is read again from its start for
  // the next strip. With no rows the loop inside does nothing and every point is base.
  for (int g = 0; g < kKernelBlock; g += 16) {
    // Named accumulators: kept in registers (an array of them is not, at -O2).
    Double2 s0 = {base, base}, s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
    // The step is a whole row of kKernelBlock, which keeps the pointer in its strip: with g = 16
    // and k = 2 it stands at M[80], column 16 of row 2.
    const double* row = M + g;
    for (size_t k = 0; k < rows; ++k, row += kKernelBlock) {
      const Double2 ak = {a[k], a[k]};
      Double2 r0, r1, r2, r3, r4, r5, r6, r7;
      // Copied by memcpy because M need not be aligned to a vector; a fixed 16 bytes becomes a
      // plain unaligned load.
      std::memcpy(&r0, row, 16);
      std::memcpy(&r1, row + 2, 16);
      std::memcpy(&r2, row + 4, 16);
      std::memcpy(&r3, row + 6, 16);
      std::memcpy(&r4, row + 8, 16);
      std::memcpy(&r5, row + 10, 16);
      std::memcpy(&r6, row + 12, 16);
      std::memcpy(&r7, row + 14, 16);
      // The accumulators start at base, so base is the first addend here, while the linear and
      // mixed forms add it after the rows. Moving it would change the rounding.
      s0 += ak * r0;
      s1 += ak * r1;
      s2 += ak * r2;
      s3 += ak * r3;
      s4 += ak * r4;
      s5 += ak * r5;
      s6 += ak * r6;
      s7 += ak * r7;
    }
    std::memcpy(out + g, &s0, 16);
    std::memcpy(out + g + 2, &s1, 16);
    std::memcpy(out + g + 4, &s2, 16);
    std::memcpy(out + g + 6, &s3, 16);
    std::memcpy(out + g + 8, &s4, 16);
    std::memcpy(out + g + 10, &s5, 16);
    std::memcpy(out + g + 12, &s6, 16);
    std::memcpy(out + g + 14, &s7, 16);
  }
}

// out[j] = base + sum a_k M_kj + j sum b_k M_kj, eight points per pass (every x86-64).
void linearSum2(const double* a, const double* b, size_t rows, const double* M, double base,
                double* out) {
  // Every point needs two sums here, one over a and one over b, so the same eight accumulators
  // cover half the points of a blockSum2 pass.
  for (int g = 0; g < kKernelBlock; g += 8) {
    Double2 s0 = {0, 0}, s1 = s0, s2 = s0, s3 = s0, t0 = s0, t1 = s0, t2 = s0, t3 = s0;
    const double* row = M + g;
    for (size_t k = 0; k < rows; ++k, row += kKernelBlock) {
      const Double2 ak = {a[k], a[k]}, bk = {b[k], b[k]};
      Double2 r0, r1, r2, r3;
      std::memcpy(&r0, row, 16);
      std::memcpy(&r1, row + 2, 16);
      std::memcpy(&r2, row + 4, 16);
      std::memcpy(&r3, row + 6, 16);
      s0 += ak * r0;
      s1 += ak * r1;
      s2 += ak * r2;
      s3 += ak * r3;
      t0 += bk * r0;
      t1 += bk * r1;
      t2 += bk * r2;
      t3 += bk * r3;
    }
    // The arrays are filled only after the rows are done, since inside the loop they would cost
    // the accumulators their registers.
    const Double2 s[4] = {s0, s1, s2, s3}, t[4] = {t0, t1, t2, t3};
    // Register m / 2 and lane m % 2 hold point g + m: with g = 8 and m = 5 that is s2 and t2, lane
    // 1, for j = 13. The factor must be g + m, the place in the block, not m, the place in the
    // strip.
    for (int m = 0; m < 8; ++m) out[g + m] = base + s[m / 2][m % 2] + (g + m) * t[m / 2][m % 2];
  }
}

// Holds four points where a Double2 holds two, so one float accumulator goes with two double ones.
typedef float Float4 __attribute__((vector_size(16)));

// Eight points per pass: four double and two float accumulators (every x86-64).
void mixedSum2(const double* a, const float* b, size_t rows, const double* M, const float* Mf,
               double base, double* out) {
  // Only the sum over b, the one multiplied by j, is kept in float; the sum over a stays double. A
  // rounding error in t therefore reaches out multiplied by j, at most 31 in a block of 32.
  for (int g = 0; g < kKernelBlock; g += 8) {
    Double2 s0 = {0, 0}, s1 = s0, s2 = s0, s3 = s0;
    Float4 t0 = {0, 0, 0, 0}, t1 = t0;
    const double* row = M + g;
    const float* rowf = Mf + g;
    for (size_t k = 0; k < rows; ++k, row += kKernelBlock, rowf += kKernelBlock) {
      const Double2 ak = {a[k], a[k]};
      const Float4 bk = {b[k], b[k], b[k], b[k]};
      Double2 r0, r1, r2, r3;
      Float4 q0, q1;
      std::memcpy(&r0, row, 16);
      std::memcpy(&r1, row + 2, 16);
      std::memcpy(&r2, row + 4, 16);
      std::memcpy(&r3, row + 6, 16);
      std::memcpy(&q0, rowf, 16);
      std::memcpy(&q1, rowf + 4, 16);
      s0 += ak * r0;
      s1 += ak * r1;
      s2 += ak * r2;
      s3 += ak * r3;
      t0 += bk * q0;
      t1 += bk * q1;
    }
    // The two kinds are indexed apart: for g = 16 and m = 6 the double sum is s3 lane 0 and the
    // float sum t1 lane 2, both point 22. The float is widened before the multiplication, which is
    // then done in double.
    const Double2 s[4] = {s0, s1, s2, s3};
    const Float4 t[2] = {t0, t1};
    for (int m = 0; m < 8; ++m)
      out[g + m] = base + s[m / 2][m % 2] + (g + m) * static_cast<double>(t[m / 4][m % 4]);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
// Stands for the AVX-512 forms as well. Where it is not defined, the functions below compile to
// the 16-byte forms alone.
#define TIDE_KERNEL_AVX2 1
typedef double Double4 __attribute__((vector_size(32)));

// The same in four AVX registers, for machines that have AVX2; no fused multiply-add (the
// project's -ffp-contract=off), so both give the same bits.
// All 32 points of a block in one pass: eight independent accumulators keep the adder busy
// (four would wait on its latency, one row after the other).
__attribute__((target("avx2"))) void blockSum4(const double* a, size_t rows, const double* M,
                                               double base, double* out) {
  // The offsets up to row + 28 and out + 28 spell out a block of 32; another block size would
  // leave points unwritten or run past the row.
  static_assert(kKernelBlock == 32);
  Double4 s0 = {base, base, base, base}, s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0,
          s7 = s0;
  const double* row = M;
  for (size_t k = 0; k < rows; ++k, row += kKernelBlock) {
    const Double4 ak = {a[k], a[k], a[k], a[k]};
    Double4 r0, r1, r2, r3, r4, r5, r6, r7;
    std::memcpy(&r0, row, 32);
    std::memcpy(&r1, row + 4, 32);
    std::memcpy(&r2, row + 8, 32);
    std::memcpy(&r3, row + 12, 32);
    std::memcpy(&r4, row + 16, 32);
    std::memcpy(&r5, row + 20, 32);
    std::memcpy(&r6, row + 24, 32);
    std::memcpy(&r7, row + 28, 32);
    s0 += ak * r0;
    s1 += ak * r1;
    s2 += ak * r2;
    s3 += ak * r3;
    s4 += ak * r4;
    s5 += ak * r5;
    s6 += ak * r6;
    s7 += ak * r7;
  }
  std::memcpy(out, &s0, 32);
  std::memcpy(out + 4, &s1, 32);
  std::memcpy(out + 8, &s2, 32);
  std::memcpy(out + 12, &s3, 32);
  std::memcpy(out + 16, &s4, 32);
  std::memcpy(out + 20, &s5, 32);
  std::memcpy(out + 24, &s6, 32);
  std::memcpy(out + 28, &s7, 32);
}
// Two passes of 16 points, each with four registers for the sums over a and four for those over b.
// The final expression is that of linearSum2, term for term, as equal results require.
__attribute__((target("avx2"))) void linearSum4(const double* a, const double* b, size_t rows,
                                                const double* M, double base, double* out) {
  for (int g = 0; g < kKernelBlock; g += 16) {
    Double4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0, t0 = s0, t1 = s0, t2 = s0, t3 = s0;
    const double* row = M + g;
    for (size_t k = 0; k < rows; ++k, row += kKernelBlock) {
      const Double4 ak = {a[k], a[k], a[k], a[k]}, bk = {b[k], b[k], b[k], b[k]};
      Double4 r0, r1, r2, r3;
      std::memcpy(&r0, row, 32);
      std::memcpy(&r1, row + 4, 32);
      std::memcpy(&r2, row + 8, 32);
      std::memcpy(&r3, row + 12, 32);
      s0 += ak * r0;
      s1 += ak * r1;
      s2 += ak * r2;
      s3 += ak * r3;
      t0 += bk * r0;
      t1 += bk * r1;
      t2 += bk * r2;
      t3 += bk * r3;
    }
    const Double4 s[4] = {s0, s1, s2, s3}, t[4] = {t0, t1, t2, t3};
    // For g = 16 and m = 13 this takes lane 1 of s3 and t3, loaded from column 16 + 12 + 1 = 29,
    // and multiplies the second sum by 29.
    for (int m = 0; m < 16; ++m) out[g + m] = base + s[m / 4][m % 4] + (g + m) * t[m / 4][m % 4];
  }
}
typedef float Float8 __attribute__((vector_size(32)));

// All 32 points in one pass: eight double and four float accumulators.
__attribute__((target("avx2"))) void mixedSum4(const double* a, const float* b, size_t rows,
                                               const double* M, const float* Mf, double base,
                                               double* out) {
  Double4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
  Float8 t0 = {0, 0, 0, 0, 0, 0, 0, 0}, t1 = t0, t2 = t0, t3 = t0;
  const double* row = M;
  const float* rowf = Mf;
  for (size_t k = 0; k < rows; ++k, row += kKernelBlock, rowf += kKernelBlock) {
    const Double4 ak = {a[k], a[k], a[k], a[k]};
    const Float8 bk = {b[k], b[k], b[k], b[k], b[k], b[k], b[k], b[k]};
    Double4 r0, r1, r2, r3, r4, r5, r6, r7;
    Float8 q0, q1, q2, q3;
    std::memcpy(&r0, row, 32);
    std::memcpy(&r1, row + 4, 32);
    std::memcpy(&r2, row + 8, 32);
    std::memcpy(&r3, row + 12, 32);
    std::memcpy(&r4, row + 16, 32);
    std::memcpy(&r5, row + 20, 32);
    std::memcpy(&r6, row + 24, 32);
    std::memcpy(&r7, row + 28, 32);
    std::memcpy(&q0, rowf, 32);
    std::memcpy(&q1, rowf + 8, 32);
    std::memcpy(&q2, rowf + 16, 32);
    std::memcpy(&q3, rowf + 24, 32);
    s0 += ak * r0;
    s1 += ak * r1;
    s2 += ak * r2;
    s3 += ak * r3;
    s4 += ak * r4;
    s5 += ak * r5;
    s6 += ak * r6;
    s7 += ak * r7;
    t0 += bk * q0;
    t1 += bk * q1;
    t2 += bk * q2;
    t3 += bk * q3;
  }
  const Double4 s[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  const Float8 t[4] = {t0, t1, t2, t3};
  // No strip offset is needed, m being the point itself: m = 21 is s5 lane 1 and t2 lane 5.
  for (int m = 0; m < 32; ++m)
    out[m] = base + s[m / 4][m % 4] + m * static_cast<double>(t[m / 8][m % 8]);
}
typedef double Double8 __attribute__((vector_size(64)));
typedef float Float16 __attribute__((vector_size(64)));

// The same in AVX-512 registers, for machines that have it: half the instructions of the
// AVX2 form for the same element-wise arithmetic, so the same bits.
__attribute__((target("avx512f"))) void mixedSum8(const double* a, const float* b, size_t rows,
                                                  const double* M, const float* Mf, double base,
                                                  double* out) {
  Double8 s0 = {}, s1 = s0, s2 = s0, s3 = s0;
  Float16 t0 = {}, t1 = t0;
  const double* row = M;
  const float* rowf = Mf;
  for (size_t k = 0; k < rows; ++k, row += kKernelBlock, rowf += kKernelBlock) {
    // Adding a scalar to a zero vector spreads it over all lanes. A coefficient of -0.0 turns into
    // +0.0, which cannot show in the sums: they start at +0.0, and a zero of either sign added
    // leaves them as they are.
    const Double8 ak = a[k] + Double8{};
    const Float16 bk = b[k] + Float16{};
    Double8 r0, r1, r2, r3;
    Float16 q0, q1;
    std::memcpy(&r0, row, 64);
    std::memcpy(&r1, row + 8, 64);
    std::memcpy(&r2, row + 16, 64);
    std::memcpy(&r3, row + 24, 64);
    std::memcpy(&q0, rowf, 64);
    std::memcpy(&q1, rowf + 16, 64);
    s0 += ak * r0;
    s1 += ak * r1;
    s2 += ak * r2;
    s3 += ak * r3;
    t0 += bk * q0;
    t1 += bk * q1;
  }
  const Double8 s[4] = {s0, s1, s2, s3};
  const Float16 t[2] = {t0, t1};
  for (int m = 0; m < 32; ++m)
    out[m] = base + s[m / 8][m % 8] + m * static_cast<double>(t[m / 16][m % 16]);
}

// Two blocks in one pass: sixteen double and four float accumulators of 512 bits.
__attribute__((target("avx512f"))) void mixedPair8(const double* a, const float* b, size_t rows,
                                                   const double* M, const float* Mf, double base,
                                                   double* out) {
  // The s and t accumulators belong to the first block, u and v to the second. Both use the same
  // rows of M and Mf, so each row is loaded once for two blocks.
  Double8 s0 = {}, s1 = s0, s2 = s0, s3 = s0, u0 = s0, u1 = s0, u2 = s0, u3 = s0;
  Float16 t0 = {}, t1 = t0, v0 = t0, v1 = t0;
  const double* row = M;
  const float* rowf = Mf;
  for (size_t k = 0; k < rows; ++k, row += kKernelBlock, rowf += kKernelBlock) {
    // Both a and b hold 2 * rows values, the second block's coefficients directly after the
    // first's.
    const Double8 ak = a[k] + Double8{}, ck = a[rows + k] + Double8{};
    const Float16 bk = b[k] + Float16{}, dk = b[rows + k] + Float16{};
    Double8 r0, r1, r2, r3;
    Float16 q0, q1;
    std::memcpy(&r0, row, 64);
    std::memcpy(&r1, row + 8, 64);
    std::memcpy(&r2, row + 16, 64);
    std::memcpy(&r3, row + 24, 64);
    std::memcpy(&q0, rowf, 64);
    std::memcpy(&q1, rowf + 16, 64);
    s0 += ak * r0;
    s1 += ak * r1;
    s2 += ak * r2;
    s3 += ak * r3;
    u0 += ck * r0;
    u1 += ck * r1;
    u2 += ck * r2;
    u3 += ck * r3;
    t0 += bk * q0;
    t1 += bk * q1;
    v0 += dk * q0;
    v1 += dk * q1;
  }
  const Double8 s[8] = {s0, s1, s2, s3, u0, u1, u2, u3};
  const Float16 t[4] = {t0, t1, v0, v1};
  // The point number starts again in the second block, hence m % 32: m = 40 takes u1 lane 0 and v0
  // lane 8, with the factor 8.
  for (int m = 0; m < 64; ++m)
    out[m] = base + s[m / 8][m % 8] + (m % 32) * static_cast<double>(t[m / 16][m % 16]);
}
#endif

}  // namespace

void kernelMixedLinearSum(const double* a, const float* b, size_t rows, const double* M,
                          const float* Mf, double base, double* out) {
#ifdef TIDE_KERNEL_AVX2
  // Asked once, at the first call, and kept. The test has to come before the call, because a
  // processor without these instructions would stop on the first one.
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (avx512) return mixedSum8(a, b, rows, M, Mf, base, out);
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return mixedSum4(a, b, rows, M, Mf, base, out);
#endif
  mixedSum2(a, b, rows, M, Mf, base, out);
}

// Fills 2 * kKernelBlock values of out from two sets of coefficients over one matrix. The inputs
// must not overlap out: the form in two calls writes the first block before it reads the second
// set.
void kernelMixedLinearPair(const double* a, const float* b, size_t rows, const double* M,
                           const float* Mf, double base, double* out) {
#ifdef TIDE_KERNEL_AVX2
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (avx512) return mixedPair8(a, b, rows, M, Mf, base, out);
#endif
  // Without AVX-512 the blocks go one after the other, the second with coefficients and output
  // moved on by one set and one block.
  kernelMixedLinearSum(a, b, rows, M, Mf, base, out);
  kernelMixedLinearSum(a + rows, b + rows, rows, M, Mf, base, out + kKernelBlock);
}

void kernelBlockSum(const double* a, size_t rows, const double* M, double base, double* out) {
  // blockSum2 writes 16 points a pass, so any other block size would let its last pass write
  // beyond out.
  static_assert(kKernelBlock % 16 == 0);
#ifdef TIDE_KERNEL_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return blockSum4(a, rows, M, base, out);
#endif
  blockSum2(a, rows, M, base, out);
}

// Takes both coefficient sets in double, unlike kernelMixedLinearSum, and needs no float copy of
// the matrix.
void kernelLinearSum(const double* a, const double* b, size_t rows, const double* M, double base,
                     double* out) {
#ifdef TIDE_KERNEL_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return linearSum4(a, b, rows, M, base, out);
#endif
  linearSum2(a, b, rows, M, base, out);
}

}  // namespace tide
