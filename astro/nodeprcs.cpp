#include "astro/nodeprcs.h"

#include <cmath>

#include "astro/lunar_quantities.h"
#include "lib/trigfnct.h"

namespace {

constexpr const char* kStandardNames[37] = {
    "M2",  "S2",   "N2",   "K1",   "M4", "O1",   "M6",   //
    "MK3", "S4",   "MN4",  "NU2",  "S6", "MU2",  "2N2",  //
    "OO1", "LDA2", "S1",   "M1",   "J1", "MM",   "SSA",  //
    "SA",  "MSF",  "MF",   "RHO1", "Q1", "T2",   "R2",   //
    "2Q1", "P1",   "2SM2", "M3",   "L2", "2MK3", "K2",   //
    "M8",  "MS4",                                        //
};

double sq(double x) {
  return x * x;
}

}  // namespace

void loadStandardNames(StandardConstituentTable& table) {
  for (int k = 1; k <= 37; ++k) table.entry[k].name = kStandardNames[k - 1];
}

namespace {

// The nodal correction of constituent k (1 to 37) before its reduction to one turn.
[[gnu::always_inline]] inline double unreducedCorrection(int k, const ElementsRecord& e) {
  const double xi = e.xi, nu = e.nu;
  switch (k) {
    case 1:
      return 2 * xi - 2 * nu;  // M2
    case 3:
      return 2 * xi - 2 * nu;  // N2
    case 4:
      return -e.nuPrime;  // K1
    case 5:
      return 4 * xi - 4 * nu;  // M4
    case 6:
      return 2 * xi - nu;  // O1
    case 7:
      return 6 * xi - 6 * nu;  // M6
    case 8:
      return 2 * xi - 2 * nu - e.nuPrime;  // MK3
    case 10:
      return 4 * xi - 4 * nu;  // MN4
    case 11:
      return 2 * xi - 2 * nu;  // NU2
    case 13:
      return 2 * xi - 2 * nu;  // MU2
    case 14:
      return 2 * xi - 2 * nu;  // 2N2
    case 15:
      return -2 * xi - nu;  // OO1
    case 16:
      return 2 * xi - 2 * nu;  // LDA2
    case 18:
      return -nu - e.QU;  // M1
    case 19:
      return -nu;  // J1
    case 23:
      return -2 * xi + 2 * nu;  // MSF
    case 24:
      return -2 * xi;  // MF
    case 25:
      return 2 * xi - nu;  // RHO1
    case 26:
      return 2 * xi - nu;  // Q1
    case 29:
      return 2 * xi - nu;  // 2Q1
    case 31:
      return -2 * xi + 2 * nu;  // 2SM2
    case 32:
      return 3 * xi - 3 * nu;  // M3
    case 33:
      return 2 * xi - 2 * nu - e.R;  // L2
    case 34:
      return 4 * xi - 4 * nu + e.nuPrime;  // 2MK3
    case 35:
      return -2 * e.nuDoublePrime;  // K2
    case 36:
      return 8 * xi - 8 * nu;  // M8
    case 37:
      return 2 * xi - 2 * nu;  // MS4
    default:
      return 0;  // S2, S4, S6, S1, MM, SSA, SA, T2, R2, P1
  }
}

// The node factors of one set of lunar quantities. M2's and O1's recur in other
// constituents' factors; each is computed once, when first asked for.
class NodeFactors {
 public:
  // cosHalfI, where given, is std::cos(e.I / 2) computed already.
  NodeFactors(const ElementsRecord& e, const FixedFactorTerms& fixed,
              const double* cosHalfI = nullptr)
      : e_(e), c_(fixed), cosHalfI_(cosHalfI) {}

  [[gnu::always_inline]] double of(int k) {
    const ElementsRecord& e = e_;
    const double twoThirds = 0.6666666666666666;
    switch (k) {
      case 1:
      case 3:
      case 11:
      case 13:
      case 14:
      case 16:
      case 23:
      case 31:
      case 37:
        return m2();
      case 4:
        return k1();
      case 5:
      case 10:
        return sq(m2());
      case 6:
      case 25:
      case 26:
      case 29:
        return o1();
      case 7:
        return m2() * m2() * m2();
      case 8:
        return m2() * k1();
      case 15:
        return e.sinI * sq(std::sin(e.I / 2) / (sq(c_.cosHalfSmallI) * c_.sinHalfW)) / c_.sinW;
      case 18:
        return o1() * e.invQa;
      case 19:
        return std::sin(2 * e.I) / ((1 - 1.5 * sq(c_.sinSmallI)) * c_.sin2W);
      case 20:
        return (twoThirds - sq(e.sinI)) /
               ((twoThirds - sq(c_.sinW)) * (1 - 1.5 * sq(c_.sinSmallI)));
      case 24:
        return sq(e.sinI) / sq(c_.sinW * sq(c_.cosHalfSmallI));
      case 32:
        return std::pow(m2(), 1.5);
      case 33:
        return m2() * e.invRa;
      case 34:
        return sq(m2()) * k1();
      case 35:
        return e.k2Amp / e.k2Mean;
      case 36:
        return std::pow(m2(), 4);
      default:
        return 1;  // S2, S4, S6, S1, SSA, SA, T2, R2, P1
    }
  }

