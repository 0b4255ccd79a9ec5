/*
 * Reduces a matrix in place to its Householder triangle with the build of the shared body that
 * suits the processor. The baseline build is compiled here through the included body; wider ones
 * are used only if HELIXOR_HOUSEHOLDER_VARIANTS is defined.
 */
#include "helixor/core/analysis/detail/householder_triangle.h"

#define HOUSEHOLDER_TRIANGLE_NAME householderTriangleBaseline
#include "householder_triangle_body.h"

namespace tide::detail {

#if defined(HELIXOR_HOUSEHOLDER_VARIANTS)
void householderTriangleAvx2(double* a, std::ptrdiff_t rows, std::ptrdiff_t cols,
                             std::ptrdiff_t lead);
void householderTriangleAvx512(double* a, std::ptrdiff_t rows, std::ptrdiff_t cols,
                               std::ptrdiff_t lead);
#endif

namespace {

using Triangle = void (*)(double*, std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t);
struct Choice {
  Triangle run;
  const char* isa;
};

Choice choose() {
#if defined(HELIXOR_HOUSEHOLDER_VARIANTS)
  __builtin_cpu_init();
  // The widest set is tried first, and a build may run only where its instructions exist, or the
  // process would stop on an illegal instruction.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
    return {householderTriangleAvx512, "avx512"};
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return {householderTriangleAvx2, "avx2"};
#endif
  return {householderTriangleBaseline, "baseline"};
}

const Choice& chosen() {
  // Detected once, on the first call, so the run and the reported name always agree.
  static const Choice c = choose();
  return c;
}

}  // namespace

void householderTriangle(double* a, std::ptrdiff_t rows, std::ptrdiff_t cols, std::ptrdiff_t lead) {
  chosen().run(a, rows, cols, lead);
}

const char* householderTriangleIsa() {
  return chosen().isa;
}

}  // namespace tide::detail
