#include "platform/pc_font.h"

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/module_interface.h"
#include "platform/modules.h"

namespace pc {

namespace {

// The whole file, gunzipped when it is compressed (zlib, in the pictures module).
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  auto read =
      reinterpret_cast<ReadFileFunction>(moduleSymbol(kPicturesModule, kReadFileSymbol, error));
  if (!read) {
    error = path + ": the console font cannot be read: " + error;
    return false;
  }
  return read(path, bytes, error);
}

constexpr const char* kFontDirectory = "/usr/share/consolefonts/";

uint32_t littleEndian32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A console font as read: the glyph bitmaps and, when the font has one, the Unicode
// character each glyph shows.
struct ConsoleFont {
  size_t glyphCount = 0;
  size_t glyphOffset = 0;
  bool hasUnicodeTable = false;
  std::unordered_map<char32_t, size_t> glyphOf;
};

// PSF 1: 4-byte header, 256 or 512 glyphs of one byte per row, then per glyph a list of
// 16-bit characters ended by 0xFFFF (sequences after 0xFFFE are skipped).
bool parsePsf1(const std::vector<uint8_t>& b, ConsoleFont& font, std::string& error) {
  const uint8_t mode = b[2], height = b[3];
  if (height != PcFont::kHeight) {
    error = "the font is 8 x " + std::to_string(height) + ", not 8 x 16";
    return false;
  }
  font.glyphCount = (mode & 0x01) ? 512 : 256;
  font.glyphOffset = 4;
  font.hasUnicodeTable = (mode & 0x06) != 0;
  size_t at = font.glyphOffset + font.glyphCount * PcFont::kHeight;
  if (b.size() < at) {
    error = "the font file is cut short";
    return false;
  }
  if (!font.hasUnicodeTable) return true;
  for (size_t g = 0; g < font.glyphCount && at + 1 < b.size(); ++g) {
    bool inSequence = false;
    while (at + 1 < b.size()) {
      const char32_t c = b[at] | (b[at + 1] << 8);
      at += 2;
      if (c == 0xFFFF) break;
      if (c == 0xFFFE) inSequence = true;
      if (!inSequence) font.glyphOf.emplace(c, g);
    }
  }
  return true;
}

// One UTF-8 character of a PSF 2 Unicode table; advances at.
char32_t utf8At(const std::vector<uint8_t>& b, size_t& at) {
  const uint8_t lead = b[at++];
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
  for (; more > 0 && at < b.size() && (b[at] & 0xC0) == 0x80; --more)
    c = (c << 6) | (b[at++] & 0x3F);
  return c;
}

// PSF 2: 32-byte header with the glyph count and size, then per glyph a list of UTF-8
// characters ended by 0xFF (sequences after 0xFE are skipped).
bool parsePsf2(const std::vector<uint8_t>& b, ConsoleFont& font, std::string& error) {
  if (b.size() < 32) {
    error = "the font file is cut short";
    return false;
  }
  const uint32_t headerSize = littleEndian32(b, 8), flags = littleEndian32(b, 12);
  const uint32_t count = littleEndian32(b, 16), glyphBytes = littleEndian32(b, 20);
  const uint32_t height = littleEndian32(b, 24), width = littleEndian32(b, 28);
  if (width != PcFont::kWidth || height != PcFont::kHeight || glyphBytes != PcFont::kHeight) {
    error =
        "the font is " + std::to_string(width) + " x " + std::to_string(height) + ", not 8 x 16";
    return false;
  }
  font.glyphCount = count;
  font.glyphOffset = headerSize;
  font.hasUnicodeTable = (flags & 0x01) != 0;
  size_t at = static_cast<size_t>(headerSize) + static_cast<size_t>(count) * glyphBytes;
  if (b.size() < at) {
    error = "the font file is cut short";
    return false;
  }
  if (!font.hasUnicodeTable) return true;
  for (size_t g = 0; g < count && at < b.size(); ++g) {
    bool inSequence = false;
    while (at < b.size()) {
      if (b[at] == 0xFF) {
        ++at;
        break;
      }
      if (b[at] == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      const char32_t c = utf8At(b, at);
      if (!inSequence) font.glyphOf.emplace(c, g);
    }
  }
  return true;
}

}  // namespace

std::optional<PcFont> loadPcFont(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes, error)) return std::nullopt;
  ConsoleFont font;
  bool parsed = false;
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    parsed = parsePsf1(bytes, font, error);
  } else if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
             bytes[3] == 0x86) {
    parsed = parsePsf2(bytes, font, error);
  } else {
    error = "not a PSF console font";
  }
  if (!parsed) {
    error = path + ": " + error;
    return std::nullopt;
  }

  // Without a Unicode table the font is taken to be in the PC's own order.
  auto indexOf = [&](char32_t c, uint8_t code) -> std::optional<size_t> {
    if (!font.hasUnicodeTable) {
      if (code < font.glyphCount) return code;
      return std::nullopt;
    }
    auto it = font.glyphOf.find(c);
    if (it == font.glyphOf.end()) return std::nullopt;
    return it->second;
  };
  std::optional<size_t> replacement = indexOf(U'\uFFFD', 0);
  if (!replacement) replacement = indexOf(U'?', '?');

  PcFont result;
  result.source_ = path;
  for (int code = 0; code < 256; ++code) {
    const uint8_t pcCode = static_cast<uint8_t>(code);
    std::optional<size_t> index = indexOf(cp437ToUnicode(pcCode), pcCode);
    result.present_[code] = index.has_value();
    if (!index) index = replacement;
    if (!index) continue;  // no glyph and no replacement: the cell stays blank
    const uint8_t* rows = bytes.data() + font.glyphOffset + *index * PcFont::kHeight;
    std::memcpy(result.glyphs_[code].data(), rows, PcFont::kHeight);
  }
  return result;
}

int PcFont::missingCodes() const {
  int missing = 0;
  for (bool present : present_) missing += present ? 0 : 1;
  return missing;
}

void PcFont::fillFrom(const PcFont& other) {
  for (int code = 0; code < 256; ++code) {
    if (present_[code] || !other.present_[code]) continue;
    glyphs_[code] = other.glyphs_[code];
    present_[code] = true;
  }
}

std::vector<std::string> defaultPcFontPaths() {
  // The first font that loads gives the look; the later ones fill its gaps (the VGA
  // fonts lack a few of the PC's symbols, such as the half blocks and the card suits).
  std::vector<std::string> paths;
  for (const char* name : {"Uni2-VGA16.psf.gz", "FullGreek-VGA16.psf.gz",
                           "Ethiopian-Fixed16.psf.gz", "Uni1-VGA16.psf.gz", "Lat15-VGA16.psf.gz"})
    paths.push_back(std::string(kFontDirectory) + name);
  return paths;
}

std::optional<PcFont> loadDefaultPcFont(std::string& error) {
  std::optional<PcFont> font;
  std::string tried;
  for (const std::string& path : defaultPcFontPaths()) {
    std::string reason;
    std::optional<PcFont> next = loadPcFont(path, reason);
    if (!next) {
      tried += (tried.empty() ? "" : "; ") + reason;
    } else if (!font) {
      font = std::move(next);
    } else {
      font->fillFrom(*next);
    }
    if (font && font->missingCodes() == 0) break;
  }
  if (!font)
    error = "no 8 x 16 PC font could be read (" + tried +
            "); the fonts come with the Debian package console-setup-linux";
  return font;
}

}  // namespace pc
