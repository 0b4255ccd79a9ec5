/*
 * Copies text from left to right, replacing control characters and, in UTF-8, malformed bytes with
 * visible \xNN escapes.
 */
#include "batch/terminal_text.h"

namespace lib {

namespace {

// The length of the valid UTF-8 sequence at text[at] (2 to 4), or 0 when there is none.
size_t utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
  // The bound is tested before the byte is read, so a sequence cut off by the end of the text is
  // invalid, not read past.
  const auto continuation = [&](size_t k) {
    return at + k < text.size() && (byte(k) & 0xC0) == 0x80;
  };
  const unsigned char lead = byte(0);
  // Leads C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// The high half comes first: 0x1B is written as \x1b.
void appendEscaped(std::string& out, unsigned char c) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string escapedForTerminal(std::string_view text, TextBytes bytes) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    // Under the PC's code page every byte takes this branch, so no UTF-8 check touches its
    // letters.
    if (c < 0x80 || bytes == TextBytes::pc) {
      if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
        appendEscaped(out, c);
      else
        out += static_cast<char>(c);
      ++at;
      continue;
    }
    const size_t length = utf8Length(text, at);
    // U+0080 to U+009F are C2 80 to C2 9F.
    const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length == 0 || c1) {
      // A malformed byte is escaped alone and the scan resumes at the next one: C3 41 becomes
      // \xc3A. A C1 character has both its bytes escaped.
      const size_t width = length == 0 ? 1 : length;
      for (size_t k = 0; k < width; ++k)
        appendEscaped(out, static_cast<unsigned char>(text[at + k]));
      at += width;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

}  // namespace lib
