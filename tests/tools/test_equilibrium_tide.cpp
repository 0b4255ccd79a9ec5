// The shipped main constituents against the catalogue they come from: for every group, the
// catalogue's terms summed as the tide-generating potential equal the main term times
// f cos(V0 + u) as the program computes them from TIDE3X.DAT, R1 and R2 included.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "helixor/core/constituents/field_number.h"
#include "helixor/core/constituents/main_constituents.h"
#include "helixor/core/constituents/tide_file_layout.h"
#include "shipped_data.h"
#include "tools/tide_data/constituent_groups.h"

using namespace tide;

using namespace shipped;
using testing_support::padded;
using testing_support::splitLines;
using testing_support::withoutTrailingBlanks;

namespace {

// One term of the potential at 0 h of the elements, when the program's V0 applies.
double termValue(const Term& t, const ElementsRecord& e, double latitude) {
  const double tau = e.h - e.s;  // the program's tau at 0 h
  const double angle[6] = {tau, e.s, e.h, e.p, -e.N, e.p1};
  return potentialTerm(t, angle, latitude);
}

// The main term's function in its classical orientation: 1 - 3 sin^2 (long period), sin 2phi
// (diurnal), cos^2 (semidiurnal), cos^3 (terdiurnal), each up to a positive scale.
int classicalSign(int n, int m) {
  switch (10 * n + m) {
    case 20:
      return -1;
    case 21:
      return -1;
    case 22:
      return 1;
    case 33:
      return -1;
  }
  ADD_FAILURE() << "no main term of degree " << n << " and order " << m;
  return 0;
}

// A catalogue group split by the stated rules: kept terms are at or above the cut-off and
// are not degree-3 terms of a long-period group.
struct Group {
  std::string name;
  Term main;
  std::vector<Term> kept, leftOut;
};

std::vector<Group> groups() {
  const std::vector<Term> cat = catalogue();
  std::vector<Group> out;
  for (const ListedMain& w : wantedMains()) {
    Group g;
    g.name = w.name;
    bool found = false;
    for (const Term& t : cat) {
      if (t.doodson == w.doodson) g.main = t, found = true;
    }
    if (!found) continue;  // S1: no term of its own
    for (const Term& t : cat) {
      if (t.doodson == w.doodson || t.k[0] != g.main.k[0] || t.k[1] != g.main.k[1] ||
          t.k[2] != g.main.k[2])
        continue;
      bool longPeriodDegree3 = g.main.k[0] == 0 && t.n == 3 && g.main.n == 2;
      if (std::fabs(t.H) >= kAmplitudeCutOff && !longPeriodDegree3)
        g.kept.push_back(t);
      else
        g.leftOut.push_back(t);
    }
    out.push_back(g);
  }
  return out;
}

struct Excess {
  double whole = -std::numeric_limits<double>::infinity();  // whole group, beyond tolerance
  double kept = -std::numeric_limits<double>::infinity();   // kept terms, beyond rounding
  std::string where;
};

const std::vector<double> kLatitudes = {50, 20, -35, 3, -70};

// How far, at worst, the program's f cos(V0 + u) from `file` misses the catalogue's sum
// beyond what the cut-off and the written decimals of the ratios allow.
Excess worstExcess(const std::string& file, int draws = 150) {
  static const std::vector<Group> kGroups = groups();
  std::mt19937 rng(19730101);
  Excess worst;
  for (int d = 0; d < draws; ++d) {
    const ElementsRecord e = randomElements(rng);
    for (double lat : kLatitudes) {
      const LatitudeFactors factors = latitudeFactors(lat);
      std::map<std::string, ConstituentEntry> byName;
      for (const ConstituentEntry& c : mainConstituentsOf(file, e, factors, Nodal::satellites))
        byName[withoutTrailingBlanks(c.name)] = c;
      for (const Group& g : kGroups) {
        const ConstituentEntry& c = byName.at(g.name);
        const double mainScale = std::fabs(g.main.H) * classicalSign(g.main.n, g.main.k[0]) *
                                 W(g.main.n, g.main.k[0], lat);
        const double program = mainScale * c.f * std::cos((c.V0 + c.u) * kRad);
        double kept = termValue(g.main, e, lat), left = 0, leftBound = 0, rounding = 0;
        for (const Term& t : g.kept) {
          kept += termValue(t, e, lat);
          const double mark =
              t.n == g.main.n ? 1 : std::fabs(t.k[0] == 1 ? factors.R1 : factors.R2);
          rounding += 0.5e-5 * mark * std::fabs(mainScale);  // ratios carry five decimals
        }
        for (const Term& t : g.leftOut) {
          left += termValue(t, e, lat);
          leftBound += std::fabs(t.H * W(t.n, t.k[0], lat));
        }
        const double tiny = 1e-12;
        const double wholeExcess = std::fabs(kept + left - program) - (rounding + leftBound + tiny);
        const double keptExcess = std::fabs(kept - program) - (rounding + tiny);
        if (keptExcess > worst.kept) {
          worst.kept = keptExcess;
          worst.where = g.name + " at latitude " + std::to_string(lat);
        }
        worst.whole = std::max(worst.whole, wholeExcess);
      }
    }
  }
  return worst;
}

// The lines of a file joined again, and the record of one constituent among them.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

size_t mainLineOf(const std::vector<std::string>& lines, const std::string& name) {
  const std::string field = padded(name, 4);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].substr(6, 4) == field) return i;
  ADD_FAILURE() << name << " not in the file";
  return 0;
}

