// Compound constituents formed from their names, against every row of the IHO standard list
// whose u and f follow from the name (nodal code x; tests/core/fixtures/iho_constituents.txt)
// and against the shipped TIDE3Y.DAT, whose combinations were written out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/iho_list.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/compound_names.h"
#include "helixor/core/constituents/constituent_table.h"

using namespace tide;

namespace {

using testing_support::ihoList;
using testing_support::IhoRow;

const std::string kRoot = SUITE_SOURCE_DIR;

ConstituentModel shippedModel() {
  tidefile::DirectoryFiles files(kRoot + "/data");
  return readConstituentModel(files);
}

// Code-x rows that no reading of the name gives, with the words the refusal must hold.
const std::map<std::string, std::string> kRefused = {
    // Long-period names: no species number (or, Snu2, a species the letters cannot make).
    {"Sta", "no species number"},
    {"MSm", "no species number"},
    {"Mnum", "no species number"},
    {"SM", "no species number"},
    {"KOo", "no species number"},
    {"MKo", "no species number"},
    {"SN", "no species number"},
    {"MStm", "no species number"},
    {"2SMN", "no species number"},
    {"Snu2", "no signs"},
    // Shorthands of 3M2S2, 4M2S4 and 2Mnu6, 5ML12 and another: the letters cannot make
    // the species with one S, one N, one O or four M.
    {"3MS2", "no signs"},
    {"4MS4", "no signs"},
    {"2MNO6", "no signs"},
    {"4ML12", "no signs"},
    {"5MSN12", "no signs"},
    // The annual sidelines: A and B are no constituents.
    {"MA4", "A and B"},
    {"MB5", "A and B"},
    {"MA6", "A and B"},
    {"MA8", "A and B"},
    {"MA9", "A and B"},
    {"MA12", "A and B"},
    // The list's other names of alpha2 and beta2.
    {"M(SK)2", "alpha2"},
    {"M(KS)2", "beta2"},
};

// Code-x rows whose Doodson number is not the combination their name makes (the name's
// combination is another row, or the row is garbled); the name still forms a compound.
const std::set<std::string> kRowsNotTheirNames = {
    "2NKMS5 71.453648",   "NSK5 73.471515",     "4MSN8 117.578825",   "5MSN10 146.5629217",
    "4M2SN10 147.578825", "3N2MS12 173.362457", "3M2SN12 173.831772",
};

// Rows whose printed speed contradicts their own Doodson number (data/README.md).
const std::set<std::string> kContradictingSpeeds = {"M2(KS)2 29.1483780", "2MSN4 59.5284794",
                                                    "2(MN)K9 129.888738", "3MNKS12 175.4741785"};

}  // namespace

TEST(CompoundNames, EveryNamedCompoundOfTheIhoListFormsItsRow) {
  const ArgumentRates rates = argumentRatesJ2000();
  int formed = 0;
  std::set<std::string> refused;
  for (const IhoRow& r : ihoList()) {
    if (r.nodal != "x") continue;
    const CompoundFormula f = readCompoundName(r.name);
    const std::string key = r.name + " " + r.speedText;
    if (const auto it = kRefused.find(r.name); it != kRefused.end()) {
      EXPECT_FALSE(f.formed()) << r.name << " = " << f.text();
      EXPECT_NE(f.refusal.find(it->second), std::string::npos) << r.name << ": " << f.refusal;
      EXPECT_TRUE(f.terms.empty()) << r.name;
      refused.insert(r.name);
      continue;
    }
    ASSERT_TRUE(f.formed()) << r.name << ": " << f.refusal;
    if (kRowsNotTheirNames.count(key)) {
      EXPECT_NE(f.k, r.k) << key << " is listed as not its name's combination";
      continue;
    }
    ++formed;
    EXPECT_EQ(f.k, r.k) << r.name << " = " << f.text();
    int species = 0;
    for (const CompoundTerm& t : f.terms) species += t.coefficient * (t.component.back() - '0');
    EXPECT_EQ(species, f.species) << r.name;
    const double units = (constituentSpeed(f.k, rates) - r.speed) * std::pow(10.0, r.decimals);
    if (kContradictingSpeeds.count(key)) {
      EXPECT_GT(std::fabs(units), 1.5) << key;
    } else {
      EXPECT_LE(std::fabs(units), 1.5) << r.name << " = " << f.text();
    }
  }
  EXPECT_EQ(refused.size(), kRefused.size());
  EXPECT_GE(formed, 300);
}

