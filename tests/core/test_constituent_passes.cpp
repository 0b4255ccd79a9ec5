// The two constituent passes on hand-written fixture files, against values worked out here
// from the elements by the rules of the file format.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/files.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/constituents/main_constituents.h"
#include "helixor/core/constituents/shallow_water.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"

using namespace tide;

using testing_support::readFile;

namespace {

const std::string kFixtures = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/";
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = 180 / kPi;

ElementsRecord sampleElements() {
  ElementsRecord e;
  e.s = 1.1;
  e.h = 2.3;
  e.p = 0.7;
  e.N = 4.0;
  e.p1 = 5.0;
  return e;
}

struct Satellite {
  double argument;  // radians
  double ratio;
};

// f and u (degrees) of a main constituent from its satellites: the phasor 1 + sum r e^{iA}.
void expectSatelliteSum(const ConstituentEntry& c, const std::vector<Satellite>& sats) {
  double re = 1, im = 0;
  for (const Satellite& s : sats) {
    re += s.ratio * std::cos(s.argument);
    im += s.ratio * std::sin(s.argument);
  }
  EXPECT_NEAR(c.f, std::hypot(re, im), 1e-12) << c.name;
  EXPECT_NEAR(c.u, std::atan2(im, re) * kDeg, 1e-9) << c.name;
}

double degrees360(double radians) {
  double d = std::fmod(radians * kDeg, 360);
  return d < 0 ? d + 360 : d;
}

std::vector<ConstituentEntry> rulesMains(Nodal treatment, double latitude = 50) {
  return mainConstituentsOf(readFile(kFixtures + "rules/TIDE3X.DAT"), sampleElements(),
                            latitudeFactors(latitude), treatment);
}

}  // namespace

TEST(LatitudeFactors, ValuesSignsAndTheZeroLatitude) {
  struct Case {
    double latitude, r1, r2;
  } cases[] = {{50, -0.91674, 1.99024}, {30, -0.18155, 1.29904}, {-30, 0.18155, -1.29904}};
  for (const Case& c : cases) {
    LatitudeFactors f = latitudeFactors(c.latitude);
    EXPECT_NEAR(f.R1, c.r1, 5e-6) << c.latitude;
    EXPECT_NEAR(f.R2, c.r2, 5e-6) << c.latitude;
  }
  // The fixed factors are R1 and R2 of latitude 50, rounded to five places.
  EXPECT_NEAR(fixedLatitudeFactors().R1, latitudeFactors(50).R1, 5e-6);
  EXPECT_NEAR(fixedLatitudeFactors().R2, latitudeFactors(50).R2, 5e-6);
  EXPECT_THROW(latitudeFactors(0), LatitudeAtEquator);
}

TEST(MainConstituents, ArgumentsAndSatelliteSums) {
  ElementsRecord e = sampleElements();
  const double tau = 1.2;  // h - s
  auto mains = rulesMains(Nodal::satellites);
  ASSERT_EQ(mains.size(), 7u);

  EXPECT_EQ(mains[0].name, "M2  ");
  EXPECT_NEAR(mains[0].V0, degrees360(2 * tau - 2 * e.s + 2 * e.h), 1e-9);
  EXPECT_EQ(mains[0].f, 1.0) << "no satellites";
  EXPECT_EQ(mains[0].u, 0.0);

  // NS = 4: the first line's three satellites and the first of the second line only.
  EXPECT_NEAR(mains[1].V0, degrees360(tau - 2 * e.s + e.h + 0.5 * kPi), 1e-9);
  expectSatelliteSum(
      mains[1],
      {{e.N + kPi, 0.1886}, {2 * e.N, 0.0147}, {2 * e.p + kPi, 0.0064}, {e.p + kPi / 2, 0.0100}});

  // Marks: R1 and R2 take the latitude factors; R3 and r1 leave the ratio as read.
  LatitudeFactors lf = latitudeFactors(50);
  EXPECT_NEAR(mains[2].V0, degrees360(tau + e.h + 1.5 * kPi), 1e-9);
  expectSatelliteSum(
      mains[2], {{-e.N, 0.1 * lf.R1}, {-2 * e.N, 0.2 * lf.R2}, {e.N + kPi, 0.03}, {e.p, 0.04}});

  // Blank multiplier fields read as 0.
  EXPECT_NEAR(mains[3].V0, degrees360(2 * tau), 1e-9);
  // An empty main line is a record of its own.
  EXPECT_EQ(mains[4].name, "");
  EXPECT_EQ(mains[4].V0, 0.0);
  EXPECT_EQ(mains[4].u, 0.0);
  EXPECT_EQ(mains[4].f, 1.0);
  // Blanks in the name count, in the main line and the satellite line alike.
  EXPECT_EQ(mains[5].name, " N2 ");
  EXPECT_NEAR(mains[5].V0, degrees360(2 * tau - 3 * e.s + 2 * e.h + e.p), 1e-9);
  expectSatelliteSum(mains[5], {{e.N + kPi, 0.0373}});
  // A satellite that cancels the main term: C = 0 exactly, u = +90.
  EXPECT_EQ(mains[6].u, 90.0);
}

