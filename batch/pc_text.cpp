/*
 * Copies bytes below 0x80 as they are and turns the others into UTF-8 through their Unicode
 * characters.
 */
#include "batch/pc_text.h"

#include "platform/cp437.h"

namespace lib {

std::string pcText(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80)
      pc::appendUtf8(out, pc::cp437ToUnicode(c));
    else
      out += ch;
  }
  return out;
}

}  // namespace lib
