// The generator's rules on small catalogues and lists of its own: number formats that the
// program reads back exactly, the scale of latitude-marked ratios, the grouping decisions
// and the failures of malformed input.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "helixor/core/constituents/field_number.h"
#include "helixor/core/constituents/main_constituents.h"
#include "tools/tide_data/catalogue.h"
#include "tools/tide_data/constituent_groups.h"
#include "tools/tide_data/latitude_functions.h"
#include "tools/tide_data/tide_file_writer.h"
#include "tools/tide_data/tide_files.h"

using namespace tide;

namespace {

// Runs the generator's functions on short texts held in memory and compares the results with
// values worked out by hand or from closed formulas. Single constituents go through derived(),
// which parses the nine-term catalogue afresh and derives one wanted entry from it; whole lists go
// to makeTideFiles with the same catalogue text. Satellites and left-out terms are checked by
// index, in an order that matches the catalogue's lines, so moving or adding lines there can upset
// several tests.
constexpr double kPi = 3.141592653589793;

const char* const kHeader = "l tau s  h  p  n  pp     Hs1        DO\n";

// A small catalogue: a diurnal group with a degree-3 term, a semidiurnal one, and a
// long-period one with a degree-3 term and a term below the cut-off.
const std::string kCatalogue = std::string(kHeader) +
                               "2  1  0  0  1  0  0  +2.0000e-02  155.655\n"
                               "2  1  0  0 -1  0  0  +8.0000e-03  155.455\n"
                               "3  1  0  0  0  0  0  -4.0000e-03  155.555\n"
                               "2  2  0  0  0  0  0  +6.0000e-01  255.555\n"
                               "2  2  0  0  0 -1  0  -2.4000e-02  255.545\n"
                               "3  2  0  0  1  0  0  +6.0000e-04  255.655\n"
                               "2  0  1  0 -1  0  0  -3.5000e-02  065.455\n"
                               "2  0  1  0 -1  1  0  +4.0000e-05  065.465\n"
                               "3  0  1  0  0  0  0  -3.7000e-03  065.555\n";

MainConstituent derived(const std::string& name, const std::string& doodson,
                        bool radiational = false) {
  WantedMain w;
  w.name = name;
  w.doodson = doodson;
  w.radiational = radiational;
  return deriveMainConstituent(w, parseCatalogue(kCatalogue));
}

}  // namespace

TEST(DerivationRules, RatiosUseSixColumnsAndReadBackAsWritten) {
  // Six characters hold the point and five digits, and the zero before the point is dropped. The
  // choice of format has to follow rounding: 0.999996 is below 1 but rounds to 1.00000 at five
  // decimals, so it needs the form with a digit before the point, while 0.999994 still fits as
  // .99999.
  struct Case {
    double ratio;
    const char* text;
  } cases[] = {{0.0373145, ".03731"}, {0.999994, ".99999"}, {0.999996, "1.0000"},
               {1.234567, "1.2346"},  {12.34567, "12.346"}, {0.000079, ".00008"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ratioText(c.ratio), c.text) << c.ratio;
    // The zero put in front changes no value: ".03731" is read as 0.03731 and "1.2346" as 01.2346.
    EXPECT_EQ(tide::tidefile::fieldNumber(ratioText(c.ratio)),
              std::stod(std::string("0") + c.text));
  }
  EXPECT_THROW(ratioText(0.000004), std::logic_error) << "would read back as 0";
  EXPECT_THROW(ratioText(1234567.0), std::invalid_argument);
}

