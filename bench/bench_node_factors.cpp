// The kernel of helixor.node_factors (standardFactorsAtInstants: f and u of the 37 standard
// constituents at an array of instants) beside its floor: a plain loop that makes the same
// maths-library calls with the same arguments at every instant (the sines, cosines,
// arctangents and powers the 37 formulas cannot do without) and nothing else but the
// arithmetic that makes those arguments; the same loop with the 37 outputs written plainly;
// and the same values made one case per instant (elementsAt, then computeStandardFactors),
// as the module made them before.
//
// Instruction counts of one call each (kTimes instants):
//   valgrind --tool=callgrind --toggle-collect='runNodeFactorsKernel*' (or
//     'runNodeFactorsFloor*', 'runNodeFactorsPlain*', 'runNodeFactorsPerCase*')
//     build/suite_bench --benchmark_filter=NodeFactors --benchmark_min_time=0
// (bench/instructions.sh --node-factors does this and prints instructions per instant).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/detail/lunar_steps.h"
#include "helixor/core/astro/elements_at.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/nodal/nodeprcs.h"

using namespace tide;

namespace {

constexpr size_t kTimes = 100000;

// Instants from 1900 to 2100, as bench/python_module.py sweeps them.
std::vector<double> instants() {
  std::vector<double> jd(kTimes);
  for (size_t k = 0; k < kTimes; ++k)
    jd[k] = 2415020.5 + static_cast<double>(k) * (73049.0 / (kTimes - 1));
  return jd;
}

std::vector<int> allNumbers() {
  std::vector<int> n;
  for (int k = 1; k <= kStandardCount; ++k) n.push_back(k);
  return n;
}

}  // namespace

// Not inlined, so that callgrind can collect exactly one sweep per call.
[[gnu::noinline]] void runNodeFactorsKernel(const std::vector<double>& jd,
                                            const std::vector<int>& numbers, double* f, double* u) {
  standardFactorsAtInstants(jd, numbers, f, u);
}

[[gnu::noinline]] void runNodeFactorsPerCase(const std::vector<double>& jd,
                                             const std::vector<int>& numbers, double* f,
                                             double* u) {
  StandardConstituentTable table;
  const size_t width = numbers.size();
  for (size_t k = 0; k < jd.size(); ++k) {
    computeStandardFactors(table, elementsAt(CaseInstants::at(jd[k])));
    for (size_t j = 0; j < width; ++j) {
      f[k * width + j] = table.entry[numbers[j]].f;
      u[k * width + j] = standardUDegrees(table.entry[numbers[j]].u);
    }
  }
}

// The floor: per instant the elements N, w and p from their polynomials, then each
// maths-library call once with the argument the formulas give it: sin and cos of w, 2w,
// w/2, N, 2I, 2nu, I/2 and 2P; the arctangents of I, nu, xi, nu', nu'', R and Q; and the
// powers of M2's, M3's and M8's factors. Returns the sum of the results.
[[gnu::noinline]] double runNodeFactorsFloor(const std::vector<double>& jd) {
  using tide::trig::atan2Rad;
  using tide::trig::kRadiansPerDegree;
  using tide::trig::reduce360;
  const ElementPolynomials poly = loadElementPolynomials();
  const double i = reduce360(poly.a[kRowI][0]) * kRadiansPerDegree;
  const double sinI0 = std::sin(i), cosI0 = std::cos(i), cosHalfI0 = std::cos(i / 2);
  const double kL = steps::kLunarCoefficient, kS = steps::kSolarCoefficient;
  double sum = 0;
  for (const double when : jd) {
    const double t = timeArgument(when);
    const double p = reduce360(elementPolynomialAt(poly, kRowP, t)) * kRadiansPerDegree;
    const double N = reduce360(elementPolynomialAt(poly, kRowN, t)) * kRadiansPerDegree;
    const double w = reduce360(elementPolynomialAt(poly, kRowW, t)) * kRadiansPerDegree;
    const double sinW = std::sin(w), cosW = std::cos(w), sin2W = std::sin(2 * w);
    const double cosHalfW = std::cos(w / 2), sinHalfW = std::sin(w / 2);
    const double sinN = std::sin(N), cosN = std::cos(N);
    const double cosI = cosW * cosI0 - sinW * sinI0 * cosN;
    const double sinI = std::sqrt(1 - cosI * cosI);
    const double I = atan2Rad(sinI, cosI);
    const double sinNu = sinI0 * sinN / sinI;
    const double cosNu = std::sqrt(1 - sinNu * sinNu);
    const double nu = atan2Rad(sinNu, cosNu);
    const double xi = N - atan2Rad(sinW * sinN / sinI, cosN * cosNu + sinN * cosW * sinNu);
    const double A = std::sin(2 * I) * kL, B = sin2W * kS;
    const double nuPrime = atan2Rad(A * sinNu, A * cosNu + B);
    const double C = sinI * sinI * kL, D = sinW * sinW * kS;
    const double nuDoublePrime = atan2Rad(C * std::sin(2 * nu), C * std::cos(2 * nu) + D);
    const double P = 0.0 - xi + p;
    const double sinHalfI = std::sin(I / 2), cosHalfI = std::cos(I / 2);
    const double sin2P = std::sin(2 * P), cos2P = std::cos(2 * P);
    const double sinHalfI2 = sinHalfI * sinHalfI, cosHalfI2 = cosHalfI * cosHalfI;
    const double R = atan2Rad(6 * sinHalfI2 * sin2P, cosHalfI2 - 6 * sinHalfI2 * cos2P);
    const double Q = atan2Rad(sin2P, cos2P + 3 * (cosI / cosHalfI2));
    const double m2 = std::pow(cosHalfI / (cosHalfI0 * cosHalfW), 4);
    sum +=
        xi + nuPrime + nuDoublePrime + R + Q + m2 + std::pow(m2, 1.5) + std::pow(m2, 4) + sinHalfW;
  }
  return sum;
}

