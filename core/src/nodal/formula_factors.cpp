#include "helixor/core/nodal/formula_factors.h"

#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "helixor/core/astro/elements.h"
#include "helixor/core/astro/mean_elements.h"

namespace tide {

namespace {

// c e^{i (n N + p p + p1 p1)}.
struct SeriesTerm {
  int n = 0, p = 0, p1 = 0;
  double re = 0, im = 0;
};

struct Series {
  std::string_view name;
  std::string_view text;
  double phiDegrees = 0;
  std::array<SeriesTerm, 5> terms;
};

// The coefficients of f e^{iu} as fitted to the national service's yearly tables (the
// residual's largest value in brackets), GAM2's the IHO list's.
constexpr Series kSeries[kSeriesCount] = {
    // (0.007) Its phase 20.34 degrees from this suite's V0 of 155.655 (with + p) and its
    // terms in p, p - N and -p those of the IHO list's Annex A M1 over 1.05.
    {"M1",
     "M1 as the published tables define it",
     20.34,
     {{{0, 0, 0, 1.4297, 0},
       {-1, 0, 0, 0.2974, 0},
       {0, -2, 0, 0.5001, 0},
       {1, -2, 0, 0.0943, 0},
       {1, 0, 0, -0.0268, 0}}}},
    // (0.0003)
    {"TAU1",
     "TAU1 as the published tables give it",
     0,
     {{{0, 0, 0, 1, 0},
       {1, 0, 0, -0.0284, 0},
       {-1, 0, 0, -0.2170, 0},
       {-2, 0, 0, -0.0142, 0},
       {0, -2, 0, 0.0446, 0}}}},
    // (0.0004)
    {"UPS1",
     "UPS1 as the published tables give it",
     0,
     {{{0, 0, 0, 1, 0}, {-1, 0, 0, 0.6399, 0}, {-2, 0, 0, 0.1318, 0}, {0, -2, 0, 0.0611, 0}}}},
    // (0.0002)
    {"BET1", "BET1 as the published tables give it", 0, {{{0, 0, 0, 1, 0}, {1, 0, 0, 0.2266, 0}}}},
    // (0.0015) alpha2: the IHO list's Annex A -0.0446 e^{i (p - p1)}, and a term in N.
    {"H1",
     "H1 (alpha2) as the published tables give it",
     0,
     {{{0, 0, 0, 1, 0}, {1, 0, 0, -0.0224, 0}, {0, 1, -1, -0.0446, 0}}}},
    // (0.0002)
    {"H2",
     "H2 (beta2) as the published tables give it",
     0,
     {{{0, 0, 0, 1, 0}, {1, 0, 0, -0.0217, 0}}}},
    // (0.0002) eta2: near the IHO list's Annex A 1 + 0.439 e^{-iN}.
    {"ETA2",
     "ETA2 as the published tables give it",
     0,
     {{{0, 0, 0, 1, 0},
       {1, 0, 0, -0.0187, 0},
       {-1, 0, 0, 0.4355, 0},
       {-2, 0, 0, 0.0467, 0},
       {0, 2, 0, -0.0078, 0}}}},
    // (0.0002) Half a turn from K1 + J1 against their V0; ETA2's terms in N but none in p.
    {"KJ2",
     "KJ2 as the published tables give it (half a turn from K1 + J1)",
     180,
     {{{0, 0, 0, 1, 0}, {1, 0, 0, -0.0188, 0}, {-1, 0, 0, 0.4355, 0}, {-2, 0, 0, 0.0472, 0}}}},
    {"GAM2",
     "GAM2 by the IHO list's Annex A (gamma2)",
     0,
     {{{0, 0, 0, 1, 0}, {2, -2, 0, 0.147, 0}}}},
};

constexpr double kRadians = 3.14159265358979323846 / 180;

}  // namespace

int seriesFormulaOf(std::string_view name) {
  for (int k = 0; k < kSeriesCount; ++k)
    if (kSeries[k].name == name) return kStandardCount + 1 + k;
  return 0;
}

std::string_view seriesFormulaText(int k) {
  if (k <= kStandardCount || k > kFormulaCount) return {};
  return kSeries[k - kStandardCount - 1].text;
}

void formulaFactorsAtInstants(std::span<const double> jd, std::span<const int> numbers, double* f,
                              double* u) {
  const size_t width = numbers.size();
  std::vector<int> standard;
  std::vector<size_t> standardAt, seriesAt;
  for (size_t j = 0; j < width; ++j) {
    if (numbers[j] <= kStandardCount) {
      standard.push_back(numbers[j]);
      standardAt.push_back(j);
    } else {
      seriesAt.push_back(j);
    }
  }
  if (seriesAt.empty()) {
    standardFactorsAtInstants(jd, numbers, f, u);
    return;
  }
  std::vector<double> sf(jd.size() * standard.size()), su(sf.size());
  if (!standard.empty()) standardFactorsAtInstants(jd, standard, sf.data(), su.data());
  const ElementPolynomials poly = loadElementPolynomials();
  for (size_t k = 0; k < jd.size(); ++k) {
    for (size_t j = 0; j < standard.size(); ++j) {
      f[k * width + standardAt[j]] = sf[k * standard.size() + j];
      u[k * width + standardAt[j]] = su[k * standard.size() + j];
    }
    const ElementsRecord e = computeMeanElements(poly, CaseInstants::at(jd[k]));
    for (size_t j : seriesAt) {
      const Series& s = kSeries[numbers[j] - kStandardCount - 1];
      std::complex<double> F = 0;
      for (const SeriesTerm& t : s.terms) {
        if (t.re == 0 && t.im == 0) continue;
        const double a = t.n * e.N + t.p * e.p + t.p1 * e.p1;
        F += std::complex<double>(t.re, t.im) * std::polar(1.0, a);
      }
      F *= std::polar(1.0, s.phiDegrees * kRadians);
      f[k * width + j] = std::abs(F);
      double deg = std::arg(F) / kRadians;
      if (deg < 0) deg += 360;
      u[k * width + j] = deg >= 360 ? 0 : deg;
    }
  }
}

}  // namespace tide
