// The one reader and printer of the nodal conventions' names: every name and the argument
// table's keys read back in any letter case, anything else refused; the rules of u and f
// under the formulas against the IHO list.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/iho_list.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/constituent_conventions.h"
#include "helixor/core/nodal/formula_factors.h"
#include "helixor/core/nodal/nodal.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/usecases/data_set.h"

using tide::Nodal;

TEST(NodalNames, EveryNameAndKeyInAnyCaseOthersRefused) {
  struct Case {
    const char* text;
    std::optional<Nodal> nodal;
  };
  const Case cases[] = {
      {"formulas", Nodal::formulas},
      {"Formulas", Nodal::formulas},
      {"SATELLITES", Nodal::satellites},
      {"latitude-factors", Nodal::satellites},
      {"Latitude-Factors", Nodal::satellites},
      {"omit", Nodal::omit},
      {"OMIT", Nodal::omit},
      {"fixed", Nodal::fixed},
      {"fixed-factors", Nodal::fixed},
      {"", std::nullopt},
      {" omit", std::nullopt},
      {"formula", std::nullopt},
      {"latitude_factors", std::nullopt},
      {"tables", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tide::nodalNamed(c.text), c.nodal);
  }
  EXPECT_EQ(tide::nodalNamed(std::string("omit\0x", 6)), std::nullopt);
}