// The same floor with the 37 outputs written plainly beside it: each f and u formula of the
// table as straight code on local values, each distinct u reduced to one turn and
// converted to degrees once, into the same rows as the kernel's (checked equal bit for bit
// in NodeFactors_Plain).
[[gnu::noinline]] void runNodeFactorsPlain(const std::vector<double>& jd, double* fo, double* uo) {
  using tide::trig::atan2Rad;
  using tide::trig::kRadiansPerDegree;
  using tide::trig::reduce2Pi;
  using tide::trig::reduce360;
  const ElementPolynomials poly = loadElementPolynomials();
  const double i = reduce360(poly.a[kRowI][0]) * kRadiansPerDegree;
  const double sinI0 = std::sin(i), cosI0 = std::cos(i), cosHalfI0 = std::cos(i / 2);
  const double kL = steps::kLunarCoefficient, kS = steps::kSolarCoefficient;
  auto sq = [](double x) { return x * x; };
  auto deg = [](double radians) { return standardUDegrees(reduce2Pi(radians)); };
  for (size_t k = 0; k < jd.size(); ++k) {
    const double t = timeArgument(jd[k]);
    const double p = reduce360(elementPolynomialAt(poly, kRowP, t)) * kRadiansPerDegree;
    const double pRate = elementRateAt(poly, kRowP, t) * kRadiansPerDegree / 24;
    const double N = reduce360(elementPolynomialAt(poly, kRowN, t)) * kRadiansPerDegree;
    const double w = reduce360(elementPolynomialAt(poly, kRowW, t)) * kRadiansPerDegree;
    const double sinW = std::sin(w), cosW = std::cos(w), sin2W = std::sin(2 * w);
    const double cosHalfW = std::cos(w / 2), sinHalfW = std::sin(w / 2);
    const double sinN = std::sin(N), cosN = std::cos(N);
    const double cosI = cosW * cosI0 - sinW * sinI0 * cosN;
    const double sinI = std::sqrt(1 - cosI * cosI);
    const double I = atan2Rad(sinI, cosI);
    const double sinNu = sinI0 * sinN / sinI;
    const double cosNu = std::sqrt(1 - sinNu * sinNu);
    const double nu = atan2Rad(sinNu, cosNu);
    const double xi = N - atan2Rad(sinW * sinN / sinI, cosN * cosNu + sinN * cosW * sinNu);
    const double sin2I = std::sin(2 * I);
    const double A = sin2I * kL, B = sin2W * kS;
    const double nuPrime = atan2Rad(A * sinNu, A * cosNu + B);
    const double k1Amp = std::sqrt(A * A + 2 * A * B * cosNu + B * B);
    const double k1Mean = sin2W * ((1 - 1.5 * (sinI0 * sinI0)) * kL + kS);
    const double C = sinI * sinI * kL, D = sinW * sinW * kS;
    const double sin2Nu = std::sin(2 * nu), cos2Nu = std::cos(2 * nu);
    const double nuDoublePrime = 0.5 * atan2Rad(C * sin2Nu, C * cos2Nu + D);
    const double k2Amp = std::sqrt(C * C + 2 * C * D * cos2Nu + D * D);
    const double k2Mean = sinW * sinW * ((1 - 1.5 * (sinI0 * sinI0)) * kL + kS);
    const double P = (jd[k] - jd[k]) * pRate * 24 - xi + p;
    const double sinHalfI = std::sin(I / 2), cosHalfI = std::cos(I / 2);
    const double sin2P = std::sin(2 * P), cos2P = std::cos(2 * P);
    const double sinHalfI2 = sinHalfI * sinHalfI, cosHalfI2 = cosHalfI * cosHalfI;
    const double R = atan2Rad(6 * sinHalfI2 * sin2P, cosHalfI2 - 6 * sinHalfI2 * cos2P);
    const double tanHalfI = sinHalfI / cosHalfI, tan2 = tanHalfI * tanHalfI;
    const double invRa = std::sqrt(1 - 12 * tan2 * cos2P + 36 * (tan2 * tan2));
    const double c = cosI / cosHalfI2;
    const double invQa = std::sqrt(0.25 + 1.5 * c * cos2P + 2.25 * (c * c));
    const double Q = atan2Rad(sin2P, cos2P + 3 * c);

    const double m2 = std::pow(cosHalfI / (cosHalfI0 * cosHalfW), 4);
    const double k1 = k1Amp / k1Mean;
    const double o1 = sq(cosHalfI / (sq(cosHalfI0) * cosHalfW)) * sinI / sinW;
    const double uM2 = deg(2 * xi - 2 * nu), uM4 = deg(4 * xi - 4 * nu);
    const double uO1 = deg(2 * xi - nu), uMsf = deg(-2 * xi + 2 * nu);
    double* f = fo + k * kStandardCount;
    double* u = uo + k * kStandardCount;
    for (const int row : {1, 3, 11, 13, 14, 16, 37}) f[row - 1] = m2, u[row - 1] = uM2;
    for (const int row : {2, 9, 12, 17, 21, 22, 27, 28, 30}) f[row - 1] = 1, u[row - 1] = 0;
    for (const int row : {5, 10}) f[row - 1] = sq(m2), u[row - 1] = uM4;
    for (const int row : {6, 25, 26, 29}) f[row - 1] = o1, u[row - 1] = uO1;
    for (const int row : {23, 31}) f[row - 1] = m2, u[row - 1] = uMsf;
    f[3] = k1, u[3] = deg(-nuPrime);
    f[6] = m2 * m2 * m2, u[6] = deg(6 * xi - 6 * nu);
    f[7] = m2 * k1, u[7] = deg(2 * xi - 2 * nu - nuPrime);
    f[14] = sinI * sq(sinHalfI / (sq(cosHalfI0) * sinHalfW)) / sinW, u[14] = deg(-2 * xi - nu);
    f[17] = o1 * invQa, u[17] = deg(-nu - Q);
    f[18] = sin2I / ((1 - 1.5 * sq(sinI0)) * sin2W), u[18] = deg(-nu);
    f[19] =
        (0.6666666666666666 - sq(sinI)) / ((0.6666666666666666 - sq(sinW)) * (1 - 1.5 * sq(sinI0)));
    u[19] = 0;
    f[23] = sq(sinI) / sq(sinW * sq(cosHalfI0)), u[23] = deg(-2 * xi);
    f[31] = std::pow(m2, 1.5), u[31] = deg(3 * xi - 3 * nu);
    f[32] = m2 * invRa, u[32] = deg(2 * xi - 2 * nu - R);
    f[33] = sq(m2) * k1, u[33] = deg(4 * xi - 4 * nu + nuPrime);
    f[34] = k2Amp / k2Mean, u[34] = deg(-2 * nuDoublePrime);
    f[35] = std::pow(m2, 4), u[35] = deg(8 * xi - 8 * nu);
  }
}