 private:
  double m2() {
    if (!haveM2_) {
      m2_ = std::pow(cosHalfI() / (c_.cosHalfSmallI * c_.cosHalfW), 4);
      haveM2_ = true;
    }
    return m2_;
  }
  double k1() const { return e_.k1Amp / e_.k1Mean; }
  double o1() {
    if (!haveO1_) {
      o1_ = sq(cosHalfI() / (sq(c_.cosHalfSmallI) * c_.cosHalfW)) * e_.sinI / c_.sinW;
      haveO1_ = true;
    }
    return o1_;
  }

  double cosHalfI() const { return cosHalfI_ ? *cosHalfI_ : std::cos(e_.I / 2); }

  const ElementsRecord& e_;
  const FixedFactorTerms& c_;
  const double* cosHalfI_;
  double m2_ = 0, o1_ = 0;
  bool haveM2_ = false, haveO1_ = false;
};

// The lunar quantities constituent k's f and u read (k 1 to 37).
struct LunarNeeds {
  bool orbit = true;  // any quantity of the node at all
  OrbitAngles angles;
  bool k1Terms = false, k2Terms = false, l2Terms = false, m1Terms = false;
};

LunarNeeds lunarNeedsOf(int k) {
  LunarNeeds n;
  switch (k) {
    case 2:   // S2
    case 9:   // S4
    case 12:  // S6
    case 17:  // S1
    case 21:  // SSA
    case 22:  // SA
    case 27:  // T2
    case 28:  // R2
    case 30:  // P1: f = 1 and u = 0 at every node
      n.orbit = false;
      break;
    case 4:  // K1: I in its terms, sin and cos nu but not nu
      n.angles = {.I = true, .nu = false, .xi = false};
      break;
    case 19:  // J1: I in f, nu in u
      n.angles = {.I = true, .nu = true, .xi = false};
      break;
    case 20:  // MM: sinI alone
      n.angles = {.I = false, .nu = false, .xi = false};
      break;
    case 24:  // MF: sinI in f, xi in u
      n.angles = {.I = false, .nu = false, .xi = true};
      break;
    case 35:  // K2: sinI and nu in its terms
      n.angles = {.I = false, .nu = true, .xi = false};
      break;
    default:  // I in f (M2's or O1's factor), xi and nu in u
      break;
  }
  n.k1Terms = k == 4 || k == 8 || k == 34;  // K1, MK3, 2MK3
  n.k2Terms = k == 35;                      // K2
  n.l2Terms = k == 33;                      // L2
  n.m1Terms = k == 18;                      // M1
  return n;
}

}  // namespace

FixedFactorTerms fixedFactorTerms(const ElementsRecord& e) {
  return FixedFactorTerms{std::cos(e.i / 2), std::cos(e.w / 2), std::sin(e.w / 2),
                          std::sin(e.w),     std::sin(e.i),     std::sin(2 * e.w)};
}

void computeStandardFactors(StandardConstituentTable& table, const ElementsRecord& e) {
  const FixedFactorTerms fixed = fixedFactorTerms(e);
  NodeFactors factors(e, fixed);
  for (int k = 1; k <= 37; ++k) {
    table.entry[k].u = trig::reduce2Pi(unreducedCorrection(k, e));
    table.entry[k].f = factors.of(k);
  }
}

void computeStandardFactorsAtNode(StandardConstituentTable& table, ElementsRecord& e,
                                  double nodeDegrees, double epochJd) {
  e.N = nodeDegrees * trig::kPi / 180;
  deriveLunarQuantities(e, epochJd, epochJd);
  computeStandardFactors(table, e);
}

NodeSweep::NodeSweep(int k, const ElementsRecord& e, double epochJd)
    : k_(k), epochJd_(epochJd), plane_(orbitPlaneTerms(e)), fixed_(fixedFactorTerms(e)) {
  const LunarNeeds needs = lunarNeedsOf(k);
  orbit_ = needs.orbit;
  angles_ = needs.angles;
  allAngles_ = angles_.I && angles_.nu && angles_.xi;
  k1Terms_ = needs.k1Terms;
  k2Terms_ = needs.k2Terms;
  l2Terms_ = needs.l2Terms;
  m1Terms_ = needs.m1Terms;
}

NodeFactor NodeSweep::at(ElementsRecord& e, double nodeDegrees) const {
  e.N = nodeDegrees * trig::kPi / 180;
  // f and u of a solar constituent read nothing of the node.
  if (!orbit_)
    return NodeFactor{NodeFactors(e, fixed_).of(k_), trig::reduce2Pi(unreducedCorrection(k_, e))};
  const LunarTerms t =
      allAngles_ ? deriveOrbitQuantities(e, plane_) : deriveOrbitQuantities(e, plane_, angles_);
  if (k1Terms_) deriveK1Terms(e, t);
  if (k2Terms_) deriveK2Terms(e, t);
  if (l2Terms_ || m1Terms_) {
    // L2's and M1's factors read cos(I / 2) of the perigee terms (M2's or O1's factor).
    const PerigeeTerms p = perigeeTerms(e, epochJd_, epochJd_);
    if (l2Terms_) deriveL2Terms(e, p);
    if (m1Terms_) deriveM1Terms(e, t, p);
    NodeFactors factors(e, fixed_, &p.cosHalfI);
    return NodeFactor{factors.of(k_), trig::reduce2Pi(unreducedCorrection(k_, e))};
  }
  NodeFactors factors(e, fixed_);
  return NodeFactor{factors.of(k_), trig::reduce2Pi(unreducedCorrection(k_, e))};
}

NodeFactor standardFactorAtNode(int k, ElementsRecord& e, double nodeDegrees, double epochJd) {
  return NodeSweep(k, e, epochJd).at(e, nodeDegrees);
}