void setField(std::string& line, tide::tidefile::Columns c, std::string text) {
  text.insert(0, static_cast<size_t>(c.width()) - text.size(), ' ');
  if (line.size() < static_cast<size_t>(c.last)) line.resize(static_cast<size_t>(c.last), ' ');
  line.replace(static_cast<size_t>(c.first - 1), static_cast<size_t>(c.width()), text);
}

std::string field(const std::string& line, tide::tidefile::Columns c) {
  return line.substr(static_cast<size_t>(c.first - 1), static_cast<size_t>(c.width()));
}

// Changes satellite `j` (1-based over the record) of a constituent by `change`.
std::string withSatellite(
    const std::string& file, const std::string& name, int j,
    const std::function<void(std::string&, const tide::tidefile::SatelliteColumns&)>& change) {
  std::vector<std::string> lines = splitLines(file, "\r\n");
  size_t at = mainLineOf(lines, name) + 1 + static_cast<size_t>((j - 1) / 3);
  change(lines[at], tide::tidefile::satelliteColumns((j - 1) % 3 + 1));
  return joined(lines);
}

// Number (1-based) of the first satellite of a constituent marked R1 or R2.
int firstMarkedSatellite(const std::string& file, const std::string& name) {
  std::vector<std::string> lines = splitLines(file, "\r\n");
  size_t main = mainLineOf(lines, name);
  int count = static_cast<int>(
      tide::tidefile::fieldNumber(field(lines[main], tide::tidefile::kSatelliteCount)));
  for (int j = 1; j <= count; ++j) {
    const std::string& l = lines[main + 1 + static_cast<size_t>((j - 1) / 3)];
    if (l[static_cast<size_t>(tide::tidefile::satelliteColumns((j - 1) % 3 + 1).mark - 1)] == 'R')
      return j;
  }
  ADD_FAILURE() << name << " has no marked satellite";
  return 1;
}

std::string quarterShifted(const std::string& phase, int quarters) {
  static const char* const kText[4] = {".00", ".25", ".50", ".75"};
  int q = static_cast<int>(std::lround(tide::tidefile::fieldNumber(phase) * 4));
  return kText[(q + quarters + 4) % 4];
}

}  // namespace

TEST(EquilibriumTide, EveryGroupOfTheCatalogueIsTheProgramsMainTermTimesFCosV0PlusU) {
  const std::vector<Group> all = groups();
  EXPECT_EQ(all.size(), wantedMains().size() - 2)
      << "every main constituent but S1 (radiational) and SA (conventional) has a term";
  Excess worst = worstExcess(mainFile());
  EXPECT_LE(worst.kept, 0) << "kept terms miss by more than the written decimals: " << worst.where;
  EXPECT_LE(worst.whole, 0) << "whole groups miss by more than the terms left out";
}

