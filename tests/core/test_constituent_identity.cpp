// Speeds and Doodson numbers of the shipped constituents against the IHO standard list
// (tests/core/fixtures/iho_constituents.txt, written from the list by
// tools/iho_constituent_fixture.py), and the names the list and station files use.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/iho_list.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/constituent_names.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/errors.h"

using namespace tide;

namespace {

using testing_support::ihoList;
using testing_support::IhoRow;

const std::string kRoot = SUITE_SOURCE_DIR;

ConstituentModel shippedModel() {
  tidefile::DirectoryFiles files(kRoot + "/data");
  return readConstituentModel(files);
}

// The rows of the list whose printed speed is not its own Doodson number's (data/README.md).
const std::set<std::string> kContradictingRows = {
    "Mqm 2.1867829",      "NA2 28.3986629",     "M(SK)2 28.9430356",  "M(KS)2 29.0251788",
    "M2(KS)2 29.1483780", "2MSN4 59.5284794",   "M7 101.4443667",     "2(MN)K9 129.888738",
    "5MSN10 146.5629217", "3N2MS12 173.362457", "3MNKS12 175.4741785"};

// The key is the name, one blank and the speed as printed, so a set entry must repeat the list's
// digits exactly, trailing zeros included. The speed is part of it because a name alone can stand
// on several rows, as the list's M1 and S1 do.
bool contradicts(const IhoRow& r) {
  return kContradictingRows.count(r.name + " " + r.speedText) > 0;
}

}  // namespace

TEST(ConstituentIdentity, SpeedsFromTheElementRatesMatchTheWholeIhoList) {
  const std::vector<IhoRow> rows = ihoList();
  // The checks below run once per row read, so a list cut short would pass them all; the count
  // rules that out.
  ASSERT_EQ(rows.size(), 419u);
  const ArgumentRates rates = argumentRatesJ2000();
  // The classical rates (Schureman 1958: s 0.5490165, h 0.0410686, p 0.0046418, N 0.0022064
  // degrees per mean solar hour).
  EXPECT_NEAR(rates.s, 0.5490165, 1e-7);
  EXPECT_NEAR(rates.h, 0.0410686, 1e-7);
  EXPECT_NEAR(rates.p, 0.0046418, 1e-7);
  EXPECT_NEAR(rates.Nprime, 0.0022064, 1e-7);
  // The lunar hour angle gains 15 degrees per solar hour less s plus h: 15 - 0.5490165 + 0.0410686
  // = 14.4920521.
  EXPECT_NEAR(rates.tau, 14.4920521, 1e-7);
  int contradicting = 0;
  for (const IhoRow& r : rows) {
    // The difference counted in units of the row's last printed digit: with 7 decimals, 1e-7
    // degrees per hour becomes 1. Rows printed with fewer decimals can then share the one limit of
    // 1.5 units.
    const double units = (constituentSpeed(r.k, rates) - r.speed) * std::pow(10.0, r.decimals);
    if (contradicts(r)) {
      ++contradicting;
      EXPECT_GT(std::fabs(units), 1.5) << r.name << " is listed as contradicting";
    } else {
      EXPECT_LE(std::fabs(units), 1.5) << r.name << " " << r.speedText;
    }
  }
  // A listed row has to miss the limit, and each entry has to meet its row: an entry with a
  // mistyped name or speed matches nothing and leaves this count short.
  EXPECT_EQ(contradicting, static_cast<int>(kContradictingRows.size()));
}

TEST(ConstituentIdentity, EveryShippedConstituentAgreesWithItsRowsOfTheIhoList) {
  const std::vector<IhoRow> rows = ihoList();
  const ConstituentModel model = shippedModel();
  ASSERT_EQ(model.size(), 45u + 28u);
  std::set<std::string> withoutRow;
  int compared = 0;
  for (size_t i = 0; i < model.size(); ++i) {
    const ConstituentIdentity id = model.identity(i);
    bool sameNumber = false;
    for (const IhoRow& r : rows) {
      // A row whose name has no canonical form gives an empty optional, which is unequal to every
      // name, so the row is passed over.
      if (canonicalConstituentName(r.name) != id.name) continue;
      if (r.k != id.k) continue;  // another term of that name (the list's other M1, S1, ...)
      // Set before the speed is looked at: a row with a contradicting speed still proves that the
      // list has this name with this number.
      sameNumber = true;
      ++compared;
      if (contradicts(r)) continue;
      const double units = (id.speed - r.speed) * std::pow(10.0, r.decimals);
      EXPECT_LE(std::fabs(units), 1.5) << id.name << " against " << r.name;
    }
    if (!sameNumber) withoutRow.insert(id.name);
  }
  // BET1 (153.655) is not in the list; every other name maps to a row with its number.
  EXPECT_EQ(withoutRow, (std::set<std::string>{"BET1"}));
  // The 73 shipped constituents less BET1, with at least one row each; a name that the list spells
  // in several ways adds more.
  EXPECT_GE(compared, 72);
}

