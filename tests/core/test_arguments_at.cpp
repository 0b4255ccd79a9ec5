// V0, u and f at an instant against the interval case of the arguments table, against the
// speeds between two instants, and SA's argument against the Sun's mean longitude.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/astro/elements_at.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/constituent_passes.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/nodal_convention.h"

using namespace tide;

namespace {

const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";
constexpr Nodal kTreatments[] = {Nodal::satellites, Nodal::omit, Nodal::fixed};

struct Arrays {
  std::vector<double> V0, u, f;
  explicit Arrays(size_t n) : V0(n), u(n), f(n) {}
  ArgumentArrays spans() { return {V0, u, f}; }
};

ConstituentModel shippedModel() {
  tidefile::DirectoryFiles files(kData);
  return readConstituentModel(files);
}

ArgumentsTable intervalCase(const ElementsRecord& e, Nodal t, const LatitudeFactors& factors) {
  tidefile::DirectoryFiles files(kData);
  return computeArgumentsTable(files, e, t, factors);
}

size_t indexOf(const ConstituentModel& m, const std::string& name) {
  for (size_t i = 0; i < m.size(); ++i)
    if (m.identity(i).name == name) return i;
  throw std::logic_error("no " + name);
}

bool perigeeEnters(const MainConstituentRecord& m) {
  for (const SatelliteTerm& s : m.satellites)
    if (s.dp != 0 || s.dp1 != 0) return true;
  return false;
}

double turnDifference(double a, double b) {  // a - b in degrees, in [-180, 180)
  return std::remainder(a - b, 360.0);
}

}  // namespace

TEST(ArgumentsAt, AtTheMiddleOfAnIntervalItIsTheIntervalCaseWithTheElementsOfThatInstant) {
  const ConstituentModel model = shippedModel();
  const size_t n = model.size();
  const LatitudeFactors factors = latitudeFactors(47.5);
  // A year's interval, 2001/01/01 0 h to 2002/01/01 0 h, and one of 60 days in 1987.
  const CaseInstants intervals[] = {{.startJd = 2451910.5, .middleJd = 2451910.5 + 182.5},
                                    {.startJd = 2446796.5, .middleJd = 2446796.5 + 30}};
  for (const CaseInstants when : intervals) {
    for (const Nodal t : kTreatments) {
      const ArgumentsTable interval = intervalCase(elementsAt(when), t, factors);
      ASSERT_EQ(interval.rows.size(), n);
      Arrays at(2 * n);
      const double jds[] = {when.startJd, when.middleJd};
      argumentsAt(model, jds, t, factors, at.spans());
      // The interval case with p and p1 of the middle as well: every row, to the last bit.
      ElementsRecord middle = elementsAt(when);
      const ElementsRecord all = elementsAt(CaseInstants::at(when.middleJd));
      middle.p = all.p;
      middle.p1 = all.p1;
      const ArgumentsTable rebuilt = intervalCase(middle, t, factors);
      int nodeOnly = 0;
      for (size_t i = 0; i < n; ++i) {
        const ConstituentEntry& c = interval.rows[i].constituent;
        const std::string& name = c.name;
        EXPECT_EQ(at.V0[i], c.V0) << name << ": V0 at the start, 0 h";
        EXPECT_EQ(at.u[n + i], rebuilt.rows[i].constituent.u) << name;
        EXPECT_EQ(at.f[n + i], rebuilt.rows[i].constituent.f) << name;
        // Where the perigees do not enter, the interval case itself.
        if (i < model.mains.size() && !perigeeEnters(model.mains[i])) {
          ++nodeOnly;
          EXPECT_EQ(at.u[n + i], c.u) << name;
          EXPECT_EQ(at.f[n + i], c.f) << name;
        }
      }
      EXPECT_GE(nodeOnly, 3);  // S2 among them
    }
  }
  // M2, K1, O1: their perigee satellites (O1's 2p term, ratio 0.0065, the largest) move u
  // by a tenth of a degree at most and f by 0.005 over half a year; L2's f by far more.
  const ArgumentsTable year = intervalCase(elementsAt(intervals[0]), Nodal::omit, factors);
  Arrays mid(n);
  argumentsAt(model, std::vector<double>{intervals[0].middleJd}, Nodal::omit, factors, mid.spans());
  for (const char* name : {"M2", "K1", "O1"}) {
    const size_t i = indexOf(model, name);
    EXPECT_NEAR(mid.u[i], year.rows[i].constituent.u, 0.15) << name;
    EXPECT_NEAR(mid.f[i], year.rows[i].constituent.f, 0.006) << name;
  }
  const size_t l2 = indexOf(model, "L2");
  EXPECT_GT(std::fabs(mid.f[l2] - year.rows[l2].constituent.f), 0.05);
}

