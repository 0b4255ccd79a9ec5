/*
 * Checks two readers of typed numbers against tables of text and expected value. leadingNumber
 * converts the longest numeric start of a text and gives 0 when there is none, while
 * parseWholeNumber judges the text as a whole and reports whether it was accepted. A random sweep
 * also holds leadingNumber to the bits that std::from_chars gives.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "pcbridge/basic_number.h"

using namespace lib;

namespace {

struct LeadingCase {
  std::string text;
  double value;
};

TEST(LeadingNumber, ReadsUpToTheFirstCharacterThatCannotContinueTheNumber) {
  const LeadingCase cases[] = {
      {"07x", 7},       {"abc", 0},       {" -1.5e2z", -150},
      {"1D3", 1000},    {"1d3", 1000},    {"2E-1", 0.2},
      {"3.5", 3.5},     {"7.5", 7.5},     {".", 0},
      {"12E", 12},      {"12E+", 12},     {"12Ex5", 12},
      {"1E+3x", 1000},  {".5", 0.5},      {"-.25", -0.25},
      {"5.", 5},        {"+7", 7},        {"   2024", 2024},
      {"", 0},          {"   ", 0},       {"-", 0},
      {"+-3", 0},       {"1.2.3", 1.2},   {"1 2", 1},
      {"1,5", 1},       {"/7", 0},        {"0x10", 0},  // no hexadecimal
      {"inf", 0},       {"nan", 0},       {"12abc", 12},
      {"0.1", 0.1},     {"2.675", 2.675}, {"123456789012345678", 123456789012345678.0},
      {"40000", 40000},
  };
  for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingNumber, ShortDecimalsMatchTheCorrectlyRoundedConversionBitForBit) {
  // Data-file fields are short decimals; each must be the double nearest to its value,
  // the same bits the library's conversion gives, signed zeros included.
  std::mt19937_64 random(14);
  // The generator has a fixed seed, so a failing text comes up again on the next run.
  for (int k = 0; k < 20000; ++k) {
    const int whole = static_cast<int>(random() % 8), fraction = static_cast<int>(random() % 18);
    std::string text = random() % 3 == 0 ? "-" : "";
    for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
    text += '.';
    for (int d = 0; d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
    // A text without digits, "." or "-.", is no number for std::from_chars, so there is nothing to
    // compare; the sign of "-." is checked after the loop.
    if (whole + fraction == 0) continue;
    double expected = 0;
    const char* first = text.data() + (text[0] == '-' && text.size() == 1 ? 1 : 0);
    std::from_chars(first, text.data() + text.size(), expected);
    const double got = leadingNumber("  " + text + " ");
    // The bits are compared because == takes -0.0 and 0.0 as equal and would let a lost sign pass.
    ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << text;
  }
  EXPECT_TRUE(std::signbit(leadingNumber("-0.00")));
  // With no digit after the minus there is no number to negate, so the result is the plain zero.
  EXPECT_FALSE(std::signbit(leadingNumber("-.")));
}

TEST(LeadingNumber, ConvertsDecimalTextExactly) {
  // Nearest double to the decimal value, not an accumulation of digit by digit products.
  EXPECT_EQ(leadingNumber("0.3"), 0.3);
  // The value is 2^53 + 1, midway between the neighbouring doubles 2^53 and 2^53 + 2.
  EXPECT_EQ(leadingNumber("9007199254740993"), 9007199254740992.0);  // tie, to even
  EXPECT_EQ(leadingNumber("2.2250738585072014E-308"), 2.2250738585072014e-308);
  EXPECT_EQ(leadingNumber("1.7976931348623157D308"), 1.7976931348623157e308);
}

TEST(LeadingNumber, HugeValuesAreInfiniteAndTinyOnesZero) {
  EXPECT_EQ(leadingNumber("1e999"), INFINITY);
  // The x ends the number after the exponent, so overflow is met in a text that also has a tail.
  EXPECT_EQ(leadingNumber("-1D999x"), -INFINITY);
  EXPECT_EQ(leadingNumber("0.000001e-999"), 0.0);
}

struct WholeCase {
  std::string text;
  bool accepted;
  double value;  // when accepted
};

// Blank text counts as 0, but a sign or a point without digits is refused. So is 1e999, which
// leadingNumber turns into infinity.
TEST(ParseWholeNumber, AcceptsOneNumberBetweenBlanksAndNothingElse) {
  const WholeCase cases[] = {
      {"", true, 0},
      {"    ", true, 0},
      {"42", true, 42},
      {"  -1.5e2  ", true, -150},
      {"1D3", true, 1000},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"+3", true, 3},
      {"-0.125", true, -0.125},
      {"12E", true, 12},  // the exponent letter belongs to the number
      {"abc", false, 0},
      {"12abc", false, 0},
      {"1,2", false, 0},
      {"1 2", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {".", false, 0},
      {"1.2.3", false, 0},
      {"--1", false, 0},
      {"\"5\"", false, 0},
      {"5 x", false, 0},
      {"0x10", false, 0},
      {"inf", false, 0},
      {"1e999", false, 0},
      {"-1e999", false, 0},
  };
  for (const auto& c : cases) {
    double value = -99;
    bool accepted = parseWholeNumber(c.text, value);
    EXPECT_EQ(accepted, c.accepted) << '"' << c.text << '"';
    // The value is compared just for texts that should be and were accepted; a refused text sets
    // no demand on what is left in it.
    if (c.accepted && accepted) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

}  // namespace