TEST(ConstituentIdentity, DoodsonNumbersOfMainLinesAndCompounds) {
  const ConstituentModel model = shippedModel();
  struct Case {
    const char* name;
    DoodsonMultipliers k;
    // The first multiplier stands as it is and the other five are raised by 5, with X for 10:
    // 2SK5's 5, 5, -4 become 5, X, 1. Empty where a multiplier has no digit.
    const char* text;
    double speed;  // degrees per mean solar hour, from the IHO list
  } cases[] = {
      {"SA", {0, 0, 1, 0, 0, 0}, "056.555", 0.0410686},
      {"M2", {2, 0, 0, 0, 0, 0}, "255.555", 28.9841042},
      {"O1", {1, -1, 0, 0, 0, 0}, "145.555", 13.9430356},
      {"PI1", {1, 1, -3, 0, 0, 1}, "162.556", 14.9178647},
      {"R2", {2, 2, -1, 0, 0, -1}, "274.554", 30.0410667},
      {"2MK3", {3, -1, 0, 0, 0, 0}, "345.555", 42.9271398},  // 2 M2 - K1
      {"MSN2", {2, 3, -2, -1, 0, 0}, "283.455", 30.5443747},
      {"2SK5", {5, 5, -4, 0, 0, 0}, "5X1.555", 75.0410686},
      {"S6", {6, 6, -6, 0, 0, 0}, "", 90.0},  // h's -6 has no digit
      {"M8", {8, 0, 0, 0, 0, 0}, "855.555", 115.9364170},
  };
  for (const Case& c : cases) {
    bool found = false;
    for (size_t i = 0; i < model.size(); ++i) {
      const ConstituentIdentity id = model.identity(i);
      if (id.name != c.name) continue;
      found = true;
      EXPECT_EQ(id.k, c.k) << c.name;
      EXPECT_EQ(id.doodson, c.text) << c.name;
      // The list prints these speeds to seven decimals, so this is again 1.5 units of the last
      // digit.
      EXPECT_NEAR(id.speed, c.speed, 1.5e-7) << c.name;
    }
    EXPECT_TRUE(found) << c.name;
  }
  // E stands for 11, here both as the plain first multiplier and as 6 + 5, while -5 + 5 gives the
  // lowest digit, 0. The next two have no text: 7 + 5 = 12 is past E, and the first multiplier
  // gets no 5 added, so -1 stays negative.
  EXPECT_EQ(doodsonNumberText({11, -5, 6, 0, 0, 0}), "E0E.555");
  EXPECT_EQ(doodsonNumberText({1, 0, 0, 0, 0, 7}), std::nullopt);
  EXPECT_EQ(doodsonNumberText({-1, 0, 0, 0, 0, 0}), std::nullopt);
}

TEST(ConstituentIdentity, CompoundsNeedTheirComponentsAsMainConstituents) {
  const std::string mains = "      M2      2  0  0  0  0  0 0.00   0\r\n";
  tidefile::TextLines x(mains, "TIDE3X.DAT"), y("      M4   1     2 M2\r\n", "TIDE3Y.DAT");
  const ConstituentModel m = readConstituentModel(x, y);
  ASSERT_EQ(m.size(), 2u);
  // Twice M2's multipliers 2, 0, 0, 0, 0, 0 make 4, 0, 0, 0, 0, 0. Index 1 is the compound because
  // the main constituents come first.
  EXPECT_EQ(m.identity(1).doodson, "455.555");
  tidefile::TextLines x2(mains, "TIDE3X.DAT"), y2("      MS4  1     1 S2\r\n", "TIDE3Y.DAT");
  // S2 is not among the mains, so the failure has to come while the model is read, before anyone
  // can ask for the compound's identity.
  EXPECT_THROW(readConstituentModel(x2, y2), DataFileDamaged);
}

