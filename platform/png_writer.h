// Pictures of the emulated screen: the pixels and text cells rendered at 8 x 16 pixels a
// cell in the 16 PC colours, and written as an indexed-colour PNG file (libpng, in the
// pictures module, opened when the first picture is written).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_font.h"
#include "platform/screen_model.h"

namespace pc {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The 16 colours of the PC's 16-colour modes, by colour number.
inline constexpr std::array<Rgb, 16> kPcColours = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The screen as a picture: one colour number per pixel, row by row, 640 pixels wide and
// 16 pixels per text row high (480 in graphics mode, 400 in text mode). In graphics mode
// a cell that text was written into shows its glyph in the cell's colours over the
// pixels; every other cell shows the pixels. In text mode every cell shows its glyph.
struct ScreenImage {
  int width = 0, height = 0;
  std::vector<uint8_t> colour;
  int at(int x, int y) const { return colour[static_cast<size_t>(y) * width + x]; }
};
ScreenImage renderScreen(const ScreenModel& screen, const PcFont& font);

// Writes the screen picture to path; false with the reason in error when it cannot.
bool writeScreenPng(const ScreenModel& screen, const PcFont& font, const std::string& path,
                    std::string& error);

// The screen picture as the bytes of a PNG file; false with the reason in error.
bool encodeScreenPng(const ScreenModel& screen, const PcFont& font, std::string& bytes,
                     std::string& error);

}  // namespace pc
