// The floor the prediction's cost is measured against: one multiply-add per
// constituent-time, out[j] = base + sum_k a[k] M[k][j] for the 32 points of a block, fixed
// coefficients against a fixed table, vectorised (AVX-512 or AVX2 where the machine has
// it). Only the benchmarks use it.
#pragma once

#include <cstddef>
#include <cstring>

namespace floorbench {

inline constexpr int kKernelBlock = 32;
typedef double Double2 __attribute__((vector_size(16)));

inline void blockSum2(const double* a, size_t rows, const double* M, double base, double* out) {
  for (int g = 0; g < kKernelBlock; g += 16) {
    // Named accumulators: kept in registers (an array of them is not, at -O2).
    Double2 s0 = {base, base}, s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
    const double* row = M + g;
    for (size_t k = 0; k < rows; ++k, row += kKernelBlock) {
      const Double2 ak = {a[k], a[k]};
      Double2 r0, r1, r2, r3, r4, r5, r6, r7;
      std::memcpy(&r0, row, 16);
      std::memcpy(&r1, row + 2, 16);
      std::memcpy(&r2, row + 4, 16);
      std::memcpy(&r3, row + 6, 16);
      std::memcpy(&r4, row + 8, 16);
      std::memcpy(&r5, row + 10, 16);
      std::memcpy(&r6, row + 12, 16);
      std::memcpy(&r7, row + 14, 16);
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

typedef double Double4 __attribute__((vector_size(32)));

__attribute__((target("avx2"))) inline void blockSum4(const double* a, size_t rows, const double* M,
                                                      double base, double* out) {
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

typedef double Double8 __attribute__((vector_size(64)));

// The same in AVX-512 registers: 32 points in four, even and odd rows in two sets of
// accumulators (eight chains hide the adder's latency), summed at the end.
__attribute__((target("avx512f"))) inline void blockSum8(const double* a, size_t rows,
                                                         const double* M, double base,
                                                         double* out) {
  static_assert(kKernelBlock == 32);
  Double8 s0 = base + Double8{}, s1 = s0, s2 = s0, s3 = s0, t0 = Double8{}, t1 = t0, t2 = t0,
          t3 = t0;
  const double* row = M;
  size_t k = 0;
  for (; k + 2 <= rows; k += 2, row += 2 * kKernelBlock) {
    const Double8 ak = a[k] + Double8{}, bk = a[k + 1] + Double8{};
    Double8 r[8];
    std::memcpy(r, row, sizeof(r));
    s0 += ak * r[0];
    s1 += ak * r[1];
    s2 += ak * r[2];
    s3 += ak * r[3];
    t0 += bk * r[4];
    t1 += bk * r[5];
    t2 += bk * r[6];
    t3 += bk * r[7];
  }
  if (k < rows) {
    const Double8 ak = a[k] + Double8{};
    Double8 r[4];
    std::memcpy(r, row, sizeof(r));
    s0 += ak * r[0];
    s1 += ak * r[1];
    s2 += ak * r[2];
    s3 += ak * r[3];
  }
  s0 += t0;
  s1 += t1;
  s2 += t2;
  s3 += t3;
  std::memcpy(out, &s0, 64);
  std::memcpy(out + 8, &s1, 64);
  std::memcpy(out + 16, &s2, 64);
  std::memcpy(out + 24, &s3, 64);
}

inline void floorBlockSum(const double* a, size_t rows, const double* M, double base, double* out) {
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (avx512) return blockSum8(a, rows, M, base, out);
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return blockSum4(a, rows, M, base, out);
  blockSum2(a, rows, M, base, out);
}

}  // namespace floorbench