TEST(CompoundNames, NamesReadAsTheRulesSay) {
  struct Case {
    const char* name;
    const char* formula;  // nullptr: refused
    const char* reason;   // words of the refusal
  } cases[] = {
      {"2MS6", "2 M2 + S2", ""},
      {"MSN2", "M2 + S2 - N2", ""},  // M2 + S2 + N2 is species 6: N2 changes sign
      {"2MK3", "2 M2 - K1", ""},     // K1, not K2: 2 M2 + K1 is 5, 2 M2 - K1 is 3
      {"MK3", "M2 + K1", ""},        //
      {"MK4", "M2 + K2", ""},        // the same letters, species 4: K2
      {"2SM6", "2 S2 + M2", ""},     //
      {"4MN6", "4 M2 - N2", ""},     // the rules' own example
      {"2MN6", "2 M2 + N2", ""},     //
      {"MP1", "M2 - P1", ""},        //
      {"3M2S2", "3 M2 - 2 S2", ""},  // signs change from the right
      {"MS1", "M2 - S1", ""},        // no reading with S2: S1
      {"S3", "3 S1", ""},            // an overtide of the letter's largest species
      {"N4", "2 N2", ""},            //
      {"K4", "2 K2", ""},            //
      {"2(MN)K6", "2 M2 + 2 N2 - K2", ""},
      {"M2(KS)2", "M2 + 2 K2 - 2 S2", ""},  // a bracket's members change sign inside it
      {"3(SM)N2", "3 S2 - 3 M2 + N2", ""},
      {"mnu4", "M2 + NU2", ""},            // case and Greek letters as in other names
      {"Mν4", "M2 + NU2", ""},             //
      {"λO1", "LDA2 - O1", ""},            //
      {" 2mo5 ", "2 M2 + O1", ""},         //
      {"MA2", nullptr, "A and B"},         // the annual sideline of M2
      {"3L2", nullptr, "no signs"},        // 3 L2 is species 6
      {"M3", nullptr, "does not divide"},  // an astronomical constituent, not 1.5 M2
      {"MSF", nullptr, "no species number"},
      {"M(SK)2", nullptr, "alpha2"},
      {"SSK1", nullptr, "ambiguous"},  // S1 + S2 - K2 and 2 S1 - K1
      {"MX4", nullptr, "'X' at position 2"},
      {"M(S4", nullptr, "not closed"},
      {"(M)2", nullptr, "one letter"},
      {"M0", nullptr, "species number"},
      {"2M", nullptr, "no species number"},
      {"", nullptr, "not a constituent name"},
      {"M2\xff", nullptr, "not a constituent name"},
  };
  for (const Case& c : cases) {
    const CompoundFormula f = readCompoundName(c.name);
    if (c.formula) {
      EXPECT_TRUE(f.formed()) << c.name << ": " << f.refusal;
      EXPECT_EQ(f.text(), c.formula) << c.name;
    } else {
      EXPECT_FALSE(f.formed()) << c.name << " = " << f.text();
      EXPECT_NE(f.refusal.find(c.reason), std::string::npos) << c.name << ": " << f.refusal;
    }
  }
}

