/*
 * Checks the text that templates produce from numbers and strings. Most tests are tables run
 * through applyTemplate, each for one rule: rounding, signs, overflow of a number field, text
 * fields, and how the scan handles literals and too many or too few values. Others compare the
 * 16-digit conversion with the standard library's output, use a prepared template several times,
 * and expect the error for a value of the wrong kind.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lib/templates.h"
#include "platform/pc_error.h"

using namespace lib;

namespace {

struct TemplateCase {
  std::string tmpl;
  std::vector<TemplateValue> values;
  std::string expected;
};

void expectCases(const std::vector<TemplateCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(applyTemplate(c.tmpl, c.values), c.expected) << "template \"" << c.tmpl << '"';
  }
}

std::string blanks(int n) {
  return std::string(n, ' ');
}

TEST(TemplateNumbers, RoundHalfAwayFromZeroOnTheDecimalDigits) {
  // 0.125 tells the rule from rounding to even, which would give 0.12. A carry may grow into a
  // free position, as when 9.99996 becomes 10.0000.
  expectCases({
      {"#.##", {0.125}, "0.13"},
      {"##.##", {-0.125}, "-0.13"},
      {"###.###", {0.0625}, "  0.063"},
      {"##.####", {0.00005}, " 0.0001"},
      {"##.####", {0.00004}, " 0.0000"},
      // The first dropped digit decides, and for 0.000006 that is the zero in the fifth place.
      {"##.####", {0.000006}, " 0.0000"},
      {"##.####", {0.98765}, " 0.9877"},
      {"##.####", {9.99996}, "10.0000"},
      {"###.###  ", {359.9996}, "360.000  "},
      // 16 significant digits make these exactly 2.675, 1.005 and 0.285 before rounding.
      {"#.##", {2.675}, "2.68"},
      {"#.##", {1.005}, "1.01"},
      {"#.##", {0.285}, "0.29"},
      {"##.##", {-2.675}, "-2.68"},
  });
}

TEST(TemplateNumbers, TakeSixteenSignificantDigitsFirst) {
  // Positions beyond the sixteenth digit are filled with zeros, so 1/3 in 18 decimals ends in 00
  // and a 17-digit integer ends in 0.
  expectCases({
      {"#.#################", {0.1 + 0.2}, "0.30000000000000000"},
      {"#.##################", {1.0 / 3.0}, "0.333333333333333300"},
      {"#################", {12345678901234567.0}, "12345678901234570"},
  });
}

TEST(TemplateNumbers, SignIsTakenBeforeRounding) {
  // A small negative number keeps its minus even when only zeros remain after rounding, so -0.0001
  // prints as -0.000.
  expectCases({
      {"###.###", {-0.0001}, " -0.000"},
      {"##.####", {-0.00004}, "-0.0000"},
      {"###.###", {-0.0}, "  0.000"},  // negative zero is not negative
      {"+#.#####", {-0.0}, "+0.00000"},
      {"+#.#####", {-0.91674}, "-0.91674"},
      {"+#.#####", {1.5}, "+1.50000"},
      {"###.###  ", {-12.345}, "-12.345  "},
  });
}

TEST(TemplateNumbers, ZeroBeforeThePointOnlyWhenAPositionIsFree) {
  // In "#.##" the minus of -0.5 takes the single position before the point, so the zero is
  // dropped. With 0.5 that position is free and the zero is printed.
  expectCases({
      {"##.####", {0.5}, " 0.5000"},
      {"+#.#####", {0.123456}, "+0.12346"},
      {"#.##", {-0.5}, "-.50"},
      {"#.##", {0.5}, "0.50"},
      {".##", {0.5}, ".50"},
      {"###.###  ", {0.0}, "  0.000  "},
      {"##.####", {1.5}, " 1.5000"},
      {"##.####", {1.0}, " 1.0000"},
      {"###", {0.0}, "  0"},
  });
}

TEST(TemplateNumbers, WidenWithPercentWhenOneToFourPositionsShort) {
  // The sign counts as a position. -150.5 needs four before the point and "###.###" has three, so
  // the number is printed in full behind a percent sign.
  expectCases({
      {"###.###", {-150.5}, "%-150.500"},
      {"+#.#####", {12.3}, "%+12.30000"},
      {"##.####", {99.99996}, "%100.0000"},
      {"###.###", {999.9996}, "%1000.000"},
      {"+#.#####", {12345.6}, "%+12345.60000"},  // four short: still widened
      {".##", {-0.5}, "%-.50"},
      {"###.###  |", {-150.5}, "%-150.500  |"},  // the rest of the line moves right
  });
}

TEST(TemplateNumbers, ExponentialFormWhenFiveOrMorePositionsShort) {
  // 123456789 needs nine positions and has three, six short. One of the three is kept for the
  // sign, which leaves two digits before the point: 12.346D+07. The rounding carry of 999999999
  // would need a third digit, so the form becomes 10.000D+08.
  expectCases({
      {"###.###", {123456789.0}, "% 12.346D+07"},
      {"###.###", {-123456789.0}, "%-12.346D+07"},
      {"+#.#####", {123456.7}, "%+1.23457D+05"},
      {"###.###", {999999999.0}, "% 10.000D+08"},  // a carry adds a digit, the exponent grows
      {"###.###", {9999999.0}, "%9999999.000"},    // four short
      {"###.###", {99999999.0}, "% 10.000D+07"},   // five short
      {"##.####", {1234567.0}, "% 1.2346D+06"},
  });
}

TEST(TemplateNumbers, IntegersGoThroughTheSameSteps) {
  expectCases({
      {"   ### ", {int16_t{7}}, "     7 "},
      {"###", {int16_t{1234}}, "%1234"},
      {"###", {int16_t{-12}}, "-12"},
      {"###", {int16_t{-123}}, "%-123"},
      {"CONSTITUENT NO: ##", {int16_t{5}}, "CONSTITUENT NO:  5"},
      {"CONSTITUENT NO: ##", {int16_t{37}}, "CONSTITUENT NO: 37"},
  });
}

TEST(TemplateNumbers, TemplatesOfTheReports) {
  expectCases({
      {"     ##########.##", {2451544.5}, blanks(8) + "2451544.50"},
      {"     ####.######", {211.737952}, blanks(6) + "211.737952"},
      {"     ####.######", {-2.045564}, blanks(7) + "-2.045564"},
      {"  R1 = +#.#####,  ", {0.5}, "  R1 = +0.50000,  "},  // "+" field, comma literal
      {"R2 = +#.#####", {-0.25}, "R2 = -0.25000"},
  });
}

TEST(TemplateText, LeftAlignedCutOrPadded) {
  // The field is as wide as the two backslashes and the blanks between them, so a backslash pair
  // with two blanks holds four characters. Each backslash is doubled here only for the C++ string.
  expectCases({
      {"\\  \\  ", {std::string("M2")}, "M2    "},
      {"\\  \\  ", {std::string("ABCDE")}, "ABCD  "},
      {"\\    \\  ", {std::string("MSF")}, "MSF     "},
      {", \\    \\                ", {std::string("2MK3")}, ", 2MK3  " + blanks(16)},
      {"\\\\", {std::string("XYZ")}, "XY"},
      {"\\  \\", {std::string("")}, "    "},
  });
}

TEST(TemplateScan, LiteralCharactersAreWrittenUnchanged) {
  expectCases({
      {"a+b ## c", {int16_t{3}}, "a+b  3 c"},  // "+" not before a field is literal
      {"+ ##", {int16_t{3}}, "+  3"},
      {"x.y #.#", {0.25}, "x.y 0.3"},          // a point without "#" after it is literal
      {"\\x\\ ##", {int16_t{1}}, "\\x\\  1"},  // backslashes around non-blanks are literal
      {"TEXT ONLY", {}, "TEXT ONLY"},
  });
}

TEST(TemplateScan, MoreValuesThanFieldsStartTheTemplateAgain) {
  // The text after the last field is written before the template starts again, which is why each
  // round of "[##]" closes its bracket.
  expectCases({
      {"###.###  ", {1.0, 2.0, 3.0}, "  1.000    2.000    3.000  "},
      {"\\  \\  ###.###  ",
       {std::string("M2"), 1.5, std::string("S2"), -2.0},
       "M2      1.500  S2     -2.000  "},
      {"[##]", {int16_t{1}, int16_t{2}, int16_t{3}}, "[ 1][ 2][ 3]"},
  });
}

TEST(TemplateScan, StopsAtTheFirstFieldWithoutAValue) {
  // Literal text in front of a field is written before the scan finds that no value is left, so
  // "[##]" without values still gives the opening bracket.
  expectCases({
      {"A ## B ## C", {int16_t{5}}, "A  5 B "},
      {"[##]", {}, "["},
      {"\\  \\  ###.###  ", {std::string("M2"), 1.5, std::string("S2")}, "M2      1.500  S2    "},
  });
}

TEST(TemplateDigits, SixteenDigitsAreThePrintedDigitsOfTheExactValue) {
  // Random bit patterns across the magnitudes, values with exact ties at the 17th digit,
  // and values at the edges of the magnitudes.
  std::mt19937_64 random(1416);
  std::vector<double> values = {0.0,
                                1e-4,
                                0.1,
                                0.5,
                                1.0,
                                359.9999999999999,
                                1e15,
                                9.5e-5,
                                123456789012345.67,
                                999999999999999.9,
                                5e-324,
                                1.7e308};
  for (int k = 0; k < 200000; ++k) {
    const int exponent = static_cast<int>(random() % 80) - 40;
    // The shift leaves 53 random bits, which a double holds exactly. Scaling puts the value below
    // 2 to the power of the exponent, which runs from -40 to 39.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), exponent - 53));
  }
  // n + j / 2^b with 14 - b + 3 integer digits and b decimals ending in 5: exactly half
  // way between two 16-digit numbers.
  for (int b = 3; b <= 6; ++b) {
    // For b = 3 the base is 10^13 with 14 digits, and an odd number of eighths adds three decimals
    // ending in 5. 10000000000000.125 thus has 17 digits, the last one an exact tie.
    const double base = std::pow(10.0, 16 - b);
    for (int n = 0; n < 2000; ++n)
      for (int j = 1; j < 16; j += 2) values.push_back(base + n + std::ldexp(j, -b));
  }
  for (double x : values) {
    char buf[64];
    // 15 decimals after the one leading digit make 16 significant digits.
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 15);
    const std::string printed(buf, res.ptr);
    const DecimalDigits d = sixteenSignificantDigits(x);
    // The count sets the length, so a result with more or fewer than 16 digits fails the
    // comparison as well.
    std::string digits(d.digits.data(), d.count);
    digits.insert(1, ".");
    char exponentText[16];
    // pointPos is the number of digits before the decimal point, while the scientific form has one
    // there. For 359.9999999999999 it is 3, which gives e+02.
    std::snprintf(exponentText, sizeof exponentText, "e%+03d", d.pointPos - 1);
    ASSERT_EQ(digits + exponentText, printed) << std::bit_cast<uint64_t>(x);
  }
}

TEST(TemplateScan, APreparedTemplateGivesWhatTheTemplateGives) {
  const PreparedTemplate row("\\  \\  ###.###  ");
  // The same object is applied twice, which shows that each call starts at the beginning of the
  // template and keeps nothing from the call before.
  EXPECT_EQ(row.apply({std::string("M2"), 1.5, std::string("S2"), -2.0}),
            "M2      1.500  S2     -2.000  ");
  EXPECT_EQ(row.apply({std::string("K1")}), "K1    ");
  std::string out = "> ";
  const std::vector<TemplateValue> v = {359.9996};
  // appendTo adds to the string and must keep what it already holds.
  PreparedTemplate("###.###").appendTo(out, v);
  EXPECT_EQ(out, "> 360.000");
}

TEST(TemplateScan, TemplateWithoutFieldsIsWrittenOnceWhateverTheValues) {
  // Starting again uses up no values when there is no field, so repeating until the values run out
  // would not end.
  EXPECT_EQ(applyTemplate("HELLO", {1.0, 2.0}), "HELLO");
}

TEST(TemplateScan, AValueOfTheWrongKindIsATypeMismatch) {
  // Text fields refuse both kinds of number, and a number field refuses a string. No conversion is
  // attempted in either direction.
  for (const auto& c : std::vector<TemplateCase>{
           {"##", {std::string("x")}, ""}, {"\\  \\", {1.0}, ""}, {"\\  \\", {int16_t{1}}, ""}}) {
    try {
      applyTemplate(c.tmpl, c.values);
      ADD_FAILURE() << "no error for \"" << c.tmpl << '"';
    } catch (const pc::RunTimeError& e) {
      EXPECT_EQ(e.number(), 13);
    }
  }
}

}  // namespace
