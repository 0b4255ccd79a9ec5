/*
 * Turns the emulated screen into a PNG picture, either as bytes in memory or as a file on disk.
 * The file writer goes through the encoder, which renders the screen and passes it to a function
 * looked up in the pictures module. A failure at either level returns false with the reason in
 * error.
 */
#include "platform/png_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/module_interface.h"
#include "platform/modules.h"

namespace pc {

bool encodeScreenPng(const ScreenModel& screen, const PcFont& font, std::string& bytes,
                     std::string& error) {
  bytes.clear();
  auto encode =
      reinterpret_cast<EncodePngFunction>(moduleSymbol(kPicturesModule, kEncodePngSymbol, error));
  if (!encode) {
    error = "pictures cannot be written: " + error;
    return false;
  }
  if (!encode(renderScreen(screen, font), bytes, error)) {
    bytes.clear();
    return false;
  }
  return true;
}

bool writeScreenPng(const ScreenModel& screen, const PcFont& font, const std::string& path,
                    std::string& error) {
  std::string bytes;
  // Encoding comes before fopen, whose "wb" truncates: when it fails, a file already at path keeps
  // its contents.
  if (!encodeScreenPng(screen, font, bytes, error)) {
    error = path + ": " + error;
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  errno = 0;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                 std::fflush(file) == 0 && !std::ferror(file);
  // Saved here because fclose may change errno; a failure that left it zero is reported as EIO.
  int writeErrno = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    writeErrno = errno;
  }
  if (!written) {
    error = path + ": " + std::strerror(writeErrno ? writeErrno : EIO);
    // A half-written picture is removed; a device or anything else that is not a plain
    // file is left alone.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace pc
