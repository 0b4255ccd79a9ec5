// The body of householderTriangle for one instruction set: included by one source per set,
// which defines HOUSEHOLDER_TRIANGLE_NAME (and, for a set beyond the baseline, renames the
// Eigen namespace first, so that its templates compiled for that set never meet the
// baseline's under one symbol).
#include <Eigen/Dense>
#include <cstddef>

namespace tide::detail {

void HOUSEHOLDER_TRIANGLE_NAME(double* a, std::ptrdiff_t rows, std::ptrdiff_t cols,
                               std::ptrdiff_t lead) {
  using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic>;
  Eigen::Map<Matrix, 0, Eigen::OuterStride<>> m(a, rows, cols, Eigen::OuterStride<>(lead));
  Eigen::Ref<Matrix> active(m);
  Eigen::Matrix<double, Eigen::Dynamic, 1> h(cols), temp(cols);
  // HouseholderQR's own kernel with panels of 24 columns, not its 48: a block's panel of 4096
  // rows then stays in a core's L2 cache while the unblocked reflections sweep it, which
  // makes the whole triangle 20-40 % faster (bench/bench_analysis long, measured on AVX2 and
  // AVX-512 alike).
  Eigen::internal::householder_qr_inplace_blocked<Eigen::Ref<Matrix>, decltype(h)>::run(
      active, h, 24, temp.data());
  m.topRows(cols).triangularView<Eigen::StrictlyLower>().setZero();
}

}  // namespace tide::detail
