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
  Eigen::HouseholderQR<Eigen::Ref<Matrix>> qr(active);
  m.topRows(cols).triangularView<Eigen::StrictlyLower>().setZero();
}

}  // namespace tide::detail
