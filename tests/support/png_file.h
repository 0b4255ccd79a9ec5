// Test support: a PNG file read back with libpng, as RGB pixels and as the PC colour
// numbers they show, and whether the console font that pictures of text need is installed.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/files.h"
#include "platform/png_writer.h"

namespace testing_support {

struct DecodedPng {
  bool ok = false;
  int width = 0, height = 0;
  bool indexed = false;  // colour type from the header: a palette image
  int bitDepth = 0;      // from the header
  std::vector<uint8_t> rgb;
  pc::Rgb at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  // The number of the PC colour (0 to 15) at (x, y); -1 for a colour not among them.
  int colourNumber(int x, int y) const {
    for (int c = 0; c < 16; ++c)
      if (pc::kPcColours[c] == at(x, y)) return c;
    return -1;
  }
};

inline DecodedPng decodePng(const std::string& path) {
  DecodedPng d;
  const std::string bytes = readFile(path);
  if (bytes.size() < 26) return d;
  d.bitDepth = static_cast<unsigned char>(bytes[24]);  // from IHDR
  d.indexed = bytes[25] == PNG_COLOR_TYPE_PALETTE;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
  image.format = PNG_FORMAT_RGB;
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  d.ok = png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) != 0;
  return d;
}

// True when the PC console font is installed (the pictures of text are drawn with it).
inline bool haveFont() {
  std::string error;
  return pc::loadDefaultPcFont(error).has_value();
}

}  // namespace testing_support
