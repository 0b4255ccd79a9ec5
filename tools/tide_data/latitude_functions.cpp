#include "tools/tide_data/latitude_functions.h"

#include <cmath>
#include <stdexcept>

#include "helixor/core/astro/angles.h"

namespace {

using tide::trig::kPi;

// P_n^m(x) by the upward recurrence in n, without the Condon-Shortley phase.
double associatedLegendre(int n, int m, double x) {
  double pmm = 1;
  const double c = std::sqrt(1 - x * x);
  for (int i = 1; i <= m; ++i) pmm *= (2 * i - 1) * c;
  if (n == m) return pmm;
  double pm1 = x * (2 * m + 1) * pmm;
  for (int l = m + 2; l <= n; ++l) {
    double pl = ((2 * l - 1) * x * pm1 - (l + m - 1) * pmm) / (l - m);
    pmm = pm1;
    pm1 = pl;
  }
  return pm1;
}

double factorial(int k) {
  double f = 1;
  for (int i = 2; i <= k; ++i) f *= i;
  return f;
}

}  // namespace

double normalisedLatitudeFunction(int n, int m, double latitudeDegrees) {
  if (m < 0 || m > n) throw std::invalid_argument("order out of range");
  const double x = std::sin(latitudeDegrees * kPi / 180);
  const double norm = std::sqrt((2 * n + 1) / (4 * kPi) * factorial(n - m) / factorial(n + m));
  return (m % 2 == 0 ? 1 : -1) * norm * associatedLegendre(n, m, x);
}

int classicalOrientation(int n, int m) {
  // No function of degree 2 or 3 has a zero between the equator and 1 degree north
  // (P_3^0 vanishes at the equator itself, so the test point lies off it).
  return normalisedLatitudeFunction(n, m, 1.0) > 0 ? 1 : -1;
}

double latitudeFunctionMaximum(int n, int m) {
  // |W| is even in latitude: scan the northern half, then refine around the best step.
  auto magnitude = [&](double phi) { return std::fabs(normalisedLatitudeFunction(n, m, phi)); };
  double best = 0, bestPhi = 0;
  for (int i = 0; i <= 900; ++i) {
    double phi = i * 0.1;
    if (magnitude(phi) > best) best = magnitude(phi), bestPhi = phi;
  }
  double lo = std::fmax(0, bestPhi - 0.1), hi = std::fmin(90, bestPhi + 0.1);
  for (int it = 0; it < 200; ++it) {
    double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
    if (magnitude(a) < magnitude(b))
      lo = a;
    else
      hi = b;
  }
  return std::fmax(best, magnitude((lo + hi) / 2));
}
