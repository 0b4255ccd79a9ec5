#include "helixor/core/nodal/nodeprcs.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/detail/lunar_steps.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/nodal/detail/node_sweep.h"

namespace tide {

namespace {

double sq(double x) {
  return x * x;
}

// The node factors of one set of lunar quantities. M2's and O1's recur in other
// constituents' factors; each is computed once, when first asked for, so that no
// constituent depends on another's being evaluated first.
class NodeFactors {
 public:
  // cosHalfI, where given, is std::cos(e.I / 2) computed already.
  NodeFactors(const ElementsRecord& elements, const FixedFactorTerms& fixed,
              const double* cosHalfI = nullptr)
      : e(elements), c(fixed), cosHalfI_(cosHalfI) {}
  // The same with sin(I / 2) and sin 2I computed already.
  NodeFactors(const ElementsRecord& elements, const FixedFactorTerms& fixed, const double* cosHalfI,
              const double* sinHalfI, const double* sin2I)
      : e(elements), c(fixed), cosHalfI_(cosHalfI), sinHalfI_(sinHalfI), sin2I_(sin2I) {}

  // f of M2: cos^4(I/2) over its mean cos^4(w/2) cos^4(i/2) (Schureman's formula 78).
  double m2() {
    if (!haveM2_) {
      m2_ = std::pow(cosHalfI() / c.m2Mean, 4);
      haveM2_ = true;
    }
    return m2_;
  }
  // f of K1 from its amplitude terms over their mean (formula 227).
  double k1() const { return e.k1Amp / e.k1Mean; }
  // f of O1: sin I cos^2(I/2) over its mean sin w cos^2(w/2) cos^4(i/2) (formula 75).
  double o1() {
    if (!haveO1_) {
      o1_ = sq(cosHalfI() / c.o1Mean) * e.sinI / c.sinW;
      haveO1_ = true;
    }
    return o1_;
  }

  const ElementsRecord& e;
  const FixedFactorTerms& c;

  double sinHalfI() const { return sinHalfI_ ? *sinHalfI_ : std::sin(e.I / 2); }
  double sin2I() const { return sin2I_ ? *sin2I_ : std::sin(2 * e.I); }

 private:
  double cosHalfI() const { return cosHalfI_ ? *cosHalfI_ : std::cos(e.I / 2); }

