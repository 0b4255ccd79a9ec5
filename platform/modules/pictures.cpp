// The pictures' module (pictures.so): PNG files written with libpng and console fonts
// read with zlib, for the runs that save or show pictures.
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "platform/module_interface.h"
#include "platform/png_writer.h"

namespace pc {

// The whole file, gunzipped when it is compressed (gzread passes plain files through).
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    error = path + ": " + std::strerror(errno ? errno : ENOENT);
    return false;
  }
  uint8_t buf[16384];
  int got;
  while ((got = gzread(file, buf, sizeof buf)) > 0) bytes.insert(bytes.end(), buf, buf + got);
  int code = Z_OK;
  const char* message = got < 0 ? gzerror(file, &code) : nullptr;
  std::string reason = message ? message : "";
  gzclose(file);
  if (got < 0) {
    error = path + ": " + reason;
    return false;
  }
  return true;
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

bool encodePng(std::string* memory, const ScreenImage& image, std::vector<png_bytep>& rows,
               PngFailure& failure) {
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
  png_set_write_fn(png, memory, appendToString, flushNothing);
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

}  // namespace pc

extern "C" __attribute__((visibility("default"))) bool suiteReadFileV1(const std::string& path,
                                                                       std::vector<uint8_t>& bytes,
                                                                       std::string& error) {
  return pc::readWholeFile(path, bytes, error);
}

extern "C" __attribute__((visibility("default"))) bool suiteEncodePngV1(
    const pc::ScreenImage& image, std::string& bytes, std::string& error) {
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  // libpng reads the rows only; its interface is not const.
  auto* pixels = const_cast<uint8_t*>(image.colour.data());
  for (int y = 0; y < image.height; ++y) rows[y] = pixels + static_cast<size_t>(y) * image.width;
  pc::PngFailure failure;
  if (!pc::encodePng(&bytes, image, rows, failure)) {
    error = failure.message;
    return false;
  }
  return true;
}