// Letter case and blanks around a name do not matter, but a blank inside it does. Bytes that are
// no complete UTF-8 character, such as a lone \xce, the first half of a Greek letter, give no
// value and must not throw.
TEST(ConstituentNames, SpellingsMapToTheDataFilesNames) {
  struct Case {
    const char* given;
    const char* name;  // nullptr: no value
  } cases[] = {
      {"M2", "M2"},        {"m2", "M2"},     {" k1 ", "K1"},      {"LAM2", "LDA2"},
      {"lambda2", "LDA2"}, {"LDA2", "LDA2"}, {"λ2", "LDA2"},      {"RHO", "RHO1"},
      {"rho1", "RHO1"},    {"ρ1", "RHO1"},   {"SGM", "SIG1"},     {"sigma1", "SIG1"},
      {"σ1", "SIG1"},      {"Σ1", "SIG1"},   {"EP2", "EPS2"},     {"epsilon2", "EPS2"},
      {"alpha2", "H1"},    {"α2", "H1"},     {"M(KS)2", "H2"},    {"beta2", "H2"},
      {"M1", "M1"},        {"NO1", nullptr}, {"theta1", "THE1"},  {"THE1", "THE1"},
      {"ups1", "UPS1"},    {"υ1", "UPS1"},   {"gamma2", "GAM2"},  {"Mfm", "MTM"},
      {"Sa", "SA"},        {"Ssa", "SSA"},   {"MSf", "MSF"},      {"mu2", "MU2"},
      {"nu2", "NU2"},      {"eta2", "ETA2"}, {"delta2", "MKS2"},  {"beta1", "BET1"},
      {"2mk3", "2MK3"},    {"3ms8", "3MS8"}, {"MSQM", nullptr},   {"N4", nullptr},
      {"", nullptr},       {"M 2", nullptr}, {"M2\xff", nullptr}, {"\xce", nullptr},
      {"MStm", nullptr},  // 083.655, not the shipped MTM (085.455)
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = canonicalConstituentName(c.given);
    if (c.name) {
      EXPECT_EQ(got, std::optional<std::string>(c.name)) << c.given;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.given;
    }
  }
}

TEST(ConstituentNames, TheTableNamesEveryShippedConstituentAndOnlyThose) {
  const ConstituentModel model = shippedModel();
  std::set<std::string> shipped;
  for (size_t i = 0; i < model.size(); ++i) shipped.insert(model.identity(i).name);
  std::set<std::string> spellings;
  for (const ConstituentAlias& a : constituentAliases()) {
    EXPECT_TRUE(shipped.count(std::string(a.name))) << a.spelling << " -> " << a.name;
    // insert reports false for a spelling already seen, so a spelling listed twice fails even if
    // both entries lead to the same name.
    EXPECT_TRUE(spellings.insert(std::string(a.spelling)).second) << a.spelling << " twice";
  }
  // Shipped names map to themselves, so a name that is already canonical can be passed through
  // again unchanged.
  for (const std::string& name : shipped) EXPECT_EQ(canonicalConstituentName(name), name) << name;
}

// The standard table's multipliers are constant data of their own: each must be the data
// files' constituent of the same name (whose numbers the IHO list checks above).
TEST(ConstituentIdentity, EveryStandardConstituentIsTheDataFilesOfItsName) {
  const ConstituentModel model = shippedModel();
  std::set<std::string> names;
  for (int k = 1; k <= 37; ++k) {
    const StandardIdentity s = standardIdentity(k);
    // The checks in this loop print no name of their own; the trace adds the constituent to their
    // failure messages.
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.number, k);
    EXPECT_EQ(s.k, standardMultipliers(k));
    names.insert(s.name);
    bool found = false;
    for (size_t i = 0; i < model.size(); ++i) {
      const ConstituentIdentity id = model.identity(i);
      if (id.name != s.name) continue;
      found = true;
      EXPECT_EQ(s.k, id.k);
      // Compared without a tolerance: the two speeds must be the same double, so both sides have
      // to use the same rates and the same arithmetic.
      EXPECT_EQ(s.speed, id.speed);
      EXPECT_EQ(s.doodson, id.doodson);
    }
    EXPECT_TRUE(found) << "the data files lack it";
  }
  // Two numbers sharing a name would each find their data file entry above; only the size of the
  // set shows the repeat.
  EXPECT_EQ(names.size(), 37u);
  // Two by their numbers from the IHO list: M1 the term 155.655 (its u = -nu - Q), L2 265.455.
  EXPECT_EQ(standardIdentity(standardNumberOf("M1")).doodson, "155.655");
  // 155.655 is tau + p: 14.4920521 + 0.0046418 = 14.4966939. L2's 265.455 is 2 tau + s - p:
  // 28.9841042 + 0.5490165 - 0.0046418 = 29.5284789.
  EXPECT_NEAR(standardIdentity(standardNumberOf("M1")).speed, 14.4966939, 1.5e-7);
  EXPECT_NEAR(standardIdentity(standardNumberOf("L2")).speed, 29.5284789, 1.5e-7);
  EXPECT_THROW(standardIdentity(0), std::invalid_argument);
  EXPECT_THROW(standardIdentity(38), std::invalid_argument);
}
