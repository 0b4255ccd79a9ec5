// Pieces of the batch output: shortest round-trip numbers, CSV fields and JSON text that
// standard readers read back as written.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "batch/batch_output.h"

using namespace lib;

TEST(BatchNumbers, ShortestFormReadsBackToTheSameDouble) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> angle(-400, 400);
  for (int n = 0; n < 20000; ++n) {
    // Odd turns draw plain angles, even ones scale them by a power of two from -100 to 99. The
    // cast to int comes before the subtraction, which would otherwise wrap around in unsigned
    // arithmetic.
    const double v = n % 2 ? angle(rng) : std::ldexp(angle(rng), int(rng() % 200) - 100);
    const std::string text = shortestNumber(v);
    EXPECT_EQ(std::stod(text), v) << text;
  }
  EXPECT_EQ(shortestNumber(0.1), "0.1");
  EXPECT_EQ(shortestNumber(358.5), "358.5");
  // Compared as text because -0.0 == 0.0 as doubles, so a lost sign would go unseen in the loop
  // above.
  EXPECT_EQ(shortestNumber(-0.0), "-0");
  EXPECT_EQ(shortestNumber(std::numeric_limits<double>::infinity()), "inf");
}

// The shortest form is the text of std::to_chars, byte for byte (a contract of the outputs):
// on random bit patterns of every exponent, on values of the sizes heights and angles take,
// and where fixed and scientific forms meet or tie.
TEST(BatchNumbers, ShortestFormIsTheTextOfToChars) {
  auto toChars = [](double v) {
    char b[64];
    // to_chars writes no terminator, so the string ends at the pointer it returns.
    return std::string(b, std::to_chars(b, b + sizeof b, v).ptr);
  };
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> height(-12, 12);
  std::vector<double> values;
  for (int n = 0; n < 300000; ++n) {
    uint64_t bits = rng();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    // Random bits can also form infinities and NaNs, which are left out here.
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(height(rng));
    values.push_back(std::round(height(rng) * 1000) / 1000);
  }
  // The powers run past both ends of the double range, so zeros from underflow and infinities from
  // overflow are compared too.
  for (int k = -330; k <= 310; ++k)
    for (double m : {1.0, 1.5, 9.999999999999999, 123456789.0, 0.3})
      values.push_back(m * std::pow(10.0, k));
  // Among these are the smallest subnormal, the smallest normal and the largest double, and 2^53 +
  // 1, which is stored as 2^53.
  for (double v : {1e-4, 1e-5, 0.001, 12345e-9, 1e15, 1e16, 1e17, 123456789012345678.0, 1e21, 1e22,
                   1e23, 5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(),
                   9007199254740993.0, 100.0, 0.5, 1.0})
    values.push_back(v);
  size_t wrong = 0;
  for (double v : values)
    for (double w : {v, -v}) {
      const std::string expected = toChars(w), got = shortestNumber(w);
      // Each mismatch is counted but only the first ten are printed, so a broad failure stays
      // readable.
      if (got != expected && ++wrong <= 10) ADD_FAILURE() << expected << " written " << got;
    }
  EXPECT_EQ(wrong, 0u);
}

TEST(BatchNumbers, CsvFieldsAndJsonTextReadBack) {
  const std::string names[] = {"M2", "", "A,B", "Q\"1", " N2", "X\nY"};
  std::string csv;
  for (const std::string& n : names) csv += csvField(n) + "," + shortestNumber(1.5) + "\n";
  const auto rows = testing_support::readCsv(csv);
  // Six rows, although one name holds a line break: inside quotes it must not end the row.
  ASSERT_EQ(rows.size(), 6u);
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(rows[k], (std::vector<std::string>{names[k], "1.5"}));

  JsonWriter j;
  j.beginObject().key("a").value(0.1).key("b").beginArray();
  for (const std::string& n : names) j.value(n);
  // These two follow the six names, at indexes 6 and 7 of the array. The first holds control
  // characters and a backslash, which must survive escaping.
  j.value("\x01\x7f\\").value(std::string("\x9b\xe3", 2)).endArray();
  j.key("c").null().key("d").value(std::nan("")).key("e").value(-42).key("f").beginObject();
  j.endObject().endObject();
  // An independent parser reads the text, and it throws on malformed JSON, which fails the test.
  const nlohmann::json parsed = nlohmann::json::parse(j.text());
  EXPECT_EQ(j.text().back(), '\n');
  EXPECT_EQ(parsed["a"].get<double>(), 0.1);
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(parsed["b"][k], names[k]);
  EXPECT_EQ(parsed["b"][6], "\x01\x7f\\");
  EXPECT_EQ(parsed["b"][7], "\u00a2\u03c0") << "PC characters as Unicode";
  EXPECT_TRUE(parsed["c"].is_null());
  EXPECT_TRUE(parsed["d"].is_null()) << "no number: null";
  EXPECT_EQ(parsed["e"], -42);
  EXPECT_TRUE(parsed["f"].is_object());
  EXPECT_EQ(pcText(std::string("M\x9b\xe3", 3)), "M\u00a2\u03c0") << "CSV names in UTF-8";
}