namespace {

void NodeFactors_Kernel(benchmark::State& state) {
  const std::vector<double> jd = instants();
  const std::vector<int> numbers = allNumbers();
  std::vector<double> f(kTimes * numbers.size()), u(f.size());
  for (auto _ : state) {
    runNodeFactorsKernel(jd, numbers, f.data(), u.data());
    benchmark::DoNotOptimize(f.data());
    benchmark::DoNotOptimize(u.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTimes));
}
BENCHMARK(NodeFactors_Kernel)->Unit(benchmark::kMillisecond);

void NodeFactors_PerCase(benchmark::State& state) {
  const std::vector<double> jd = instants();
  const std::vector<int> numbers = allNumbers();
  std::vector<double> f(kTimes * numbers.size()), u(f.size());
  for (auto _ : state) {
    runNodeFactorsPerCase(jd, numbers, f.data(), u.data());
    benchmark::DoNotOptimize(f.data());
    benchmark::DoNotOptimize(u.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTimes));
}
BENCHMARK(NodeFactors_PerCase)->Unit(benchmark::kMillisecond);

void NodeFactors_Plain(benchmark::State& state) {
  const std::vector<double> jd = instants();
  const std::vector<int> numbers = allNumbers();
  std::vector<double> f(kTimes * numbers.size()), u(f.size()), fk(f.size()), uk(f.size());
  runNodeFactorsKernel(jd, numbers, fk.data(), uk.data());
  for (auto _ : state) {
    runNodeFactorsPlain(jd, f.data(), u.data());
    benchmark::DoNotOptimize(f.data());
    benchmark::DoNotOptimize(u.data());
  }
  if (std::memcmp(f.data(), fk.data(), f.size() * sizeof(double)) != 0 ||
      std::memcmp(u.data(), uk.data(), u.size() * sizeof(double)) != 0)
    state.SkipWithError("the plain loop's values are not the kernel's");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTimes));
}
BENCHMARK(NodeFactors_Plain)->Unit(benchmark::kMillisecond);

void NodeFactors_Floor(benchmark::State& state) {
  const std::vector<double> jd = instants();
  for (auto _ : state) benchmark::DoNotOptimize(runNodeFactorsFloor(jd));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kTimes));
}
BENCHMARK(NodeFactors_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