TEST(EquilibriumTide, TheComparisonCatchesWrongPhasesSignsNormalisationsAndMarks) {
  const std::string file = mainFile();
  struct Mutation {
    const char* what;
    std::function<std::string()> apply;
  };
  const Mutation mutations[] = {
      {"K1 with the usual half turn in tau",
       [&] {
         std::vector<std::string> lines = splitLines(file, "\r\n");
         setField(lines[mainLineOf(lines, "K1")], tide::tidefile::kPhase, "0.75");
         return joined(lines);
       }},
      {"O1's largest satellite with the sign of its amplitude lost",
       [&] {
         return withSatellite(file, "O1", 1,
                              [](std::string& l, const tide::tidefile::SatelliteColumns& sc) {
                                setField(l, sc.phase, quarterShifted(field(l, sc.phase), 2));
                              });
       }},
      {"M1's degree-3 satellite taken as sin where the catalogue has cos",
       [&] {
         return withSatellite(file, "M1", firstMarkedSatellite(file, "M1"),
                              [](std::string& l, const tide::tidefile::SatelliteColumns& sc) {
                                setField(l, sc.phase, quarterShifted(field(l, sc.phase), 1));
                              });
       }},
      {"M1's degree-3 ratio without the scaling of the functions to a maximum of 1",
       [&] {
         return withSatellite(file, "M1", firstMarkedSatellite(file, "M1"),
                              [](std::string& l, const tide::tidefile::SatelliteColumns& sc) {
                                char buf[16];
                                std::snprintf(
                                    buf, sizeof buf, "%.5f",
                                    tide::tidefile::fieldNumber(field(l, sc.ratio)) / 1.1521);
                                setField(l, sc.ratio, buf + 1);
                              });
       }},
      {"N2's degree-3 satellite marked R1 instead of R2",
       [&] {
         return withSatellite(file, "N2", firstMarkedSatellite(file, "N2"),
                              [](std::string& l, const tide::tidefile::SatelliteColumns& sc) {
                                l[static_cast<size_t>(sc.markDigit - 1)] = '1';
                              });
       }},
      {"M2's largest satellite with the N multiplier of the wrong sign",
       [&] {
         return withSatellite(
             file, "M2", 1, [](std::string& l, const tide::tidefile::SatelliteColumns& sc) {
               setField(
                   l, sc.dN,
                   std::to_string(-static_cast<int>(tide::tidefile::fieldNumber(field(l, sc.dN)))));
             });
       }},
  };
  for (const Mutation& m : mutations) {
    const std::string changed = m.apply();
    ASSERT_NE(changed, file) << m.what;
    EXPECT_GT(worstExcess(changed, 20).kept, 0) << m.what;
  }
}

TEST(EquilibriumTide, MainLinesGiveTheClassicalEquilibriumArguments) {
  // V0 at 0 h from the classical tables, with T = 180 degrees at midnight: the orientation
  // of the main terms' latitude functions makes the file's V0 the classical one.
  struct Case {
    const char* name;
    double s, h, p, p1, constant;  // V0 = s*s + h*h + p*p + p1*p1 + constant (degrees)
  } cases[] = {
      {"M2", -2, 2, 0, 0, 0},    {"S2", 0, 0, 0, 0, 0},       {"N2", -3, 2, 1, 0, 0},
      {"2N2", -4, 2, 2, 0, 0},   {"MU2", -4, 4, 0, 0, 0},     {"NU2", -3, 4, -1, 0, 0},
      {"K2", 0, 2, 0, 0, 0},     {"L2", -1, 2, -1, 0, 180},   {"LDA2", -1, 0, 1, 0, 180},
      {"T2", 0, -1, 0, 1, 0},    {"R2", 0, 1, 0, -1, 180},    {"K1", 0, 1, 0, 0, 90},
      {"O1", -2, 1, 0, 0, -90},  {"P1", 0, -1, 0, 0, -90},    {"Q1", -3, 1, 1, 0, -90},
      {"2Q1", -4, 1, 2, 0, -90}, {"RHO1", -3, 3, -1, 0, -90}, {"J1", 1, 1, -1, 0, 90},
      {"OO1", 2, 1, 0, 0, 90},   {"S1", 0, 0, 0, 0, 180},     {"MF", 2, 0, 0, 0, 0},
      {"MM", 1, 0, -1, 0, 0},    {"MSF", 2, -2, 0, 0, 0},     {"SSA", 0, 2, 0, 0, 0},
      {"M3", -3, 3, 0, 0, 180},
  };
  std::mt19937 rng(1971);
  for (int d = 0; d < 20; ++d) {
    const ElementsRecord e = randomElements(rng);
    std::map<std::string, ConstituentEntry> byName;
    for (const ConstituentEntry& c :
         mainConstituentsOf(mainFile(), e, latitudeFactors(45), Nodal::omit))
      byName[withoutTrailingBlanks(c.name)] = c;
    for (const Case& c : cases) {
      double v = (c.s * e.s + c.h * e.h + c.p * e.p + c.p1 * e.p1) / kRad + c.constant;
      double diff = std::remainder(byName.at(c.name).V0 - v, 360.0);
      EXPECT_NEAR(diff, 0, 1e-9) << c.name;
    }
  }
}

