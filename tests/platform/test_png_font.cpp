// The PC font for screen pictures: console fonts read from PSF files, each PC code found
// through the font's Unicode table, and the default fonts of the system.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "../support/session.h"
#include "platform/pc_font.h"

using pc::PcFont;
using testing_support::TempDir;

namespace {

// A PSF 1 font of 256 glyphs: glyph g has every row equal to g, so a glyph read back
// tells which index it came from. units[g] lists the characters of glyph g.
std::string psf1(const std::vector<std::vector<uint16_t>>& units, uint8_t height = 16) {
  std::string b = {0x36, 0x04, static_cast<char>(units.empty() ? 0x00 : 0x02),
                   static_cast<char>(height)};
  for (int g = 0; g < 256; ++g) b += std::string(height, static_cast<char>(g));
  if (units.empty()) return b;
  for (int g = 0; g < 256; ++g) {
    std::vector<uint16_t> list =
        g < static_cast<int>(units.size()) ? units[g] : std::vector<uint16_t>{};
    list.push_back(0xFFFF);
    for (uint16_t u : list) b += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  }
  return b;
}

void writeGzip(const std::string& path, const std::string& bytes) {
  gzFile f = gzopen(path.c_str(), "wb");
  gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(f);
}

int indexOfGlyph(const PcFont::Glyph& glyph) {
  return glyph[0];
}

}  // namespace