TEST(CompoundNames, EveryShippedCompoundIsWhatItsNameForms) {
  // TIDE3Y.DAT's combinations come from tools/constituents.txt, written by hand.
  const ConstituentModel model = shippedModel();
  ASSERT_EQ(model.compounds.size(), 28u);
  for (const CompoundConstituentRecord& c : model.compounds) {
    const CompoundFormula f = readCompoundName(unpaddedName(c.name));
    ASSERT_TRUE(f.formed()) << c.name << ": " << f.refusal;
    const CompoundConstituentRecord formed = compoundRecord(model, f);
    ASSERT_EQ(formed.components.size(), c.components.size()) << c.name;
    for (const CompoundComponent& part : c.components) {
      bool found = false;
      for (const CompoundComponent& other : formed.components)
        found = found || (other.main == part.main && other.coefficient == part.coefficient);
      EXPECT_TRUE(found) << c.name << " lacks " << part.coefficient << " "
                         << model.mains[static_cast<size_t>(part.main)].name;
    }
  }
}

TEST(CompoundNames, AFormedCompoundTakesV0UAndFFromItsComponents) {
  ConstituentModel model = shippedModel();
  const size_t shipped = model.size();
  // By name: a copy of a shipped compound, and two the files lack.
  for (const char* name : {"2MS6", "2MS2K2", "2PO1"})
    model.compounds.push_back(compoundRecord(model, readCompoundName(name)));
  auto mainIndex = [&](const char* name) {
    for (size_t i = 0; i < model.mains.size(); ++i)
      if (unpaddedName(model.mains[i].name) == name) return i;
    ADD_FAILURE() << name;
    return size_t{0};
  };
  size_t shipped2MS6 = 0;
  for (size_t i = model.mains.size(); i < shipped; ++i)
    if (model.identity(i).name == "2MS6") shipped2MS6 = i;
  ASSERT_GT(shipped2MS6, 0u);

  const std::vector<double> days = {2451545.0, 2460000.37, 2415020.81};
  const size_t n = model.size();
  std::vector<double> V0(days.size() * n), u(V0.size()), f(V0.size());
  argumentsAt(model, days, Nodal::satellites, latitudeFactors(50), {V0, u, f});
  const size_t M2 = mainIndex("M2"), S2 = mainIndex("S2"), K2 = mainIndex("K2"),
               P1 = mainIndex("P1"), O1 = mainIndex("O1");
  auto turn = [](double a) { return a - 360 * std::round(a / 360); };
  for (size_t t = 0; t < days.size(); ++t) {
    const double* v = &V0[t * n];
    const double* uu = &u[t * n];
    const double* ff = &f[t * n];
    // The copy by name is the data file's compound to the last bit.
    EXPECT_EQ(v[shipped], v[shipped2MS6]);
    EXPECT_EQ(uu[shipped], uu[shipped2MS6]);
    EXPECT_EQ(ff[shipped], ff[shipped2MS6]);
    // 2MS2K2 = 2 M2 + S2 - 2 K2: signed sums, f the product of the f^|c|.
    EXPECT_NEAR(turn(v[shipped + 1] - (2 * v[M2] + v[S2] - 2 * v[K2])), 0, 1e-9);
    EXPECT_NEAR(turn(uu[shipped + 1] - (2 * uu[M2] + uu[S2] - 2 * uu[K2])), 0, 1e-9);
    EXPECT_NEAR(ff[shipped + 1], ff[M2] * ff[M2] * ff[S2] * ff[K2] * ff[K2], 1e-12);
    // 2PO1 = 2 P1 - O1.
    EXPECT_NEAR(turn(v[shipped + 2] - (2 * v[P1] - v[O1])), 0, 1e-9);
    EXPECT_NEAR(turn(uu[shipped + 2] - (2 * uu[P1] - uu[O1])), 0, 1e-9);
    EXPECT_NEAR(ff[shipped + 2], ff[P1] * ff[P1] * ff[O1], 1e-12);
    EXPECT_GE(v[shipped + 2], 0);
    EXPECT_LT(v[shipped + 2], 360);
  }
  EXPECT_THROW(compoundRecord(model, readCompoundName("MA2")), std::invalid_argument);
  ConstituentModel bare;
  EXPECT_THROW(compoundRecord(bare, readCompoundName("MS4")), std::invalid_argument);
}
