#include "helixor/core/analysis/detail/argument_cubic.h"

namespace tide::detail {

namespace {

// The loop, cloned for each instruction set in the file that calls it (clang makes a
// clone's resolver only there).
[[gnu::target_clones("avx512f", "avx2", "default")]] void cubicLoop(
    size_t w, double days, const double* c, const double* __restrict speed,
    const double* __restrict rest, const double* __restrict nodeF, double* __restrict phase,
    double* __restrict f) {
  const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
  const double *r1 = rest + w, *r2 = rest + 2 * w, *r3 = rest + 3 * w;
  const double *f1 = nodeF + w, *f2 = nodeF + 2 * w, *f3 = nodeF + 3 * w;
  for (size_t j = 0; j < w; ++j) {
    phase[j] = speed[j] * days + c0 * rest[j] + c1 * r1[j] + c2 * r2[j] + c3 * r3[j];
    f[j] = c0 * nodeF[j] + c1 * f1[j] + c2 * f2[j] + c3 * f3[j];
  }
}

}  // namespace

void cubicArguments(size_t w, double days, const double* c, const double* speed, const double* rest,
                    const double* nodeF, double* phase, double* f) {
  cubicLoop(w, days, c, speed, rest, nodeF, phase, f);
}

}  // namespace tide::detail
