// Pictures of the screen: the rendering of pixels and text cells, and the PNG file read
// back with libpng.
#include <gtest/gtest.h>
#include <png.h>

#include "../support/png_file.h"
#include "../support/session.h"
#include "platform/png_writer.h"

using pc::PcFont;
using pc::ScreenModel;
using testing_support::DecodedPng;
using testing_support::decodePng;
using testing_support::haveFont;
using testing_support::TempDir;

namespace {

// The font is loaded on the first call and shared by the tests after that. The load error is
// dropped and the optional is dereferenced unchecked, so a test must pass its haveFont() check
// before it calls this.
const PcFont& font() {
  static const std::optional<PcFont> f = [] {
    std::string error;
    return pc::loadDefaultPcFont(error);
  }();
  return *f;
}

// Glyph pixel (dx, dy) of a PC code: lit or not.
bool glyphBit(uint8_t code, int dx, int dy) {
  // The high bit of a row is its leftmost pixel: dx 0 tests 0x80 and dx 7 tests 0x01, so dx must
  // stay within 0 to 7.
  return font().glyph(code)[dy] & (0x80 >> dx);
}

}  // namespace

TEST(ScreenPicture, GraphicsPixelsShowUnderTextOnlyWhereNoTextWasWritten) {
  if (!haveFont()) GTEST_SKIP() << "no console font installed";
  ScreenModel s;
  s.setGraphicsMode();
  s.drawLine(0, 0, 639, 479, 14);
  s.setPixel(100, 300, 9);
  s.setPixel(4, 4, 12);  // under the text written below: hidden
  s.moveCursor(1, 1);
  s.putText("A ");
  pc::ScreenImage image = pc::renderScreen(s, font());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(image.at(100, 300), 9);
  // The line falls 479 rows over 639 columns. At x = 320 that gives 239.87, drawn on row 240; at x
  // = 321 it gives 240.62, drawn on row 241, which leaves (321, 240) dark.
  EXPECT_EQ(image.at(320, 240), 14);
  EXPECT_EQ(image.at(321, 240), 0);
  // The pixel at (4, 4) lies in the first cell and the line crosses both cells, so colours 12 and
  // 14 would turn up here if the graphics showed through the text.
  for (int dy = 0; dy < 16; ++dy)
    for (int dx = 0; dx < 8; ++dx) {
      EXPECT_EQ(image.at(dx, dy), glyphBit('A', dx, dy) ? 15 : 0) << dx << "," << dy;
      EXPECT_EQ(image.at(8 + dx, dy), 0) << "a written blank covers the line";
    }
  EXPECT_EQ(image.at(16, 12), 14) << "the line shows again after the text";
}

TEST(ScreenPicture, TextModeShowsEveryCellInItsColours) {
  if (!haveFont()) GTEST_SKIP() << "no console font installed";
  ScreenModel s;
  s.setColours(14, 1);
  s.clear();
  s.moveCursor(25, 80);
  s.putChar(0xDB);
  pc::ScreenImage image = pc::renderScreen(s, font());
  ASSERT_EQ(image.height, 400);
  EXPECT_EQ(image.at(0, 0), 1) << "blue background";
  EXPECT_EQ(image.at(639, 399), 14) << "the full block in yellow";
  // Row 25, column 80 is the last cell: x from 632 to 639 and y from 384 to 399. This is its top
  // left corner, and x = 631 already belongs to the blank cell beside it.
  EXPECT_EQ(image.at(632, 384), 14);
  EXPECT_EQ(image.at(631, 399), 1);
}

TEST(ScreenPicture, PngFileHoldsThePictureInThe16Colours) {
  if (!haveFont()) GTEST_SKIP() << "no console font installed";
  TempDir dir;
  ScreenModel s;
  s.setGraphicsMode();
  // Sixteen segments of 40 pixels fill the width of 640. Row 300 is well below the text, whose
  // cells take rows 144 to 159.
  for (int c = 0; c < 16; ++c) s.drawLine(c * 40, 300, c * 40 + 39, 300, c);
  s.moveCursor(10, 1);
  s.putText("CONSTITUENT NO:  1, M2");
  std::string error;
  ASSERT_TRUE(pc::writeScreenPng(s, font(), dir.file("p.png"), error)) << error;
  DecodedPng png = decodePng(dir.file("p.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  EXPECT_TRUE(png.indexed);
  EXPECT_EQ(png.bitDepth, 4);
  const pc::Rgb standard[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(png.at(c * 40 + 20, 300), standard[c]) << "colour " << c;
  pc::ScreenImage image = pc::renderScreen(s, font());
  int differences = 0;
  // The file must agree with the rendered picture at every pixel, once the colour number is looked
  // up in the palette. Counting the differences gives one failure instead of thousands.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      differences += png.at(x, y) == pc::kPcColours[image.at(x, y)] ? 0 : 1;
  EXPECT_EQ(differences, 0);
  // The header's letters are in the file: the cell of "M" (column 21, row 10).
  int lit = 0;
  for (int dy = 0; dy < 16; ++dy)
    for (int dx = 0; dx < 8; ++dx) {
      bool on = png.at(160 + dx, 144 + dy) == pc::Rgb{255, 255, 255};
      EXPECT_EQ(on, glyphBit('M', dx, dy));
      lit += on;
    }
  // A blank glyph would agree with a blank cell in the loop above, so some pixels must really be
  // lit.
  EXPECT_GT(lit, 10);
}

TEST(ScreenPicture, UnwritablePathIsReportedWithTheReason) {
  if (!haveFont()) GTEST_SKIP() << "no console font installed";
  TempDir dir;
  ScreenModel s;
  s.setGraphicsMode();
  std::string error;
  EXPECT_FALSE(pc::writeScreenPng(s, font(), dir.file("missing/p.png"), error));
  EXPECT_NE(error.find(dir.file("missing/p.png")), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}