TEST(DerivationRules, MarkedRatiosCarryTheRatioOfTheMaximaOfTheLatitudeFunctions) {
  // max |W31| at sin^2 = 11/15, max |W21| at 45 degrees; max |W32| at sin^2 = 1/3, |W22| at 0.
  const double w31 = std::sqrt(7 / (48 * kPi)) * 1.5 * (8.0 / 3) * std::sqrt(4.0 / 15);
  const double w21 = std::sqrt(5 / (24 * kPi)) * 1.5;
  // At sin^2 = 1/3 the product sin cos^2 is (1 / sqrt 3)(2 / 3), which is the 2 / (3 sqrt 3) here.
  const double w32 = std::sqrt(7 / (480 * kPi)) * 15 * 2 / (3 * std::sqrt(3.0));
  const double w22 = std::sqrt(5 / (96 * kPi)) * 3;
  EXPECT_NEAR(latitudeFunctionMaximum(3, 1), w31, 1e-12);
  EXPECT_NEAR(latitudeFunctionMaximum(2, 1), w21, 1e-12);
  EXPECT_NEAR(latitudeFunctionMaximum(3, 2), w32, 1e-12);
  EXPECT_NEAR(latitudeFunctionMaximum(2, 2), w22, 1e-12);
  // R1 and R2 are these ratios with the constants 3 sqrt(15)/32 and 3 sqrt(3)/2 rounded to
  // 0.36309 and 2.59808; the scale makes up for the rounding.
  EXPECT_NEAR(markedRatioScale(1), w31 / w21 * (3 * std::sqrt(15.0) / 32) / kR1Coefficient, 1e-12);
  EXPECT_NEAR(markedRatioScale(2), w32 / w22 * (3 * std::sqrt(3.0) / 2) / kR2Coefficient, 1e-12);
  EXPECT_NEAR(markedRatioScale(1), 1.15214, 5e-6);
  EXPECT_NEAR(markedRatioScale(2), 1.01835, 5e-6);
}

TEST(DerivationRules, PhasesFollowTheSignsTheDegreesAndTheOrientation) {
  const MainConstituent m1 = derived("M1", "155.655");
  EXPECT_EQ(m1.quarterTurns, 1) << "sin of the argument, positive amplitude, W21 < 0 in the north";
  // The terms share the first three digits, 155. M1 itself has p = 1, so the term with p = -1
  // gives dp = -2 and ratio 0.008 / 0.02 = 0.4, and the one with p = 0 gives dp = -1.
  ASSERT_EQ(m1.satellites.size(), 2u);
  EXPECT_EQ(m1.satellites[0].mark, LatitudeMark::none);
  EXPECT_EQ(m1.satellites[0].dp, -2);
  EXPECT_EQ(m1.satellites[0].quarterTurns, 0);
  EXPECT_DOUBLE_EQ(m1.satellites[0].ratio, 0.4);
  EXPECT_EQ(m1.satellites[1].mark, LatitudeMark::r1);
  EXPECT_EQ(m1.satellites[1].dp, -1);
  EXPECT_EQ(m1.satellites[1].quarterTurns, 1)
      << "cos against sin: a quarter turn less; opposite signs: a half turn more";
  // The ratio is a magnitude, 0.004 / 0.02; the term's minus sign has gone into the quarter turns.
  // The scale brings it to about 0.2304.
  EXPECT_NEAR(m1.satellites[1].ratio, 0.2 * markedRatioScale(1), 1e-15);

  // M2 has an even degree plus order, a positive amplitude and a positive W22, hence a plain
  // cosine. A negative satellite is half a turn away, 2 quarters; a sine is a cosine one quarter
  // back, and -1 is kept as 3, within 0 to 3.
  const MainConstituent m2 = derived("M2", "255.555");
  EXPECT_EQ(m2.quarterTurns, 0);
  ASSERT_EQ(m2.satellites.size(), 2u);
  EXPECT_EQ(m2.satellites[0].dN, -1);
  EXPECT_EQ(m2.satellites[0].quarterTurns, 2);
  EXPECT_EQ(m2.satellites[1].mark, LatitudeMark::r2);
  EXPECT_EQ(m2.satellites[1].quarterTurns, 3) << "sin against cos: a quarter turn back";
}