TEST(EquilibriumTide, S1IsRadiationalWithoutSatellites) {
  for (const Term& t : catalogue()) EXPECT_NE(t.doodson, "164.555") << "no term of its own";
  std::mt19937 rng(164555);
  for (int d = 0; d < 10; ++d) {
    for (const ConstituentEntry& c : mainConstituentsOf(mainFile(), randomElements(rng),
                                                        latitudeFactors(-35), Nodal::satellites)) {
      if (c.name != "S1  ") continue;
      EXPECT_EQ(c.f, 1);
      EXPECT_EQ(c.u, 0);
    }
  }
}

TEST(EquilibriumTide, LongPeriodFactorsDoNotDependOnLatitude) {
  // Their degree-3 terms are left out, so no satellite of theirs carries a latitude mark.
  std::mt19937 rng(65455);
  const ElementsRecord e = randomElements(rng);
  const auto north = mainConstituentsOf(mainFile(), e, latitudeFactors(20), Nodal::satellites);
  const auto south = mainConstituentsOf(mainFile(), e, latitudeFactors(-61), Nodal::satellites);
  const auto omitted = mainConstituentsOf(mainFile(), e, latitudeFactors(20), Nodal::omit);
  for (const char* name : {"SA  ", "SSA ", "MSM ", "MM  ", "MSF ", "MF  ", "MTM "}) {
    bool found = false;
    for (size_t i = 0; i < north.size(); ++i) {
      if (north[i].name != name) continue;
      found = true;
      EXPECT_EQ(north[i].f, south[i].f) << name;
      EXPECT_EQ(north[i].u, south[i].u) << name;
      EXPECT_EQ(north[i].f, omitted[i].f) << name;
    }
    EXPECT_TRUE(found) << name;
  }
}

TEST(EquilibriumTide, GroupsWhoseSatellitesOutweighTheMainTermStillSumExactly) {
  // MKS2's satellites outweigh its main term everywhere, M1's degree-3 one near the equator:
  // the factors then leave the usual ranges (f from near 0 to above 2, u beyond a quarter
  // turn), and the decisive comparison above covers both, latitude 3 included.
  std::mt19937 rng(257555);
  double mks2MaxF = 0, mks2MinF = 10, m1MaxF = 0, m1MaxU = -360;
  for (int d = 0; d < 300; ++d) {
    const ElementsRecord e = randomElements(rng);
    for (const ConstituentEntry& c :
         mainConstituentsOf(mainFile(), e, latitudeFactors(3), Nodal::satellites)) {
      if (c.name == "MKS2") {
        mks2MaxF = std::max(mks2MaxF, c.f);
        mks2MinF = std::min(mks2MinF, c.f);
      }
      if (c.name == "M1  ") {
        m1MaxF = std::max(m1MaxF, c.f);
        m1MaxU = std::max(m1MaxU, c.u);
      }
    }
  }
  EXPECT_GT(mks2MaxF, 1.5);
  EXPECT_LT(mks2MinF, 0.5);
  EXPECT_GT(m1MaxF, 2);
  EXPECT_GT(m1MaxU, 90);
}