TEST(MainConstituents, BuildsTreatLatitudeMarksTheirOwnWay) {
  ElementsRecord e = sampleElements();
  auto omit = rulesMains(Nodal::omit);
  expectSatelliteSum(omit[2], {{-e.N, 0}, {-2 * e.N, 0}, {e.N + kPi, 0.03}, {e.p, 0.04}});
  auto plain = rulesMains(Nodal::fixed);
  expectSatelliteSum(plain[2], {{-e.N, 0.1 * -0.9167400002479553},
                                {-2 * e.N, 0.2 * 1.9902399778366089},
                                {e.N + kPi, 0.03},
                                {e.p, 0.04}});
  // Satellites without a mark are the same in every build.
  EXPECT_EQ(omit[1].f, plain[1].f);
  EXPECT_EQ(omit[1].u, rulesMains(Nodal::satellites)[1].u);
}

TEST(MainConstituents, NameMismatchAndEndInsideAGroup) {
  ElementsRecord e = sampleElements();
  EXPECT_THROW(mainConstituentsOf(readFile(kFixtures + "mismatch/TIDE3X.DAT"), e,
                                  latitudeFactors(50), Nodal::satellites),
               DataFileDamaged);
  try {
    mainConstituentsOf(readFile(kFixtures + "truncated/TIDE3X.DAT"), e, latitudeFactors(50),
                       Nodal::satellites);
    FAIL() << "a file ending inside a group must fail";
  } catch (const DataFileError& err) {
    EXPECT_EQ(err.failure(), DataFileError::Failure::pastEnd);
  }
}

TEST(MainConstituents, TheTableHoldsAnyNumberOfEntriesUnlessItsLimitsSayOtherwise) {
  const std::string m2 = "      M2      2 -2  2  0  0  0 0.00   0\r\n";
  std::string file;
  for (int k = 0; k < 400; ++k) file += m2;
  const std::vector<ConstituentEntry> all =
      mainConstituentsOf(file, sampleElements(), {}, Nodal::omit);
  ASSERT_EQ(all.size(), 400u);
  EXPECT_EQ(all[399].V0, all[0].V0);
  // Held to 7 entries, the 8th main line (line 8 of the file) is the first that does not fit.
  ConstituentTable table;
  tidefile::TextLines records(file, "X");
  int completed = 0;
  try {
    readMainConstituentRecords(
        records, table, sampleElements(), {}, Nodal::omit, [&](int k) { completed = k; },
        TableLimits{.entries = 7, .lookupEntries = 0});
    FAIL() << "400 entries must not fit in 7";
  } catch (const TableFull& full) {
    EXPECT_EQ(full.entries(), 7);
    EXPECT_EQ(full.source(), "X");
    EXPECT_EQ(full.line(), 8);
    EXPECT_EQ(full.message(), "too many constituents: the table holds 7 entries");
    EXPECT_EQ(full.kind(), Error::Kind::data);
  }
  EXPECT_EQ(completed, 7);
}