TEST(NodalNames, ThePrintersReadBack) {
  struct Case {
    Nodal nodal;
    const char* name;
    const char* satellitesKey;
  };
  const Case cases[] = {
      {Nodal::formulas, "formulas", "formulas"},
      {Nodal::satellites, "satellites", "latitude-factors"},
      {Nodal::omit, "omit", "omit"},
      {Nodal::fixed, "fixed", "fixed-factors"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(tide::nodalName(c.nodal), c.name);
    EXPECT_STREQ(tide::satellitesKey(c.nodal), c.satellitesKey);
    EXPECT_EQ(tide::nodalNamed(c.name), c.nodal);
    EXPECT_EQ(tide::nodalNamed(c.satellitesKey), c.nodal);
    EXPECT_EQ(tide::usesSatellites(c.nodal), c.nodal != Nodal::formulas);
  }
}

// Under the formulas, every row of the IHO list whose nodal code names a rule and whose
// constituent (name and Doodson multipliers) the suite has takes that rule: f and u those
// of the constituent the code names (sigma1's those of O1), computed here from the standard
// formulas themselves at three instants; codes z and f give f = 1, u = 0. Where the
// national service's yearly tables take another rule (their node factors and V0 + u of
// 1700-2100 say so), theirs.
TEST(FormulaRules, EveryRowOfTheIhoListWithARuleTakesIt) {
  using Terms = std::vector<std::pair<std::string, double>>;
  const std::map<std::string, Terms> byCode = {{"a", {{"MM", 1}}},
                                               {"b", {{"MSF", 1}}},
                                               {"c", {{"M2", -2}}},
                                               {"d", {{"OO1", 1}}},
                                               {"e", {{"K2", 1}}},
                                               {"j", {{"J1", 1}}},
                                               {"k", {{"K1", 1}}},
                                               {"m", {{"M2", 1}}},
                                               {"o", {{"O1", 1}}},
                                               {"p", {{"M2", 2}, {"N2", -1}}},
                                               {"q", {{"N2", 1}, {"K2", 1}, {"M2", -1}}},
                                               {"z", {}},
                                               {"f", {}}};
  // Rows whose rule is the published tables' (or, code x, the name's by Annex B).
  const std::map<std::string, Terms> byRow = {
      {"phi1", {}},                      // code j; the tables' f = 1, u = 0
      {"MP1", {{"J1", 1}}},              // code m; the tables' J1
      {"SO1", {{"J1", 1}}},              // code x (S2 - O1); the tables' J1
      {"MSm", {{"MM", 1}}},              // code x (as MNum); the tables' Mm
      {"MKS2", {{"M2", 1}, {"K2", 1}}},  // code x: M2 + K2 - S2
  };
  const auto model = tide::openDataSet(std::string(SUITE_SOURCE_DIR) + "/data");
  const std::vector<double> jds = {2433282.5, 2451545.0, 2460733.25};
  const size_t n = model->size();
  std::vector<double> V0(jds.size() * n), u(V0.size()), f(V0.size());
  tide::argumentsAt(*model, jds, Nodal::formulas, {}, {V0, u, f});
  std::set<std::string> checked;
  for (const testing_support::IhoRow& row : testing_support::ihoList()) {
    const std::optional<std::string> name = tide::dataFileName(row.name);
    if (tide::standardNumberOf(*name) != 0) continue;
    const auto index = tide::findConstituent(*model, *name);
    if (!index || model->identity(*index).k != row.k) continue;
    const Terms* terms = nullptr;
    if (const auto at = byRow.find(row.name); at != byRow.end())
      terms = &at->second;
    else if (const auto code = byCode.find(row.nodal); code != byCode.end())
      terms = &code->second;
    // tau1, ups1, eta2 and the like take the published tables' series (tested against
    // those tables, tests/e2e/test_constituent_commands.cpp).
    if (terms == nullptr || tide::seriesFormulaOf(*name) != 0) continue;
    SCOPED_TRACE(row.name + " code " + row.nodal);
    for (size_t t = 0; t < jds.size(); ++t) {
      const tide::StandardFactors sf = tide::standardFactorsAt(jds[t]);
      double fe = 1, ue = 0;
      for (const auto& [standard, c] : *terms) {
        const tide::StandardFactor& s =
            sf[static_cast<size_t>(tide::standardNumberOf(standard) - 1)];
        fe *= std::pow(s.f, std::fabs(c));
        ue += c * s.u;
      }
      EXPECT_NEAR(f[t * n + *index], fe, 1e-12);
      EXPECT_NEAR(std::remainder(u[t * n + *index] - ue, 360.0), 0, 1e-9);
    }
    EXPECT_NE(tide::formulaRule(*model, *index).source, tide::FormulaSource::none);
    checked.insert(*name);
  }
  // sigma1, chi1, theta1, tau1, ups1, eps2, pi1, psi1, phi1, SO1, MP1, MKS2, MSm and the
  // others the data files and the library hold.
  for (const char* name : {"SIG1", "CHI1", "THE1", "EPS2", "PI1", "PSI1", "PHI1", "SO1", "MP1",
                           "MKS2", "MSM", "MSQM", "MTM"})
    EXPECT_EQ(checked.count(name), 1u) << name;
}

// A constituent without any rule is said to be one, never silently f = 1, u = 0; one of
// rule "no correction" (pi1) is not.
TEST(FormulaRules, ThoseWithoutARuleAreNamed) {
  // The shipped model with one main constituent renamed to a name no rule knows, as a
  // user's own data file may hold.
  tide::ConstituentModel model = *tide::openDataSet(std::string(SUITE_SOURCE_DIR) + "/data");
  const auto at = [&](const char* name) { return *tide::findConstituent(model, name); };
  const size_t bet1 = at("BET1");
  ASSERT_LT(bet1, model.mains.size());
  EXPECT_EQ(tide::formulaRule(model, bet1).source, tide::FormulaSource::rule);
  model.mains[bet1].name = "ZZ1";
  EXPECT_EQ(tide::formulaRule(model, bet1).source, tide::FormulaSource::none);
  EXPECT_EQ(tide::formulaRule(model, at("PI1")).source, tide::FormulaSource::noCorrection);
  EXPECT_EQ(tide::formulaRule(model, at("M2")).source, tide::FormulaSource::standard);
  EXPECT_EQ(tide::formulaRule(model, at("SIG1")).source, tide::FormulaSource::rule);
  EXPECT_NE(tide::formulaRule(model, at("SIG1")).text.find("O1"), std::string::npos);
  EXPECT_EQ(tide::withoutFormulaRule(model, {at("M2"), bet1, at("PI1"), bet1}),
            std::vector<std::string>{"ZZ1"});
  // Under the formulas it takes f = 1, u = 0.
  const double jd[1] = {2460000.5};
  std::vector<double> V0(model.size()), u(V0.size()), f(V0.size());
  tide::argumentsAt(model, jd, Nodal::formulas, {}, {V0, u, f});
  EXPECT_EQ(f[bet1], 1.0);
  EXPECT_EQ(u[bet1], 0.0);
}