  const double* cosHalfI_;
  const double* sinHalfI_ = nullptr;
  const double* sin2I_ = nullptr;
  double m2_ = 0, o1_ = 0;
  bool haveM2_ = false, haveO1_ = false;
};

// The lunar quantities a constituent's f and u read.
struct LunarNeeds {
  bool orbit = true;  // any quantity of the node at all
  OrbitAngles angles{};
  bool k1Terms = false, k2Terms = false, l2Terms = false, m1Terms = false;
};

// One standard constituent: its name; its Doodson multipliers of tau, s, h, p, N' and p1
// (the first six digits of the extended Doodson number of the constituent's row in the IHO
// TWCWG standard list of tidal constituents, 8 May 2017; M1 is the row 155.655, whose u and
// f the formulas give; SA the conventional h alone, 056.555); its nodal correction u before
// the reduction to one turn (radians, from xi, nu, nu', nu'', Q and R); its node factor f;
// the lunar quantities those two read; and the formulas in short (formula numbers of
// Schureman 1958). Each u and f is written exactly as it is evaluated: the form of an
// expression (x x x against pow(x, 3), the order of a sum) decides its last bit.
struct StandardRecipe {
  const char* name;
  StandardMultipliers k;
  double (*u)(const ElementsRecord& e);
  double (*f)(NodeFactors& n);
  LunarNeeds needs;
  const char* note;
};

// Solar constituents: f = 1 and u = 0 at every node.
constexpr LunarNeeds kSolar{.orbit = false};
// I for f (M2's or O1's factor), xi and nu for u.
constexpr LunarNeeds kAllAngles{};

double noCorrection(const ElementsRecord&) {
  return 0;
}
double unitFactor(NodeFactors&) {
  return 1;
}
double m2Correction(const ElementsRecord& e) {
  return 2 * e.xi - 2 * e.nu;
}
double m4Correction(const ElementsRecord& e) {
  return 4 * e.xi - 4 * e.nu;
}
double o1Correction(const ElementsRecord& e) {
  return 2 * e.xi - e.nu;
}
double msfCorrection(const ElementsRecord& e) {
  return -2 * e.xi + 2 * e.nu;
}
double m2Factor(NodeFactors& n) {
  return n.m2();
}
double m4Factor(NodeFactors& n) {
  return sq(n.m2());
}
double o1Factor(NodeFactors& n) {
  return n.o1();
}

// Entry k of the standard-constituent table is row k - 1; the order is the menu's.
constexpr StandardRecipe kStandardRecipes[kStandardCount] = {
    {"M2", {2, 0, 0, 0, 0, 0}, m2Correction, m2Factor, kAllAngles, "u = 2xi - 2nu; f = f(M2)"},
    {"S2", {2, 2, -2, 0, 0, 0}, noCorrection, unitFactor, kSolar, "solar"},
    {"N2", {2, -1, 0, 1, 0, 0}, m2Correction, m2Factor, kAllAngles, "as M2"},
    {"K1",
     {1, 1, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return -e.nuPrime; },
     [](NodeFactors& n) { return n.k1(); },
     {.angles = {.I = true, .nu = false, .xi = false}, .k1Terms = true},
     "u = -nu'; f = f(K1) (I in its terms, sin nu and cos nu but not nu)"},
    {"M4", {4, 0, 0, 0, 0, 0}, m4Correction, m4Factor, kAllAngles, "u = 4xi - 4nu; f = f(M2)^2"},
    {"O1", {1, -1, 0, 0, 0, 0}, o1Correction, o1Factor, kAllAngles, "u = 2xi - nu; f = f(O1)"},
    {"M6",
     {6, 0, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return 6 * e.xi - 6 * e.nu; },
     [](NodeFactors& n) { return n.m2() * n.m2() * n.m2(); },
     kAllAngles,
     "u = 6xi - 6nu; f = f(M2)^3"},
    {"MK3",
     {3, 1, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return 2 * e.xi - 2 * e.nu - e.nuPrime; },
     [](NodeFactors& n) { return n.m2() * n.k1(); },
     {.k1Terms = true},
     "u = 2xi - 2nu - nu'; f = f(M2) f(K1)"},
    {"S4", {4, 4, -4, 0, 0, 0}, noCorrection, unitFactor, kSolar, "solar"},
    {"MN4", {4, -1, 0, 1, 0, 0}, m4Correction, m4Factor, kAllAngles, "as M4"},
    {"NU2", {2, -1, 2, -1, 0, 0}, m2Correction, m2Factor, kAllAngles, "as M2"},
    {"S6", {6, 6, -6, 0, 0, 0}, noCorrection, unitFactor, kSolar, "solar"},
    {"MU2", {2, -2, 2, 0, 0, 0}, m2Correction, m2Factor, kAllAngles, "as M2"},
    {"2N2", {2, -2, 0, 2, 0, 0}, m2Correction, m2Factor, kAllAngles, "as M2"},
    {"OO1",
     {1, 3, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return -2 * e.xi - e.nu; },
     [](NodeFactors& n) {
       return n.e.sinI * sq(n.sinHalfI() / (sq(n.c.cosHalfSmallI) * n.c.sinHalfW)) / n.c.sinW;
     },
     kAllAngles,
     "u = -2xi - nu; f = sin I sin^2(I/2) over its mean (formula 77)"},
    {"LDA2", {2, 1, -2, 1, 0, 0}, m2Correction, m2Factor, kAllAngles, "as M2"},
    {"S1", {1, 1, -1, 0, 0, 0}, noCorrection, unitFactor, kSolar, "solar"},
    {"M1",
     {1, 0, 0, 1, 0, 0},
     [](const ElementsRecord& e) { return -e.nu - e.QU; },
     [](NodeFactors& n) { return n.o1() * n.e.invQa; },
     {.m1Terms = true},
     "u = -nu - Q; f = f(O1) / Qa"},
    {"J1",
     {1, 2, 0, -1, 0, 0},
     [](const ElementsRecord& e) { return -e.nu; },
     [](NodeFactors& n) { return n.sin2I() / ((1 - 1.5 * sq(n.c.sinSmallI)) * n.c.sin2W); },
     {.angles = {.I = true, .nu = true, .xi = false}},
     "u = -nu; f = sin 2I over its mean (formula 76)"},
    {"MM",
     {0, 1, 0, -1, 0, 0},
     noCorrection,
     [](NodeFactors& n) {
       const double twoThirds = 0.6666666666666666;
       return (twoThirds - sq(n.e.sinI)) /
              ((twoThirds - sq(n.c.sinW)) * (1 - 1.5 * sq(n.c.sinSmallI)));
     },
     {.angles = {.I = false, .nu = false, .xi = false}},
     "u = 0; f = 2/3 - sin^2 I over its mean (formula 73), sin I alone"},
    {"SSA", {0, 0, 2, 0, 0, 0}, noCorrection, unitFactor, kSolar, "solar"},
    {"SA", {0, 0, 1, 0, 0, 0}, noCorrection, unitFactor, kSolar, "solar"},
    {"MSF", {0, 2, -2, 0, 0, 0}, msfCorrection, m2Factor, kAllAngles, "u = -2xi + 2nu; f = f(M2)"},
    {"MF",
     {0, 2, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return -2 * e.xi; },
     [](NodeFactors& n) { return sq(n.e.sinI) / sq(n.c.sinW * sq(n.c.cosHalfSmallI)); },
     {.angles = {.I = false, .nu = false, .xi = true}},
     "u = -2xi; f = sin^2 I over its mean (formula 74)"},
    {"RHO1", {1, -2, 2, -1, 0, 0}, o1Correction, o1Factor, kAllAngles, "as O1"},
    {"Q1", {1, -2, 0, 1, 0, 0}, o1Correction, o1Factor, kAllAngles, "as O1"},
    {"T2", {2, 2, -3, 0, 0, 1}, noCorrection, unitFactor, kSolar, "solar"},
    {"R2", {2, 2, -1, 0, 0, -1}, noCorrection, unitFactor, kSolar, "solar"},
    {"2Q1", {1, -3, 0, 2, 0, 0}, o1Correction, o1Factor, kAllAngles, "as O1"},
    {"P1", {1, 1, -2, 0, 0, 0}, noCorrection, unitFactor, kSolar, "solar"},
    {"2SM2", {2, 4, -4, 0, 0, 0}, msfCorrection, m2Factor, kAllAngles, "as MSF"},
    {"M3",
     {3, 0, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return 3 * e.xi - 3 * e.nu; },
     [](NodeFactors& n) { return std::pow(n.m2(), 1.5); },
     kAllAngles,
     "u = 3xi - 3nu; f = f(M2)^1.5 (formula 149)"},
    {"L2",
     {2, 1, 0, -1, 0, 0},
     [](const ElementsRecord& e) { return 2 * e.xi - 2 * e.nu - e.R; },
     [](NodeFactors& n) { return n.m2() * n.e.invRa; },
     {.l2Terms = true},
     "u = 2xi - 2nu - R; f = f(M2) / Ra"},
    {"2MK3",
     {3, -1, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return 4 * e.xi - 4 * e.nu + e.nuPrime; },
     [](NodeFactors& n) { return sq(n.m2()) * n.k1(); },
     {.k1Terms = true},
     "u = 4xi - 4nu + nu'; f = f(M2)^2 f(K1)"},
    {"K2",
     {2, 2, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return -2 * e.nuDoublePrime; },
     [](NodeFactors& n) { return n.e.k2Amp / n.e.k2Mean; },
     {.angles = {.I = false, .nu = true, .xi = false}, .k2Terms = true},
     "u = -2nu''; f = f(K2) from its amplitude terms (formula 235), sin I and nu in them"},
    {"M8",
     {8, 0, 0, 0, 0, 0},
     [](const ElementsRecord& e) { return 8 * e.xi - 8 * e.nu; },
     [](NodeFactors& n) { return std::pow(n.m2(), 4); },
     kAllAngles,
     "u = 8xi - 8nu; f = f(M2)^4"},
    {"MS4", {4, 2, -2, 0, 0, 0}, m2Correction, m2Factor, kAllAngles, "as M2"},
};

// f and u of every row into the table, row by row, each row's formulas known at compile
// time.
template <size_t... Row>
void computeRows(StandardConstituentTable& table, const ElementsRecord& e, NodeFactors& factors,
                 std::index_sequence<Row...>) {
  ((table.entry[Row + 1].u = tide::trig::reduce2Pi(kStandardRecipes[Row].u(e)),
    table.entry[Row + 1].f = kStandardRecipes[Row].f(factors)),
   ...);
}

// The first row whose u (or f) is the same formula as row Row's: Row itself if none is.
template <size_t Row>
constexpr size_t firstRowWithU() {
  for (size_t r = 0; r < Row; ++r)
    if (kStandardRecipes[r].u == kStandardRecipes[Row].u) return r;
  return Row;
}
template <size_t Row>
constexpr size_t firstRowWithF() {
  for (size_t r = 0; r < Row; ++r)
    if (kStandardRecipes[r].f == kStandardRecipes[Row].f) return r;
  return Row;
}

// f and u (degrees, from radians reduced to one turn) of every row into the arrays, entry k
// at index k - 1; a formula that an earlier row shares is not evaluated again (the same
// operations on the same values: the same bits).
template <size_t... Row>
[[gnu::always_inline]] inline void computeRowValues(double* __restrict f, double* __restrict u,
                                                    const ElementsRecord& e, NodeFactors& factors,
                                                    std::index_sequence<Row...>) {
  double uv[kStandardCount], fv[kStandardCount];
  auto row = [&]<size_t R>(std::integral_constant<size_t, R>) __attribute__((always_inline)) {
    constexpr size_t ru = firstRowWithU<R>(), rf = firstRowWithF<R>();
    if constexpr (ru == R)
      uv[R] = standardUDegrees(tide::trig::reduce2Pi(kStandardRecipes[R].u(e)));
    if constexpr (rf == R) fv[R] = kStandardRecipes[R].f(factors);
    u[R] = uv[ru];
    f[R] = fv[rf];
  };
  (row(std::integral_constant<size_t, Row>{}), ...);
}

}  // namespace

StandardMultipliers standardMultipliers(int k) {
  if (k < 1 || k > kStandardCount)
    throw std::invalid_argument("a standard constituent's number runs from 1 to 37");
  return kStandardRecipes[k - 1].k;
}

void loadStandardNames(StandardConstituentTable& table) {
  for (int k = 1; k <= kStandardCount; ++k) table.entry[k].name = kStandardRecipes[k - 1].name;
}

FixedFactorTerms fixedFactorTerms(const ElementsRecord& e) {
  FixedFactorTerms c{std::cos(e.i / 2), std::cos(e.w / 2), std::sin(e.w / 2),
                     std::sin(e.w),     std::sin(e.i),     std::sin(2 * e.w)};
  c.m2Mean = c.cosHalfSmallI * c.cosHalfW;
  c.o1Mean = sq(c.cosHalfSmallI) * c.cosHalfW;
  return c;
}

void computeStandardFactors(StandardConstituentTable& table, const ElementsRecord& e) {
  const FixedFactorTerms fixed = fixedFactorTerms(e);
  NodeFactors factors(e, fixed);
  computeRows(table, e, factors, std::make_index_sequence<kStandardCount>());
}

void computeStandardFactorsAtNode(StandardConstituentTable& table, ElementsRecord& e,
                                  double nodeDegrees, double epochJd) {
  e.N = nodeRadians(nodeDegrees);
  e = deriveLunarQuantities(e, CaseInstants::at(epochJd));
  computeStandardFactors(table, e);
}

// One step of the sweep of the constituent in row Row: only what its formulas read, with
// every formula inline (helixor/core/astro/detail/lunar_steps.h) and the terms of w, i and the
// instant taken from the sweep.
template <size_t Row>
NodeFactor NodeSweep::stepOf(const NodeSweep& sweep, ElementsRecord& e, double nodeDegrees) {
  constexpr const StandardRecipe& r = kStandardRecipes[Row];
  constexpr LunarNeeds needs = r.needs;
  e.N = nodeRadians(nodeDegrees);
  // f and u of a solar constituent read nothing of the node.
  if constexpr (!needs.orbit) {
    NodeFactors factors(e, sweep.fixed_);
    return NodeFactor{r.f(factors), tide::trig::reduce2Pi(r.u(e))};
  } else {
    constexpr OrbitAngles a = needs.angles;
    const LunarTerms t = steps::orbitQuantities<a.I, a.nu, a.xi>(e, sweep.plane_);
    if constexpr (needs.k1Terms) {
      steps::k1Terms(e, t);
      e.k1Mean = sweep.k1Mean_;
    }
    if constexpr (needs.k2Terms) {
      steps::k2Terms(e, t);
      e.k2Mean = sweep.k2Mean_;
    }
    if constexpr (needs.l2Terms || needs.m1Terms) {
      // L2's and M1's factors read cos(I / 2) of the perigee terms (M2's or O1's factor);
      // sin(I / 2) only L2's.
      const PerigeeTerms p = steps::perigeeTerms<needs.l2Terms>(e, sweep.perigeeCarry_);
      if constexpr (needs.l2Terms) steps::l2Terms(e, p);
      if constexpr (needs.m1Terms) steps::m1Terms(e, t, p);
      NodeFactors factors(e, sweep.fixed_, &p.cosHalfI);
      return NodeFactor{r.f(factors), tide::trig::reduce2Pi(r.u(e))};
    } else {
      NodeFactors factors(e, sweep.fixed_);
      return NodeFactor{r.f(factors), tide::trig::reduce2Pi(r.u(e))};
    }
  }
}

namespace {

template <size_t... Row>
constexpr std::array<NodeSweep::Step, kStandardCount> sweepSteps(std::index_sequence<Row...>) {
  return {&NodeSweep::stepOf<Row>...};
}

}  // namespace

NodeSweep::NodeSweep(int k, const ElementsRecord& e, double epochJd)
    : step_(sweepSteps(std::make_index_sequence<kStandardCount>())[k - 1]),
      perigeeCarry_(steps::perigeeCarry(e, CaseInstants::at(epochJd))),
      plane_(orbitPlaneTerms(e)),
      fixed_(fixedFactorTerms(e)),
      k1Mean_(steps::k1Mean(plane_)),
      k2Mean_(steps::k2Mean(plane_)) {}

NodeFactor NodeSweep::at(ElementsRecord& e, double nodeDegrees) const {
  return step_(*this, e, nodeDegrees);
}

NodeFactor standardFactorAtNode(int k, ElementsRecord& e, double nodeDegrees, double epochJd) {
  return NodeSweep(k, e, epochJd).at(e, nodeDegrees);
}

}  // namespace tide

