// Standard-constituent node factors: the published node-longitude cases, the constituents
// that share a factor, the fixed solar ones, and the reduction of u to one turn.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../support/elements_fixture.h"
#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/elements_at.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/nodal/nodeprcs.h"

using namespace tide;

using testing_support::angleGap;

namespace {

// Angles in the elements and the tables are radians, while the reference values are degrees:
// multiplying by kRad goes to radians, dividing by it comes back.
constexpr double kRad = tide::trig::kRadiansPerDegree;

// The position in this list fixes the standard number: name k - 1 belongs to entry k, so M2 is 1
// and MS4 is 37. Reordering it would make every lookup by name read another constituent's entry.
const std::vector<std::string> kNames = {
    "M2",  "S2",  "N2",   "K1", "M4",   "O1", "M6", "MK3",  "S4", "MN4", "NU2", "S6",   "MU2",
    "2N2", "OO1", "LDA2", "S1", "M1",   "J1", "MM", "SSA",  "SA", "MSF", "MF",  "RHO1", "Q1",
    "T2",  "R2",  "2Q1",  "P1", "2SM2", "M3", "L2", "2MK3", "K2", "M8",  "MS4"};

// Gives the number from 1 to 37. An unknown name records a failure without stopping the test and
// returns 0, which is still a valid subscript, so the checks that follow read the blank entry
// rather than run out of bounds.
int indexOf(const std::string& name) {
  for (size_t k = 0; k < kNames.size(); ++k) {
    if (kNames[k] == name) return static_cast<int>(k) + 1;
  }
  ADD_FAILURE() << "no constituent " << name;
  return 0;
}

// Builds a new table for each call, so no value can carry over from one node to the next. The
// elements are used as given, which lets a test alter a single derived quantity beforehand.
StandardConstituentTable tableFor(const ElementsRecord& e) {
  StandardConstituentTable t;
  loadStandardNames(t);
  computeStandardFactors(t, e);
  return t;
}

TEST(LoadStandardNames, FillsEntriesOneToThirtySeven) {
  StandardConstituentTable t;
  loadStandardNames(t);
  EXPECT_EQ(t.entry[0].name, "");
  for (int k = 1; k <= 37; ++k) {
    EXPECT_EQ(t.entry[k].name, kNames[k - 1]) << k;
    EXPECT_LE(t.entry[k].name.size(), 4u) << k;
  }
}

struct FactorCase {
  double nodeDegrees;
  double inclinationDegrees;  // I
  // Only the constituents listed are checked, so a case may name as few as it has reference values
  // for.
  std::vector<std::pair<const char*, double>> f;
};

// Nodes 0 and 180 are the two extremes of I, the sum and the difference of obliquity and
// inclination: 23.452294 + 5.1453964 = 28.59769 and 23.452294 - 5.1453964 = 18.30690 degrees.
const FactorCase kFactorCases[] = {
    {0,
     28.59769,
     {{"M2", 0.96321},
      {"O1", 1.18275},
      {"K1", 1.11279},
      {"K2", 1.31706},
      {"OO1", 1.78335},
      {"J1", 1.16512},
      {"MM", 0.87138},
      {"MF", 1.45233},
      {"M3", 0.94533}}},
    {180,
     18.30690,
     {{"M2", 1.03783},
      {"O1", 0.80566},
      {"K1", 0.88165},
      {"K2", 0.74760},
      {"MF", 0.62542},
      {"MM", 1.13116}}},
    {90, 23.97893, {{"M2", 1.00017}, {"K1", 1.01472}, {"K2", 1.01622}}},
};

TEST(ComputeStandardFactors, NodeFactorsAtReferenceNodes) {
  for (const auto& c : kFactorCases) {
    const ElementsRecord e = testing_support::elementsForNode(c.nodeDegrees);
    EXPECT_NEAR(e.I / kRad, c.inclinationDegrees, 5.5e-6) << c.nodeDegrees;
    const StandardConstituentTable t = tableFor(e);
    for (const auto& [name, f] : c.f) {
      EXPECT_NEAR(t.entry[indexOf(name)].f, f, 5.5e-6) << name << " at N = " << c.nodeDegrees;
    }
  }
}

// The classical harmonic series of the node factors and corrections in the node longitude
// for the present obliquity and inclination: f = c0 + c1 cos N + c2 cos 2N + c3 cos 3N,
// u = c1 sin N + c2 sin 2N + c3 sin 3N degrees. They are truncated, hence the tolerances.
struct NodeSeries {
  const char* name;
  bool isFactor;
  // For a correction c0 is zero and is not read, as a sine series has no constant term.
  double c0, c1, c2, c3;
  // A plain number for a factor, degrees for a correction.
  double tolerance;
};

// Worked for the factor of M2 at N = 0: 1.0004 - 0.0373 + 0.0002 = 0.9633, against 0.96321 in the
// cases above, a gap of 0.00009 within the 0.0003 allowed.
const NodeSeries kNodeSeries[] = {
    {"M2", true, 1.0004, -0.0373, 0.0002, 0, 3e-4},
    {"K1", true, 1.0060, 0.1150, -0.0088, 0.0006, 3e-4},
    {"O1", true, 1.0089, 0.1871, -0.0147, 0.0014, 6e-4},
    {"K2", true, 1.0241, 0.2863, 0.0083, -0.0015, 8e-4},
    {"OO1", true, 1.1027, 0.6504, 0.0317, -0.0014, 5e-4},
    {"MM", true, 1.0000, -0.1300, 0.0013, 0, 5e-4},
    {"M2", false, 0, -2.14, 0, 0, 0.03},
    {"K1", false, 0, -8.86, 0.68, -0.07, 0.03},
    {"O1", false, 0, 10.80, -1.34, 0.19, 0.08},
    {"K2", false, 0, -17.74, 0.68, -0.04, 0.15},
    {"J1", false, 0, -12.94, 1.34, -0.19, 0.08},
    {"OO1", false, 0, -36.68, 4.02, -0.57, 0.2},
    {"MF", false, 0, -23.74, 2.68, -0.38, 0.15},
};

TEST(ComputeStandardFactors, FollowHarmonicSeriesInTheNode) {
  for (double n = 0; n < 360; n += 10) {
    const StandardConstituentTable t = tableFor(testing_support::elementsForNode(n));
    const double N = n * kRad;
    for (const auto& s : kNodeSeries) {
      const StandardConstituent& c = t.entry[indexOf(s.name)];
      if (s.isFactor) {
        const double f =
            s.c0 + s.c1 * std::cos(N) + s.c2 * std::cos(2 * N) + s.c3 * std::cos(3 * N);
        EXPECT_NEAR(c.f, f, s.tolerance) << "f of " << s.name << " at N = " << n;
      } else {
        const double u = s.c1 * std::sin(N) + s.c2 * std::sin(2 * N) + s.c3 * std::sin(3 * N);
        // The table keeps u within one turn while the series is signed, so they are compared as
        // angles. For M2 at N = 90 the table has 357.8626 and the series -2.14 degrees: a plain
        // difference would be about 360, the true gap is 0.0026.
        EXPECT_NEAR(angleGap(c.u, u * kRad) / kRad, 0, s.tolerance)
            << "u of " << s.name << " at N = " << n;
      }
    }
  }
}

// At these two nodes xi and nu vanish, and with them the corrections built from them. M1 and L2
// also carry the perigee terms QU and R, which do not depend on the node being elsewhere.
TEST(ComputeStandardFactors, OnlyM1AndL2HaveCorrectionsWhenTheNodeIsOnTheEquinoxLine) {
  for (double n : {0.0, 180.0}) {
    const ElementsRecord e = testing_support::elementsForNode(n);
    const StandardConstituentTable t = tableFor(e);
    for (int k = 1; k <= 37; ++k) {
      if (kNames[k - 1] == "M1" || kNames[k - 1] == "L2") continue;
      EXPECT_NEAR(angleGap(t.entry[k].u, 0), 0, 1e-13) << kNames[k - 1] << " at N = " << n;
    }
    EXPECT_NEAR(angleGap(t.entry[indexOf("M1")].u, -e.QU), 0, 1e-13) << n;
    EXPECT_NEAR(angleGap(t.entry[indexOf("L2")].u, -e.R), 0, 1e-13) << n;
    // Shows that QU and R are really different from zero here; otherwise the two checks above
    // would also pass for a table that left them out.
    EXPECT_GT(std::fabs(angleGap(t.entry[indexOf("M1")].u, 0)), 1e-3) << n;
    EXPECT_GT(std::fabs(angleGap(t.entry[indexOf("L2")].u, 0)), 1e-3) << n;
  }
}

TEST(ComputeStandardFactors, NodeAtNinetyDegrees) {
  const ElementsRecord e = testing_support::elementsForNode(90);
  // xi and nu come first because the correction of M2 is twice their difference: 2 * (11.680127 -
  // 12.748824) = -2.137394 degrees.
  EXPECT_NEAR(e.xi / kRad, 11.680127, 5.5e-7);
  EXPECT_NEAR(e.nu / kRad, 12.748824, 5.5e-7);
  const StandardConstituentTable t = tableFor(e);
  // 2 xi - 2 nu = -2.137394 degrees, reduced upward.
  EXPECT_NEAR(t.entry[indexOf("M2")].u / kRad, 357.862606, 5.5e-7);
  EXPECT_NEAR(t.entry[indexOf("M2")].u, 6.2458808, 5.5e-8);
}

TEST(ComputeStandardFactors, SolarConstituentsAreFixed) {
  for (double n = 0; n < 360; n += 15) {
    const StandardConstituentTable t = tableFor(testing_support::elementsForNode(n));
    for (const char* name : {"S2", "S4", "S6", "S1", "SSA", "SA", "T2", "R2", "P1"}) {
      // Exact equality holds because these values are constants that no node term enters.
      EXPECT_EQ(t.entry[indexOf(name)].f, 1.0) << name << " at N = " << n;
      EXPECT_EQ(t.entry[indexOf(name)].u, 0.0) << name << " at N = " << n;
    }
    // Only the correction of MM is fixed; its factor moves with the node, from 0.87138 at 0 to
    // 1.13116 at 180 degrees.
    EXPECT_EQ(t.entry[indexOf("MM")].u, 0.0) << n;
  }
}

TEST(ComputeStandardFactors, EqualFactorGroups) {
  // MS4 stands with M2 because its S2 part adds only f = 1 and u = 0. MSF and 2SM2 form their own
  // group because their correction has the opposite sign to that of M2.
  const std::vector<std::vector<const char*>> groups = {
      {"M4", "MN4"},
      {"M2", "N2", "NU2", "MU2", "2N2", "LDA2", "MS4"},
      {"O1", "Q1", "RHO1", "2Q1"},
      {"MSF", "2SM2"},
  };
  for (double n : {0.0, 37.0, 90.0, 200.0, 300.0}) {
    const StandardConstituentTable t = tableFor(testing_support::elementsForNode(n));
    for (const auto& g : groups) {
      const StandardConstituent& lead = t.entry[indexOf(g[0])];
      for (const char* name : g) {
        EXPECT_EQ(t.entry[indexOf(name)].f, lead.f) << name << " at N = " << n;
        EXPECT_EQ(t.entry[indexOf(name)].u, lead.u) << name << " at N = " << n;
      }
    }
  }
}

TEST(ComputeStandardFactors, CompoundConstituentsCombineTheirParts) {
  // A compound tide's factor is the product of its parts' factors and its correction the
  // sum of their corrections: MK3 = M2 + K1, 2MK3 = 2 M2 - K1, M4 = 2 M2, MSF = S2 - M2.
  for (double n : {20.0, 110.0, 250.0, 330.0}) {
    const ElementsRecord e = testing_support::elementsForNode(n);
    const StandardConstituentTable t = tableFor(e);
    auto f = [&](const char* name) { return t.entry[indexOf(name)].f; };
    auto u = [&](const char* name) { return t.entry[indexOf(name)].u; };
    EXPECT_NEAR(f("MK3"), f("M2") * f("K1"), 1e-14) << n;
    EXPECT_NEAR(angleGap(u("MK3"), u("M2") + u("K1")), 0, 1e-13) << n;
    // The factor of K1 multiplies here even though K1 is subtracted in 2MK3; only its correction
    // changes sign.
    EXPECT_NEAR(f("2MK3"), f("M2") * f("M2") * f("K1"), 1e-14) << n;
    EXPECT_NEAR(angleGap(u("2MK3"), 2 * u("M2") - u("K1")), 0, 1e-13) << n;
    EXPECT_NEAR(f("M4"), f("M2") * f("M2"), 1e-14) << n;
    EXPECT_NEAR(angleGap(u("M4"), 2 * u("M2")), 0, 1e-13) << n;
    EXPECT_NEAR(f("M6"), std::pow(f("M2"), 3), 1e-14) << n;
    EXPECT_NEAR(f("M8"), std::pow(f("M2"), 4), 1e-14) << n;
    EXPECT_NEAR(angleGap(u("M8"), 4 * u("M2")), 0, 1e-12) << n;
    EXPECT_NEAR(f("M3"), std::pow(f("M2"), 1.5), 1e-14) << n;
    // Both sides are doubled because 1.5 times a reduced angle can be half a turn off. With u of
    // M2 at 357.8626 degrees, 1.5 times it reduces to 176.7939, while the unreduced -2.1374 gives
    // -3.2061, or 356.7939. Doubled, the sides are 713.5878 and 1073.5878, exactly one turn apart.
    EXPECT_NEAR(angleGap(2 * u("M3"), 3 * u("M2")), 0, 1e-12) << n;
    EXPECT_NEAR(angleGap(u("MSF"), -u("M2")), 0, 1e-13) << n;
    // M1 and L2 are O1 and M2 modulated by the perigee terms 1/Qa and 1/Ra.
    EXPECT_NEAR(f("M1"), f("O1") * e.invQa, 1e-14) << n;
    EXPECT_NEAR(f("L2"), f("M2") * e.invRa, 1e-14) << n;
  }
}

TEST(ComputeStandardFactors, NegativeCorrectionIsReducedIntoOneTurn) {
  ElementsRecord e = testing_support::elementsForNode(0);
  // Set by hand after the elements are derived, so this record no longer matches its node; only
  // the constituents that use nuPrime alone for u are checked against it.
  e.nuPrime = 0.1;
  const StandardConstituentTable t = tableFor(e);
  EXPECT_NEAR(t.entry[indexOf("K1")].u, tide::trig::kTwoPi - 0.1, 1e-15);
  // 2MK3 carries +nuPrime, which is already within the turn.
  EXPECT_NEAR(t.entry[indexOf("2MK3")].u, 0.1, 1e-15);
}

TEST(ComputeStandardFactors, CorrectionsStayWithinOneTurn) {
  for (double n = 0; n < 360; n += 5) {
    const StandardConstituentTable t = tableFor(testing_support::elementsForNode(n));
    for (int k = 1; k <= 37; ++k) {
      EXPECT_GE(t.entry[k].u, 0) << kNames[k - 1] << " at N = " << n;
      // The upper bound is inclusive because a tiny negative angle plus a full turn can round to
      // the full turn itself.
      EXPECT_LE(t.entry[k].u, tide::trig::kTwoPi) << kNames[k - 1] << " at N = " << n;
      EXPECT_GT(t.entry[k].f, 0) << kNames[k - 1] << " at N = " << n;
    }
  }
}

TEST(ComputeStandardFactors, EntryZeroAndNamesAreNeverWritten) {
  StandardConstituentTable t;
  loadStandardNames(t);
  computeStandardFactors(t, testing_support::elementsForNode(60));
  EXPECT_EQ(t.entry[0].name, "");
  EXPECT_EQ(t.entry[0].f, 0.0);
  EXPECT_EQ(t.entry[0].u, 0.0);
  for (int k = 1; k <= 37; ++k) EXPECT_EQ(t.entry[k].name, kNames[k - 1]);
}

TEST(ComputeStandardFactors, OverwritesEveryEntryWithoutHistory) {
  const ElementsRecord e = testing_support::elementsForNode(75);
  const StandardConstituentTable fresh = tableFor(e);
  // The table starts out filled for another node, so a formula that added to or multiplied the old
  // value would differ from the fresh table.
  StandardConstituentTable t = tableFor(testing_support::elementsForNode(300));
  computeStandardFactors(t, e);
  for (int k = 1; k <= 37; ++k) {
    EXPECT_EQ(t.entry[k].f, fresh.entry[k].f) << kNames[k - 1];
    EXPECT_EQ(t.entry[k].u, fresh.entry[k].u) << kNames[k - 1];
  }
}

// The array sweep over instants gives, bit for bit, the table of each instant's own case
// (elements at the instant, then the 37 formulas): instants from 4713 BC to AD 9999, and a
// dense span of 19 years so that the node passes every longitude (the xi branch from about
// 258 degrees on included), for every column and for a selection with repeats.
TEST(StandardFactorsAtInstants, BitForBitTheTableOfEachInstantsCase) {
  std::vector<double> jd;
  // 401 instants about 13,434 days apart, from JD 0.5 to 5373484.5.
  for (int k = 0; k <= 400; ++k) jd.push_back(0.5 + k * (5373484.0 / 400));
  // The 6999 steps cover about 6980 days, more than the 360 / 0.0529539 = 6798 days of one turn of
  // the node, which moves about 0.053 degrees a step. As the step is not a whole day, the time of
  // day varies too.
  for (int k = 0; k < 7000; ++k) jd.push_back(2444239.5 + k * 0.9973);
  jd.push_back(2451545.0);
  // Comparing bit patterns also tells 0.0 from -0.0, which == would take as equal.
  auto bits = [](double x) { return std::bit_cast<uint64_t>(x); };
  const std::vector<std::vector<int>> selections = {
      {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
       20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37},
      {37, 1, 1, 35, 18, 33}};
  for (const std::vector<int>& numbers : selections) {
    const size_t width = numbers.size();
    // One row for each instant and one column for each requested number: instant k, column j is at
    // k * width + j. The caller provides the room, so both arrays are sized before the call.
    std::vector<double> f(jd.size() * width), u(jd.size() * width);
    standardFactorsAtInstants(jd, numbers, f.data(), u.data());
    int mismatches = 0;
    for (size_t k = 0; k < jd.size(); ++k) {
      const StandardConstituentTable t = tableFor(elementsAt(CaseInstants::at(jd[k])));
      for (size_t j = 0; j < width; ++j) {
        const StandardConstituent& c = t.entry[numbers[j]];
        if (bits(f[k * width + j]) != bits(c.f) ||
            bits(u[k * width + j]) != bits(standardUDegrees(c.u))) {
          // Only the first five mismatches are printed, as the full selection compares 7402 * 37 =
          // 273,874 pairs; the count itself goes on.
          if (++mismatches <= 5)
            ADD_FAILURE() << kNames[static_cast<size_t>(numbers[j] - 1)] << " at JD " << jd[k];
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