TEST(DerivationRules, LongPeriodDegree3AndSmallTermsAreLeftOut) {
  // At the equator 3 sin^2 - 1 is negative, and so is MM's amplitude, so their product is a
  // positive cosine. Neither companion becomes a satellite: 0.00004 is too small, and the other is
  // of degree 3.
  const MainConstituent mm = derived("MM", "065.455");
  EXPECT_EQ(mm.quarterTurns, 0) << "negative amplitude against 3 sin^2 - 1: no offset";
  EXPECT_TRUE(mm.satellites.empty());
  ASSERT_EQ(mm.leftOut.size(), 2u);
  EXPECT_EQ(mm.leftOut[0].reason, LeftOutReason::belowCutOff);
  EXPECT_EQ(mm.leftOut[1].reason, LeftOutReason::longPeriodDegree3);
}

TEST(DerivationRules, DoodsonNumbersMustMatchTheCatalogue) {
  EXPECT_THROW(derived("X1", "165.555"), std::runtime_error) << "no such term";
  EXPECT_THROW(derived("M2", "255.555", true), std::runtime_error) << "radiational with a term";
  const MainConstituent s = derived("S1", "164.555", true);
  EXPECT_EQ(s.quarterTurns, 2);
  EXPECT_TRUE(s.satellites.empty());
  // The first digit stands as it is, the others are raised by 5, and X is ten: 1, 1 - 5 = -4, 10 -
  // 5 = 5, 4 - 5 = -1, 5 - 5 = 0, 4 - 5 = -1.
  EXPECT_EQ(doodsonMultipliers("11X.454"), (Multipliers{1, -4, 5, -1, 0, -1}));
  EXPECT_EQ(doodsonNumber({2, -3, 5, -1, 0, -1}), "22X.454");
  EXPECT_THROW(parseCatalogue(std::string(kHeader) + "2  2  0  0  0  0  0  +6.3e-01  255.565\n"),
               std::runtime_error)
      << "Doodson number and multipliers disagree";
}

TEST(DerivationRules, WantedListsAndTheirFailures) {
  WantedList l = parseWantedList(
      "# comment\nM2 255.555\nS1 164.555 radiational  # no term\n"
      "2SM2 = 2 S2 - M2\nX4 = 2N2 + 0.5 M2\n");
  ASSERT_EQ(l.mains.size(), 2u);
  EXPECT_TRUE(l.mains[1].radiational);
  ASSERT_EQ(l.shallow.size(), 2u);
  ASSERT_EQ(l.shallow[0].components.size(), 2u);
  EXPECT_EQ(l.shallow[0].components[0].coefficient, 2);
  // A component without a number counts once, and the sign before it becomes part of its
  // coefficient.
  EXPECT_EQ(l.shallow[0].components[1].coefficientText, "-1");
  EXPECT_EQ(l.shallow[1].components[0].name, "2N2") << "a name may start with a digit";
  EXPECT_EQ(l.shallow[1].components[1].coefficient, 0.5);
  for (const char* bad :
       {"A = M2 +\n", "A = M2 N2\n", "A = - - M2\n", "TOOLONG 255.555\n", "M2 255.555 extra\n"})
    EXPECT_THROW(parseWantedList(bad), std::runtime_error) << bad;

  const std::string cat = kCatalogue;
  EXPECT_THROW(makeTideFiles(cat, "M2 255.555\nMS4 = M2 + S2\n"), std::runtime_error)
      << "component not among the main constituents";
  // 255.555 and 255.545 share the digits 255, so the second is already a satellite of the first
  // and would be counted twice.
  EXPECT_THROW(makeTideFiles(cat, "M2 255.555\nM2X 255.545\n"), std::runtime_error)
      << "two main constituents in one group";
  TideFiles files = makeTideFiles(cat, "M2 255.555\nM4 = 2 M2\n");
  // The whole text is compared, so the column spacing and the CR LF ending are part of the format.
  EXPECT_EQ(files.shallowFile, "      M4   1     2 M2\r\n");
}