namespace tide {

namespace {

// The inclination i (radians) with its sines and cosines.
struct InclinationTerms {
  double i, sinSmallI, cosSmallI, cosHalfSmallI;
};
InclinationTerms inclinationTerms(double i) {
  return {i, std::sin(i), std::cos(i), std::cos(i / 2)};
}

// The terms of one call of standardFactorsAtInstants that depend on no instant: the
// polynomials, and the inclination's terms where its row is a constant, a0 at every finite T
// (Brown's i is).
struct InstantSweepTerms {
  ElementPolynomials poly = loadElementPolynomials();
  bool constantI = poly.a[kRowI][1] == 0 && poly.a[kRowI][2] == 0 && poly.a[kRowI][3] == 0;
  InclinationTerms fixedI = inclinationTerms(inclinationAt(0));

  double inclinationAt(double t) const {
    return tide::trig::reduce360(elementPolynomialAt(poly, kRowI, t)) *
           tide::trig::kRadiansPerDegree;
  }
};

// The 37 f and u (degrees) at one instant: the operations of computeMeanElements,
// deriveLunarQuantities and computeStandardFactors in their order on the fields they read,
// each sine, cosine and arctangent once.
[[gnu::always_inline]] inline void standardFactorsAtInstant(const InstantSweepTerms& c,
                                                            ElementsRecord& e, double jd,
                                                            double* __restrict f,
                                                            double* __restrict u) {
  using tide::trig::kRadiansPerDegree;
  using tide::trig::reduce360;
  const double t = timeArgument(jd);
  const InclinationTerms inc =
      c.constantI && std::isfinite(t) ? c.fixedI : inclinationTerms(c.inclinationAt(t));
  e.p = reduce360(elementPolynomialAt(c.poly, kRowP, t)) * kRadiansPerDegree;
  e.pRate = elementRateAt(c.poly, kRowP, t) * kRadiansPerDegree / 24;
  e.N = reduce360(elementPolynomialAt(c.poly, kRowN, t)) * kRadiansPerDegree;
  e.w = reduce360(elementPolynomialAt(c.poly, kRowW, t)) * kRadiansPerDegree;
  e.i = inc.i;

  OrbitPlaneTerms plane;
  plane.sinW = std::sin(e.w);
  plane.cosW = std::cos(e.w);
  plane.sinSmallI = inc.sinSmallI;
  plane.cosSmallI = inc.cosSmallI;
  plane.cosWCosSmallI = plane.cosW * plane.cosSmallI;
  plane.sinWSinSmallI = plane.sinW * plane.sinSmallI;
  plane.sin2W = std::sin(2 * e.w);

  FixedFactorTerms fixed{inc.cosHalfSmallI, std::cos(e.w / 2), std::sin(e.w / 2),
                         plane.sinW,        plane.sinSmallI,   plane.sin2W};
  fixed.m2Mean = fixed.cosHalfSmallI * fixed.cosHalfW;
  fixed.o1Mean = sq(fixed.cosHalfSmallI) * fixed.cosHalfW;

  const LunarTerms lt = steps::orbitQuantities<true, true, true>(e, plane);
  const double sin2I = std::sin(2 * e.I);
  steps::k1Terms(e, lt, sin2I);
  e.k1Mean = steps::k1Mean(plane);
  steps::k2Terms(e, lt);
  e.k2Mean = steps::k2Mean(plane);
  const PerigeeTerms p = steps::perigeeTerms<true>(e, steps::perigeeCarry(e, CaseInstants::at(jd)));
  steps::l2Terms(e, p);
  steps::m1Terms(e, lt, p);

  NodeFactors factors(e, fixed, &p.cosHalfI, &p.sinHalfI, &sin2I);
  computeRowValues(f, u, e, factors, std::make_index_sequence<kStandardCount>());
}

}  // namespace

#if defined(__x86_64__) && defined(__GNUC__) && defined(__ELF__)
// floor in one instruction (roundsd) where the processor has SSE4.1: the same values.
[[gnu::target_clones("sse4.1", "default")]]
#endif
void standardFactorsAtInstants(std::span<const double> jd, std::span<const int> numbers,
                               double* f, double* u) {
  const InstantSweepTerms c;
  const size_t width = numbers.size();
  // Every field the formulas read is written at each instant before it is read.
  ElementsRecord e;
  bool everyEntry = width == kStandardCount;
  for (size_t j = 0; j < width && everyEntry; ++j)
    everyEntry = numbers[j] == static_cast<int>(j) + 1;
  if (everyEntry) {
    // The rows straight into their place.
    for (size_t k = 0; k < jd.size(); ++k)
      standardFactorsAtInstant(c, e, jd[k], f + k * kStandardCount, u + k * kStandardCount);
    return;
  }
  double fAll[kStandardCount], uAll[kStandardCount];
  for (size_t k = 0; k < jd.size(); ++k) {
    standardFactorsAtInstant(c, e, jd[k], fAll, uAll);
    for (size_t j = 0; j < width; ++j) {
      const auto row = static_cast<size_t>(numbers[j] - 1);
      f[k * width + j] = fAll[row];
      u[k * width + j] = uAll[row];
    }
  }
}

}  // namespace tide
