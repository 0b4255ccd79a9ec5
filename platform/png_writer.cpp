#include "platform/png_writer.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pc {

const std::array<Rgb, 16> kPcColours = {{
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
      if (graphics && !cell.written) continue;
      const PcFont::Glyph& glyph = font.glyph(cell.ch);
      const uint8_t fg = cell.attr & 15, bg = (cell.attr >> 4) & 15;
      for (int dy = 0; dy < PcFont::kHeight; ++dy) {
        uint8_t* row =
            &image.colour[static_cast<size_t>((r - 1) * PcFont::kHeight + dy) * image.width +
                          (c - 1) * PcFont::kWidth];
        for (int dx = 0; dx < PcFont::kWidth; ++dx) row[dx] = (glyph[dy] & (0x80 >> dx)) ? fg : bg;
      }
    }
  }
  return image;
}

namespace {

struct PngFailure {
  std::string message;
};

void onPngError(png_structp png, png_const_charp message) {
  static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything libpng touches between setjmp and longjmp lives in here, so no C++ object
// with a destructor is skipped by the jump.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// Into the file, or into memory when file is null.
bool encodePng(std::FILE* file, std::string* memory, const ScreenImage& image,
               std::vector<png_bytep>& rows, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  if (!png) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (failure.message.empty()) failure.message = "out of memory";
    return false;
  }
  if (file) {
    png_init_io(png, file);
  } else {
    png_set_write_fn(png, memory, appendToString, flushNothing);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int k = 0; k < 16; ++k) palette[k] = {kPcColours[k].r, kPcColours[k].g, kPcColours[k].b};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_set_packing(png);  // one colour number per byte in, two per byte in the file
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writeScreenPng(const ScreenModel& screen, const PcFont& font, const std::string& path,
                    std::string& error) {
  ScreenImage image = renderScreen(screen, font);
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[y] = &image.colour[static_cast<size_t>(y) * image.width];

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  PngFailure failure;
  errno = 0;
  bool encoded = encodePng(file, nullptr, image, rows, failure);
  bool written = encoded && std::fflush(file) == 0 && !std::ferror(file);
  int writeErrno = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeErrno = errno;
  }
  if (!written) {
    std::string reason = std::strerror(writeErrno ? writeErrno : EIO);
    if (!encoded) reason = failure.message + (writeErrno ? " (" + reason + ")" : "");
    error = path + ": " + reason;
    // A half-written picture is removed; a device or anything else that is not a plain
    // file is left alone.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path.c_str());
    return false;
  }
  return true;
}

bool encodeScreenPng(const ScreenModel& screen, const PcFont& font, std::string& bytes,
                     std::string& error) {
  ScreenImage image = renderScreen(screen, font);
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[y] = &image.colour[static_cast<size_t>(y) * image.width];
  bytes.clear();
  PngFailure failure;
  if (!encodePng(nullptr, &bytes, image, rows, failure)) {
    error = failure.message;
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace pc
