/*
 * Checks the code page 437 table in both directions, then the UTF-8 encoder with characters of
 * one, two and three bytes.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

TEST(Cp437, EveryCodeHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  for (int c = 1; c < 256; ++c) {
    char32_t u = pc::cp437ToUnicode(static_cast<uint8_t>(c));
    EXPECT_TRUE(seen.insert(u).second) << "code " << c;
    EXPECT_EQ(pc::unicodeToCp437(u), c) << "code " << c;
  }
  // Code 0 shares the space with code 32, so the loop above starts at 1.
  EXPECT_EQ(pc::cp437ToUnicode(0), U' ');
  EXPECT_EQ(pc::cp437ToUnicode(0xB3), U'\u2502');
  EXPECT_EQ(pc::cp437ToUnicode(0xE3), U'\u03C0');
  EXPECT_EQ(pc::cp437ToUnicode(0x81), U'\u00FC');
}

TEST(Cp437, Utf8Encoding) {
  std::string s;
  pc::appendUtf8(s, U'A');
  pc::appendUtf8(s, U'\u00FC');
  pc::appendUtf8(s, U'\u2502');
  EXPECT_EQ(s, "A\xC3\xBC\xE2\x94\x82");
}