TEST(ArgumentsAt, V0MovesAtTheConstituentsSpeedThroughTheDay) {
  const ConstituentModel model = shippedModel();
  const size_t n = model.size();
  const double start = 2460310.5;  // 2024/01/01 0 h
  const double hours[] = {0, 6.25, 13.5, 23.75, 24 * 40 + 7};
  std::vector<double> jds;
  for (double h : hours) jds.push_back(start + h / 24);
  Arrays at(jds.size() * n);
  argumentsAt(model, jds, Nodal::satellites, latitudeFactors(-33), at.spans());
  for (size_t t = 1; t < jds.size(); ++t) {
    for (size_t i = 0; i < n; ++i) {
      const ConstituentIdentity id = model.identity(i);
      // A compound's V0 is its components' combination, so the same holds for it.
      const double moved = turnDifference(at.V0[t * n + i], at.V0[i]);
      EXPECT_NEAR(turnDifference(moved, id.speed * hours[t]), 0, 2e-6 + 1.5e-7 * hours[t])
          << id.name << " after " << hours[t] << " h";
    }
  }
  // S2 is twice the mean Sun's hour angle from noon: 0 at 0 h and 12 h less the half turn.
  const size_t s2 = indexOf(model, "S2");
  EXPECT_NEAR(turnDifference(at.V0[1 * n + s2], 2 * 15 * 6.25), 0, 1e-6);  // jd's last bit
}

TEST(ArgumentsAt, SaIsTheSunsMeanLongitudeAtTheInstant) {
  const ConstituentModel model = shippedModel();
  const size_t n = model.size(), sa = indexOf(model, "SA");
  const std::vector<double> jds = {2451545.0, 2415020.25, 2488069.5 + 0.7, 2378496.5};
  for (const Nodal t : kTreatments) {
    Arrays at(jds.size() * n);
    argumentsAt(model, jds, t, latitudeFactors(10), at.spans());
    for (size_t k = 0; k < jds.size(); ++k) {
      const double T = timeArgument(jds[k]);
      const double h = std::fmod(279.696678 + 0.9856473354 * T + 2.267e-13 * T * T, 360.0);
      EXPECT_NEAR(turnDifference(at.V0[k * n + sa] + at.u[k * n + sa], h), 0, 1e-9);
      EXPECT_EQ(at.u[k * n + sa], 0);
      EXPECT_EQ(at.f[k * n + sa], 1);
    }
  }
  // At J2000.0 the Sun's mean longitude is 280.4665 degrees (Meeus, Astronomical Algorithms).
  Arrays j2000(n);
  argumentsAt(model, std::vector<double>{2451545.0}, Nodal::omit, {}, j2000.spans());
  EXPECT_NEAR(j2000.V0[sa], 280.4665, 0.002);
}

TEST(ArgumentsAt, OutputArraysMustFitTheTimesAndTheConstituents) {
  const ConstituentModel model = shippedModel();
  Arrays small(model.size());
  const std::vector<double> two = {2451545.0, 2451546.0};
  EXPECT_THROW(argumentsAt(model, two, Nodal::omit, {}, small.spans()), std::invalid_argument);
  Arrays none(0);
  EXPECT_NO_THROW(argumentsAt(model, {}, Nodal::omit, {}, none.spans()));
}

// Under the formulas a standard constituent takes the standard formulas' f and u at the
// instant, one whose rule is another's (SIG1 as O1) that one's, one without any rule f = 1
// and u = 0, and V0 is the satellites' own.
TEST(ArgumentsAt, UnderTheFormulasTheStandardConstituentsTakeTheirFormulas) {
  const ConstituentModel model = shippedModel();
  const std::vector<double> jds = {2433282.5, 2451545.0, 2460733.25};
  const size_t n = model.size();
  Arrays formulas(jds.size() * n), omit(jds.size() * n);
  argumentsAt(model, jds, Nodal::formulas, {}, formulas.spans());
  argumentsAt(model, jds, Nodal::omit, {}, omit.spans());
  size_t standard = 0, same = 0, none = 0;
  for (size_t t = 0; t < jds.size(); ++t) {
    const StandardFactors sf = standardFactorsAt(jds[t]);
    for (size_t k = 0; k < n; ++k) {
      const ConstituentIdentity id = model.identity(k);
      SCOPED_TRACE(id.name);
      EXPECT_EQ(formulas.V0[t * n + k], omit.V0[t * n + k]);
      if (const int s = standardNumberOf(id.name);
          s != 0 && formulaRule(model, k).source == FormulaSource::standard) {
        EXPECT_NEAR(formulas.f[t * n + k], sf[static_cast<size_t>(s - 1)].f, 1e-15);
        EXPECT_NEAR(formulas.u[t * n + k], sf[static_cast<size_t>(s - 1)].u, 1e-12);
        ++standard;
      } else if (const FormulaRule rule = formulaRule(model, k);
                 !id.compound && rule.terms.size() == 1 && rule.terms[0].second == 1 &&
                 rule.terms[0].first <= kStandardCount) {
        const size_t r = static_cast<size_t>(rule.terms[0].first - 1);
        EXPECT_EQ(formulas.f[t * n + k], sf[r].f);
        EXPECT_NEAR(formulas.u[t * n + k], sf[r].u, 1e-12);
        ++same;
      } else if (!id.compound && rule.terms.empty()) {
        EXPECT_EQ(formulas.f[t * n + k], 1.0);
        EXPECT_EQ(formulas.u[t * n + k], 0.0);
        ++none;
      }
    }
  }
  EXPECT_GE(standard, 3 * 30u);  // M1 of the library path takes the published tables' series
  EXPECT_GE(same, 3 * 7u);       // SIG1, CHI1, THE1, EPS2, SO1 and others
  EXPECT_GT(none, 0u);
  // An instant that is no number gives no number.
  Arrays nan(n);
  const double at[1] = {std::nan("")};
  argumentsAt(model, at, Nodal::formulas, {}, nan.spans());
  EXPECT_TRUE(std::isnan(nan.f[0]) && std::isnan(nan.u[0]));
}
