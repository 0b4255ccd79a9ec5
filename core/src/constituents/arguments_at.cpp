/*
 * Computes V0, u and f of a model's constituents at a series of instants, in degrees for the
 * angles. For each instant the mean elements and tau are formed once, the main constituents are
 * worked out from them, and the compounds are then combined from the finished values of the mains,
 * so the mains have to come first in a row. Row t begins at t times the model size, with the mains
 * at the front and the compounds behind them. With the formulas treatment V0 still comes from the
 * elements, but u and f come from one batch over the standard constituents.
 */
#include "helixor/core/constituents/arguments_at.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/formula_factors.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/nodal/nodeprcs.h"
#include "model_arguments.h"

namespace tide {

namespace {

using tide::trig::kDegreesPerRadian;
using tide::trig::kTwoPi;

// An unmarked satellite keeps its ratio under any treatment. A marked one is scaled by the factor
// its mark selects; 0 under omit takes it out of the sums, and fixed uses constants, so factors is
// not read there.
double markedRatio(const SatelliteTerm& t, const LatitudeFactors& factors, Nodal treatment) {
  if (t.mark == 0) return t.ratio;
  switch (treatment) {
    case Nodal::satellites:
      return t.ratio * (t.mark == 1 ? factors.R1 : factors.R2);
    case Nodal::omit:
      return 0;
    case Nodal::fixed:
      return t.ratio * (t.mark == 1 ? kFixedR1 : kFixedR2);
    case Nodal::formulas:
      break;
  }
  return t.ratio;
}

// u and f of every constituent of the model at the instants by the standard formulas
// (formulaTerms): row t of u and f as ArgumentArrays lays them out. A constituent that is a
// standard one takes its u and f; any other the combination of its terms', u reduced to
// [-180, 180) as a compound's. A non-finite instant gives NaN.
void formulaArgumentsAt(const ConstituentModel& model, std::span<const double> julianDays,
                        const ArgumentArrays& out) {
  const size_t n = model.size();
  // The numbers run from 1, so the constituent numbered s is found in column s - 1 of sf and su.
  std::vector<int> numbers(kFormulaCount);
  for (size_t k = 0; k < numbers.size(); ++k) numbers[k] = static_cast<int>(k + 1);
  std::vector<std::vector<std::pair<int, double>>> terms(n);
  for (size_t i = 0; i < n; ++i) terms[i] = formulaTerms(model, i);
  // Only finite instants go to the batch, so sf and su can have fewer rows than the output. The
  // counter row follows them apart from t.
  std::vector<double> finite;
  for (double jd : julianDays)
    if (std::isfinite(jd)) finite.push_back(jd);
  std::vector<double> sf(finite.size() * kFormulaCount), su(sf.size());
  if (!finite.empty()) formulaFactorsAtInstants(finite, numbers, sf.data(), su.data());
  size_t row = 0;
  for (size_t t = 0; t < julianDays.size(); ++t) {
    double* u = out.u.data() + t * n;
    double* f = out.f.data() + t * n;
    if (!std::isfinite(julianDays[t])) {
      // A non-finite value less itself is NaN, for an infinity as well as for NaN.
      std::fill(u, u + n, julianDays[t] - julianDays[t]);
      std::fill(f, f + n, julianDays[t] - julianDays[t]);
      continue;
    }
    const double* rf = sf.data() + row * kFormulaCount;
    const double* ru = su.data() + row * kFormulaCount;
    ++row;
    for (size_t i = 0; i < n; ++i) {
      // A single term with coefficient 1 is copied as it stands, so u is spared the rounding of
      // the reduction below.
      if (terms[i].size() == 1 && terms[i][0].second == 1.0 && terms[i][0].first != 0) {
        const size_t s = static_cast<size_t>(terms[i][0].first - 1);
        u[i] = ru[s];
        f[i] = rf[s];
        continue;
      }
      double uu = 0, ff = 1;
      for (const auto& [number, c] : terms[i]) {
        // Number 0 has no column in the tables and leaves u and f as they are; a constituent with
        // no other terms ends with u = 0 and f = 1.
        if (number == 0) continue;
        const size_t s = static_cast<size_t>(number - 1);
        uu = uu + c * ru[s];
        // The size of the coefficient is the power, so a subtracted component still multiplies f
        // by its own factor, while its u is subtracted.
        ff = ff * std::pow(rf[s], std::fabs(c));
      }
      // The half turn added and taken off moves the range from [0, 360) to [-180, 180): 190
      // becomes 370, then 10, then -170.
      u[i] = tide::trig::reduce360(uu + 180) - 180;
      f[i] = ff;
    }
  }
}

}  // namespace

// V0 must have room for model.size() values. The second loop reads what the first has written, in
// degrees, so the loops cannot change places.
void equilibriumArgumentsOfElements(const ConstituentModel& model, const ElementsRecord& e,
                                    double tau, double* V0) {
  for (size_t i = 0; i < model.mains.size(); ++i) {
    const MainConstituentRecord& m = model.mains[i];
    const int* d = m.k.data();
    // The elements are in radians and the phase in cycles, so a phase of 0.25 adds 90 degrees. N
    // enters with a minus sign because its multiplier counts N' = -N.
    double v = d[0] * tau + d[1] * e.s + d[2] * e.h + d[3] * e.p - d[4] * e.N + d[5] * e.p1 +
               m.phase * kTwoPi;
    V0[i] = tide::trig::reduce2Pi(v) * kDegreesPerRadian;
  }
  for (size_t j = 0; j < model.compounds.size(); ++j) {
    // The mains' values are already reduced. With whole coefficients this changes the sum only by
    // whole turns: 2 times 350 is 700, which reduces to 340.
    double v0 = 0;
    for (const CompoundComponent& part : model.compounds[j].components)
      v0 = v0 + part.coefficient * V0[static_cast<size_t>(part.main)];
    V0[model.mains.size() + j] = tide::trig::reduce360(v0);
  }
}

// The satellites are added as vectors to a main term of length 1 and angle 0; f is the length of
// the sum and u its direction. One satellite of ratio 0.5 at 90 degrees gives c = 1 and s = 0.5,
// so f is about 1.118 and u about 26.57 degrees. Without satellites f is 1 and u is 0.
void argumentsOfElements(const ConstituentModel& model, const ElementsRecord& e, double tau,
                         Nodal treatment, const LatitudeFactors& factors, double* V0, double* u,
                         double* f) {
  equilibriumArgumentsOfElements(model, e, tau, V0);
  for (size_t i = 0; i < model.mains.size(); ++i) {
    const MainConstituentRecord& m = model.mains[i];
    double c = 1, s = 0;
    for (const SatelliteTerm& sat : m.satellites) {
      double a = sat.dp * e.p - sat.dN * e.N + sat.dp1 * e.p1 + sat.phase * kTwoPi;
      double r = markedRatio(sat, factors, treatment);
      c = c + r * std::cos(a);
      s = s + r * std::sin(a);
    }
    f[i] = std::sqrt(c * c + s * s);
    u[i] = tide::trig::atan2Rad(s, c) * kDegreesPerRadian;
  }
  for (size_t j = 0; j < model.compounds.size(); ++j) {
    const size_t i = model.mains.size() + j;
    double uu = 0, ff = 1;
    for (const CompoundComponent& part : model.compounds[j].components) {
      const size_t k = static_cast<size_t>(part.main);
      uu = uu + part.coefficient * u[k];
      // With factors 1.1 and 0.9 and coefficients 2 and -1, f is 1.21 times 0.9, or 1.089.
      ff = ff * std::pow(f[k], std::fabs(part.coefficient));
    }
    u[i] = tide::trig::reduce360(uu + 180) - 180;
    f[i] = ff;
  }
}

namespace {

// The mean elements at jd (ephemeris time) and tau there.
double elementsAt(const ElementPolynomials& poly, double jd, ElementsRecord& e) {
  e = computeMeanElements(poly, CaseInstants::at(jd));
  // Julian days begin at noon, so half a day is added to count the fraction from midnight:
  // 2451545.25 is 18 h and gives 0.75.
  const double dayTurn = jd + 0.5 - std::floor(jd + 0.5);
  // The whole turns added drop out in the reduction but take part in the rounding, so they belong
  // to the order of arithmetic that must be kept.
  return tide::trig::reduce2Pi(kTwoPi - e.s + e.h + kTwoPi + dayTurn * kTwoPi);
}

}  // namespace

void argumentsAt(const ConstituentModel& model, std::span<const double> julianDays, Nodal nodal,
                 const LatitudeFactors& factors, const ArgumentArrays& out) {
  const size_t n = model.size();
  const size_t need = julianDays.size() * n;
  // The loops below write through raw pointers, so the sizes must match exactly before anything is
  // written.
  if (out.V0.size() != need || out.u.size() != need || out.f.size() != need)
    throw std::invalid_argument("argumentsAt: the output arrays must hold times x constituents");
  // This path fills V0 from the elements first, then u and f; factors plays no part in it.
  if (nodal == Nodal::formulas) {
    equilibriumArgumentsAt(model, julianDays, out.V0);
    formulaArgumentsAt(model, julianDays, out);
    return;
  }
  const ElementPolynomials poly = loadElementPolynomials();
  // The arithmetic below is the arguments table's (main_constituents.cpp, shallow_water.cpp)
  // in the same order, so that the same elements give the same bits.
  for (size_t t = 0; t < julianDays.size(); ++t) {
    ElementsRecord e;
    const double tau = elementsAt(poly, julianDays[t], e);
    double* V0 = out.V0.data() + t * n;
    double* u = out.u.data() + t * n;
    double* f = out.f.data() + t * n;
    argumentsOfElements(model, e, tau, nodal, factors, V0, u, f);
  }
}

// Gives V0 alone, without the satellite sums, and so serves the formulas treatment too.
void equilibriumArgumentsAt(const ConstituentModel& model, std::span<const double> julianDays,
                            std::span<double> V0) {
  const size_t n = model.size();
  if (V0.size() != julianDays.size() * n)
    throw std::invalid_argument(
        "equilibriumArgumentsAt: the output must hold times x constituents");
  const ElementPolynomials poly = loadElementPolynomials();
  for (size_t t = 0; t < julianDays.size(); ++t) {
    ElementsRecord e;
    const double tau = elementsAt(poly, julianDays[t], e);
    equilibriumArgumentsOfElements(model, e, tau, V0.data() + t * n);
  }
}

}  // namespace tide