TEST(ShallowWater, CombinationsOfMainConstituents) {
  auto mains = rulesMains(Nodal::satellites);
  const ConstituentEntry &m2 = mains[0], &o1 = mains[1], &s2 = mains[3], &n2 = mains[5];
  auto sw = shallowWaterConstituentsOf(readFile(kFixtures + "rules/TIDE3Y.DAT"), mains);
  ASSERT_EQ(sw.size(), 7u);
  auto wrap360 = [](double d) { return d - 360 * std::floor(d / 360); };
  auto wrap180 = [&](double d) { return wrap360(d + 180) - 180; };

  EXPECT_EQ(sw[0].name, "M4  ");
  EXPECT_NEAR(sw[0].V0, wrap360(2 * m2.V0), 1e-9);
  // Coefficients 2 and -1: f is multiplied by both factors.
  EXPECT_NEAR(sw[1].V0, wrap360(2 * o1.V0 - n2.V0), 1e-9);
  EXPECT_NEAR(sw[1].u, wrap180(2 * o1.u - n2.u), 1e-9);
  EXPECT_NEAR(sw[1].f, o1.f * o1.f * n2.f, 1e-12);
  // A coefficient of 0.5 takes the square root of f.
  EXPECT_NEAR(sw[2].V0, wrap360(0.5 * o1.V0), 1e-9);
  EXPECT_NEAR(sw[2].f, std::sqrt(o1.f), 1e-12);
  // No components, or a blank count: V0 = 0, u = 0, f = 1.
  for (int k : {3, 4}) {
    EXPECT_EQ(sw[k].V0, 0.0) << k;
    EXPECT_EQ(sw[k].u, 0.0) << k;
    EXPECT_EQ(sw[k].f, 1.0) << k;
  }
  // A u sum of exactly 180 becomes -180.
  EXPECT_EQ(sw[5].u, -180.0);
  // A component name with a leading blank is padded on the right and matches " N2 ".
  EXPECT_NEAR(sw[6].f, m2.f * n2.f, 1e-12);
  EXPECT_NEAR(sw[6].u, wrap180(m2.u + n2.u), 1e-9);
  (void)s2;
}

TEST(ShallowWater, LookupSeesEveryMainConstituentUnlessTheLimitsSayOtherwise) {
  std::vector<ConstituentEntry> mains(46, ConstituentEntry{"XX  ", 10, 0, 1});
  mains[44].name = "IN45";
  mains[45] = ConstituentEntry{"AT46", 30, 4, 0.5};
  auto sw = shallowWaterConstituentsOf("      A    1     1 IN45\r\n", mains);
  ASSERT_EQ(sw.size(), 1u);
  EXPECT_EQ(sw[0].name, "A   ");
  // 2 x AT46: V0 60, u 8, f 0.5^2.
  sw = shallowWaterConstituentsOf("      B    1     2 AT46\r\n", mains);
  ASSERT_EQ(sw.size(), 1u);
  EXPECT_EQ(sw[0].V0, 60);
  EXPECT_EQ(sw[0].u, 8);
  EXPECT_EQ(sw[0].f, 0.25);
  // Held to a lookup among the first 45, entry 46 is not found.
  ConstituentTable table;
  for (int k = 0; k < 46; ++k) table.at(k + 1) = mains[static_cast<size_t>(k)];
  tidefile::TextLines records("      B    1     1 AT46\r\n", "Y");
  try {
    readShallowWaterRecords(
        records, table, 46, [](int) {}, TableLimits{.entries = 0, .lookupEntries = 45});
    FAIL() << "entry 46 must not be found among the first 45";
  } catch (const DataFileDamaged& h) {
    EXPECT_EQ(h.message(), "CONSTITUENT AT46 NOT FOUND");
    EXPECT_EQ(h.line(), 1);
  }
  try {
    shallowWaterConstituentsOf("      C    1     1 xx\r\n", mains);
    FAIL() << "names are compared with their letter case";
  } catch (const DataFileDamaged& h) {
    EXPECT_EQ(h.message(), "CONSTITUENT xx   NOT FOUND");
  }
}

