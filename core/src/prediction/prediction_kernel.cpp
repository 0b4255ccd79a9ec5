#include "helixor/core/prediction/detail/prediction_kernel.h"

#include <cstring>

namespace tide {

namespace {

// Packed doubles as values: element-wise arithmetic, so the same bits in every width.
typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef double Double8 __attribute__((vector_size(64)));
static_assert(kKernelLanes == 8);

// Vectors of kKernelLanes constituents advanced together, in registers; six independent
// recurrences hide the latency of one step. The same grouping on every instruction set, so
// the same order of the sums: a narrower target takes the lanes a part at a time.
constexpr size_t kGroups = 6;

// G vectors of constituents over the block's points, lanes [lane, lane + width of V): the
// sums of their terms at each point j into sums[8 j + lane ...] (= when first, else +=).
template <class V, size_t G>
__attribute__((always_inline)) inline void groupSums(const double* x0, const double* xm,
                                                     const double* c1, const double* c2,
                                                     size_t lane, int points, bool first,
                                                     double* sums) {
  V cur[G], prev[G], a[G], b[G];
  for (size_t g = 0; g < G; ++g) {
    std::memcpy(&cur[g], x0 + 8 * g + lane, sizeof(V));
    std::memcpy(&prev[g], xm + 8 * g + lane, sizeof(V));
    std::memcpy(&a[g], c1 + 8 * g + lane, sizeof(V));
    std::memcpy(&b[g], c2 + 8 * g + lane, sizeof(V));
  }
  // The sum of the terms at point j, into sums; two points a turn, so that the two states
  // swap their roles instead of being copied.
  auto add = [&](int j, const V* x) {
    V s;
    if constexpr (G == 6) {
      s = ((x[0] + x[1]) + (x[2] + x[3])) + (x[4] + x[5]);
    } else {
      s = x[0];
      for (size_t g = 1; g < G; ++g) s += x[g];
    }
    double* out = sums + 8 * static_cast<size_t>(j) + lane;
    if (!first) {
      V before;
      std::memcpy(&before, out, sizeof(V));
      s = before + s;
    }
    std::memcpy(out, &s, sizeof(V));
  };
  int j = 0;
  for (; j + 2 <= points; j += 2) {
    add(j, cur);
    for (size_t g = 0; g < G; ++g) prev[g] = a[g] * cur[g] - b[g] * prev[g];
    add(j + 1, prev);
    for (size_t g = 0; g < G; ++g) cur[g] = a[g] * prev[g] - b[g] * cur[g];
  }
  if (j < points) add(j, cur);
}

template <class V>
__attribute__((always_inline)) inline void recurrenceSum(const double* x0, const double* xm,
                                                         const double* c1, const double* c2,
                                                         size_t rows, int points, double base,
                                                         double* out) {
  alignas(64) double sums[8 * kKernelMaxPoints];
  const size_t vectors = rows / kKernelLanes;
  for (size_t lane = 0; lane < kKernelLanes; lane += sizeof(V) / sizeof(double)) {
    size_t v = 0;
    bool first = true;
    for (; v + kGroups <= vectors; v += kGroups, first = false)
      groupSums<V, kGroups>(x0 + 8 * v, xm + 8 * v, c1 + 8 * v, c2 + 8 * v, lane, points, first,
                            sums);
    const size_t o = 8 * v;
    switch (vectors - v) {
      case 1:
        groupSums<V, 1>(x0 + o, xm + o, c1 + o, c2 + o, lane, points, first, sums);
        break;
      case 2:
        groupSums<V, 2>(x0 + o, xm + o, c1 + o, c2 + o, lane, points, first, sums);
        break;
      case 3:
        groupSums<V, 3>(x0 + o, xm + o, c1 + o, c2 + o, lane, points, first, sums);
        break;
      case 4:
        groupSums<V, 4>(x0 + o, xm + o, c1 + o, c2 + o, lane, points, first, sums);
        break;
      case 5:
        groupSums<V, 5>(x0 + o, xm + o, c1 + o, c2 + o, lane, points, first, sums);
        break;
      default:
        if (first)
          for (int j = 0; j < points; ++j)
            std::memset(sums + 8 * static_cast<size_t>(j) + lane, 0, sizeof(V));
        break;
    }
  }
  // The lanes of each point pairwise: (0 + 1) + (2 + 3), (4 + 5) + (6 + 7), then the two,
  // then base.
  for (int j = 0; j < points; ++j) {
    const double* l = sums + 8 * static_cast<size_t>(j);
    out[j] = base + (((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7])));
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TIDE_KERNEL_X86 1
__attribute__((target("avx512f"))) void recurrenceSum8(const double* x0, const double* xm,
                                                       const double* c1, const double* c2,
                                                       size_t rows, int points, double base,
                                                       double* out) {
  recurrenceSum<Double8>(x0, xm, c1, c2, rows, points, base, out);
}
__attribute__((target("avx2"))) void recurrenceSum4(const double* x0, const double* xm,
                                                    const double* c1, const double* c2, size_t rows,
                                                    int points, double base, double* out) {
  recurrenceSum<Double4>(x0, xm, c1, c2, rows, points, base, out);
}
#endif

}  // namespace

void kernelRecurrenceSum(const double* x0, const double* xm, const double* c1, const double* c2,
                         size_t rows, int points, double base, double* out) {
#ifdef TIDE_KERNEL_X86
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  if (avx512) return recurrenceSum8(x0, xm, c1, c2, rows, points, base, out);
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return recurrenceSum4(x0, xm, c1, c2, rows, points, base, out);
#endif
  recurrenceSum<Double2>(x0, xm, c1, c2, rows, points, base, out);
}

}  // namespace tide
