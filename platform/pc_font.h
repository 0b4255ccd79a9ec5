// The 8 x 16 PC character glyphs for pictures of the screen, read at run time from a Linux
// console font (PSF 1 or 2, gzip-compressed or plain), each PC code found through the
// font's Unicode table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc {

class PcFont {
 public:
  static constexpr int kWidth = 8;
  static constexpr int kHeight = 16;
  using Glyph = std::array<uint8_t, kHeight>;  // one byte per row, leftmost pixel in bit 7

  // The glyph of a PC character code; codes the font cannot show get its replacement glyph.
  const Glyph& glyph(uint8_t code) const { return glyphs_[code]; }
  // The font file the glyphs came from (the first one, when gaps were filled from others).
  const std::string& source() const { return source_; }
  // False for a code the font had no glyph of its own for.
  bool hasGlyph(uint8_t code) const { return present_[code]; }
  // PC codes without a glyph of their own.
  int missingCodes() const;
  // Takes the glyphs this font lacks from another font that has them.
  void fillFrom(const PcFont& other);

 private:
  friend std::optional<PcFont> loadPcFont(const std::string& path, std::string& error);
  std::array<Glyph, 256> glyphs_{};
  std::array<bool, 256> present_{};
  std::string source_;
};

// Reads an 8 x 16 console font; on failure returns nothing and says why in error.
std::optional<PcFont> loadPcFont(const std::string& path, std::string& error);

// The console fonts of loadDefaultPcFont, in order.
std::vector<std::string> defaultPcFontPaths();
// The first of the default fonts that loads, its gaps filled from the ones after it; error
// names the fonts tried when none loads.
std::optional<PcFont> loadDefaultPcFont(std::string& error);

}  // namespace pc