TEST(MainConstituents, ALineThatCannotBeAMainLineIsADamagedRecord) {
  const std::string m2 = "      M2      2 -2  2  0  0  0 0.00   0\r\n";
  const std::string sat = "      M2     0 -1  0 .50 0.0373\r\n";
  struct Case {
    const char* what;
    std::string file, message;
  } cases[] = {
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + m2, "LINE 1 IS NOT A MAIN CONSTITUENT LINE"},
      {"a negative satellite count", "      M2      2 -2  2  0  0  0 0.00  -2\r\n" + sat,
       "CONSTITUENT M2   HAS A NEGATIVE SATELLITE COUNT -2"},
      {"a satellite line beyond the count", m2 + sat, "LINE 2 IS NOT A MAIN CONSTITUENT LINE"},
      {"lines counted with the satellite lines",
       "      M2      2 -2  2  0  0  0 0.00   1\r\n" + sat + sat,
       "LINE 3 IS NOT A MAIN CONSTITUENT LINE"},
      {"a tab for the leading blanks", "\tM2      2 -2  2  0  0  0 0.00   0\r\n",
       "LINE 1 IS NOT A MAIN CONSTITUENT LINE"},
      {"a name of five characters", "      M2ABC   2 -2  2  0  0  0 0.00   0\r\n",
       "LINE 1 IS NOT A MAIN CONSTITUENT LINE"},
      {"a multiplier whose sign the reader would not see",
       "      M2      2 -2  2  0  0-10 0.00   0\r\n", "LINE 1 IS NOT A MAIN CONSTITUENT LINE"},
      {"a multiplier that is no whole number", "      M2      2 -2  2 .5  0  0 0.00   0\r\n",
       "LINE 1 IS NOT A MAIN CONSTITUENT LINE"},
      {"a satellite count of three digits", "      M2      2 -2  2  0  0  0 0.00 100\r\n",
       "LINE 1 IS NOT A MAIN CONSTITUENT LINE"},
  };
  for (const Case& c : cases) {
    try {
      mainConstituentsOf(c.file, sampleElements(), latitudeFactors(50), Nodal::satellites);
      ADD_FAILURE() << c.what << " must halt";
    } catch (const DataFileDamaged& h) {
      EXPECT_EQ(h.message(), c.message) << c.what;
    }
  }
  // What a main line may hold: a sign, a number left in its two columns, any byte in the
  // name, a line ending early.
  auto mains = mainConstituentsOf(
      "      M2     +2 -2 2   0  0  0 0.00  0 \r\n      \x8e\xff      2\r\n      K1  \r\n",
      sampleElements(), {}, Nodal::omit);
  ASSERT_EQ(mains.size(), 3u);
  EXPECT_EQ(mains[0].V0, rulesMains(Nodal::omit)[0].V0) << "as M2 of the fixture";
  EXPECT_EQ(mains[1].name, "\x8e\xff  ");
  EXPECT_EQ(mains[2].name, "K1  ");
}

TEST(ShallowWater, ALineThatCannotBeAShallowWaterLineIsADamagedRecord) {
  const std::vector<ConstituentEntry> mains = {ConstituentEntry{"M2  ", 10, 0, 1}};
  const std::string m4 = "      M4   1     2 M2\r\n";
  struct Case {
    const char* what;
    std::string file, message;
  } cases[] = {
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + m4,
       "LINE 1 IS NOT A SHALLOW-WATER CONSTITUENT LINE"},
      {"a component count that is no digit", m4 + "      M6   -     3 M2\r\n",
       "LINE 2 IS NOT A SHALLOW-WATER CONSTITUENT LINE"},
      {"a name of five characters", "      M4XYZ1     2 M2\r\n",
       "LINE 1 IS NOT A SHALLOW-WATER CONSTITUENT LINE"},
  };
  for (const Case& c : cases) {
    try {
      shallowWaterConstituentsOf(c.file, mains);
      ADD_FAILURE() << c.what << " must halt";
    } catch (const DataFileDamaged& h) {
      EXPECT_EQ(h.message(), c.message) << c.what;
    }
  }
}