TEST(PcFont, PcCodesAreFoundThroughTheUnicodeTable) {
  TempDir dir;
  // Glyph 3 shows the full block, glyph 7 the letter A and the Greek capital alpha, glyph 9
  // U+FFFD; a sequence after 0xFFFE in glyph 8 does not count as a character of glyph 8.
  std::vector<std::vector<uint16_t>> units(256);
  units[3] = {0x2588};
  units[7] = {'A', 0x0391};
  units[8] = {0xFFFE, 'B', 0x0301};
  units[9] = {0xFFFD};
  writeGzip(dir.file("t.psf.gz"), psf1(units));
  std::string error;
  auto font = pc::loadPcFont(dir.file("t.psf.gz"), error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(indexOfGlyph(font->glyph(0xDB)), 3) << "PC code 0xDB is the full block";
  EXPECT_EQ(indexOfGlyph(font->glyph('A')), 7);
  EXPECT_TRUE(font->hasGlyph('A'));
  EXPECT_FALSE(font->hasGlyph('B')) << "B only begins a sequence";
  EXPECT_EQ(indexOfGlyph(font->glyph('B')), 9) << "missing codes show the replacement glyph";
  EXPECT_EQ(font->missingCodes(), 254);
  EXPECT_EQ(font->source(), dir.file("t.psf.gz"));
}

TEST(PcFont, FontWithoutUnicodeTableIsInPcOrderAndMayBeUncompressed) {
  TempDir dir;
  dir.write("plain.psf", psf1({}));
  std::string error;
  auto font = pc::loadPcFont(dir.file("plain.psf"), error);
  ASSERT_TRUE(font) << error;
  for (int code : {0, int{'A'}, 0xB3, 0xDB, 0xFF})
    EXPECT_EQ(indexOfGlyph(font->glyph(static_cast<uint8_t>(code))), code);
  EXPECT_EQ(font->missingCodes(), 0);
}

TEST(PcFont, Psf2FontWithUtf8Table) {
  TempDir dir;
  std::string b(32, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  put32(0, 0x864AB572);
  put32(8, 32);   // header size
  put32(12, 1);   // has a Unicode table
  put32(16, 4);   // glyphs
  put32(20, 16);  // bytes per glyph
  put32(24, 16);
  put32(28, 8);
  for (int g = 0; g < 4; ++g) b += std::string(16, static_cast<char>(0x10 + g));
  b += std::string("x\xFF") + "\xE2\x94\x80\xFF" +
       "\xE2\x96\x88"
       "A\xFF" +
       "\xFE"
       "C\xFF";
  dir.write("f.psf", b);
  std::string error;
  auto font = pc::loadPcFont(dir.file("f.psf"), error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(indexOfGlyph(font->glyph('x')), 0x10);
  EXPECT_EQ(indexOfGlyph(font->glyph(0xC4)), 0x11) << "U+2500, three bytes of UTF-8";
  EXPECT_EQ(indexOfGlyph(font->glyph(0xDB)), 0x12);
  EXPECT_EQ(indexOfGlyph(font->glyph('A')), 0x12);
  EXPECT_FALSE(font->hasGlyph('C'));
}

TEST(PcFont, FilesThatAreNoUsableFontAreRefusedWithTheReason) {
  TempDir dir;
  dir.write("text.psf", "hello, world");
  writeGzip(dir.file("short.psf.gz"), psf1({}).substr(0, 1000));
  writeGzip(dir.file("tall.psf.gz"), psf1({}, 14));
  struct Case {
    std::string file, reason;
  } cases[] = {
      {"missing.psf.gz", "No such file"},
      {"text.psf", "not a PSF console font"},
      {"short.psf.gz", "cut short"},
      {"tall.psf.gz", "8 x 14, not 8 x 16"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(pc::loadPcFont(dir.file(c.file), error)) << c.file;
    EXPECT_NE(error.find(dir.file(c.file)), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(PcFont, FillFromTakesOnlyTheMissingGlyphs) {
  TempDir dir;
  std::vector<std::vector<uint16_t>> few(256), other(256);
  few[1] = {'A'};
  other[2] = {'A'};
  other[3] = {'B'};
  writeGzip(dir.file("few.psf.gz"), psf1(few));
  writeGzip(dir.file("other.psf.gz"), psf1(other));
  std::string error;
  auto font = pc::loadPcFont(dir.file("few.psf.gz"), error);
  auto more = pc::loadPcFont(dir.file("other.psf.gz"), error);
  ASSERT_TRUE(font && more) << error;
  font->fillFrom(*more);
  EXPECT_EQ(indexOfGlyph(font->glyph('A')), 1) << "a glyph of its own is kept";
  EXPECT_EQ(indexOfGlyph(font->glyph('B')), 3);
  EXPECT_TRUE(font->hasGlyph('B'));
  EXPECT_EQ(font->missingCodes(), 254);
}

// The installed console fonts give every PC code a glyph of its own, with the shapes the
// PC showed for them.
TEST(PcFont, DefaultFontShowsThePcCharacterSet) {
  std::string error;
  auto font = pc::loadDefaultPcFont(error);
  if (!font) GTEST_SKIP() << error;
  EXPECT_EQ(font->missingCodes(), 0);
  auto rowsLit = [](const PcFont::Glyph& g) {
    return std::count_if(g.begin(), g.end(), [](uint8_t r) { return r != 0; });
  };
  const auto blank = PcFont::Glyph{};
  EXPECT_EQ(font->glyph(' '), blank);
  EXPECT_EQ(font->glyph(0), blank) << "code 0 shows as a blank";
  PcFont::Glyph full;
  full.fill(0xFF);
  EXPECT_EQ(font->glyph(0xDB), full) << "full block";
  const PcFont::Glyph& dash = font->glyph(0xC4);  // box drawing, light horizontal
  EXPECT_EQ(std::count(dash.begin(), dash.end(), 0xFF), 1);
  EXPECT_EQ(rowsLit(dash), 1);
  const PcFont::Glyph& bar = font->glyph(0xB3);  // box drawing, light vertical
  EXPECT_EQ(rowsLit(bar), 16);
  EXPECT_TRUE(std::all_of(bar.begin(), bar.end(), [&](uint8_t r) { return r == bar[0]; }));
  const PcFont::Glyph& lower = font->glyph(0xDC);  // lower half block
  EXPECT_EQ(lower[0], 0);
  EXPECT_EQ(lower[15], 0xFF);
  for (auto [a, b] : {std::pair{'A', 'B'}, {'1', 'l'}, {'O', '0'}, {'M', 'N'}})
    EXPECT_NE(font->glyph(a), font->glyph(b)) << a << " and " << b;
  for (int code = 'A'; code <= 'Z'; ++code)
    EXPECT_GE(rowsLit(font->glyph(static_cast<uint8_t>(code))), 7) << char(code);
}
