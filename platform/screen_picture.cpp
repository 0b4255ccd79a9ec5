/*
 * Builds a picture as one colour number per pixel: in graphics mode it starts from the screen's
 * pixels, otherwise from zeros, and character cells are painted over that.
 */
#include "platform/png_writer.h"

namespace pc {

ScreenImage renderScreen(const ScreenModel& screen, const PcFont& font) {
  ScreenImage image;
  image.width = ScreenModel::kColumns * PcFont::kWidth;
  image.height = screen.rows() * PcFont::kHeight;
  const bool graphics = screen.mode() == ScreenMode::graphics;
  if (graphics) {
    image.colour = screen.pixels();
  } else {
    image.colour.assign(static_cast<size_t>(image.width) * image.height, 0);
  }
  for (int r = 1; r <= screen.rows(); ++r) {
    for (int c = 1; c <= ScreenModel::kColumns; ++c) {
      const Cell& cell = screen.cell(r, c);
      // Skipped cells let the graphics pixels show through.
      if (graphics && !cell.written) continue;
      const PcFont::Glyph& glyph = font.glyph(cell.ch);
      const uint8_t fg = cell.attr & 15, bg = (cell.attr >> 4) & 15;
      for (int dy = 0; dy < PcFont::kHeight; ++dy) {
        uint8_t* row =
            &image.colour[static_cast<size_t>((r - 1) * PcFont::kHeight + dy) * image.width +
                          (c - 1) * PcFont::kWidth];
        // Bit 7 is the leftmost pixel, so a glyph byte of 0xC0 gives two fg pixels and then bg.
        for (int dx = 0; dx < PcFont::kWidth; ++dx) row[dx] = (glyph[dy] & (0x80 >> dx)) ? fg : bg;
      }
    }
  }
  return image;
}

}  // namespace pc
