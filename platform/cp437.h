// The PC character set (code page 437): each of the 256 codes as the Unicode character
// that shows the same glyph, and the way back from Unicode for typed characters.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Unicode code point shown for a PC character code; code 0 shows as a blank.
char32_t cp437ToUnicode(uint8_t code);
// PC code for a Unicode character, or -1 when the PC character set has no such glyph.
int unicodeToCp437(char32_t cp);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace pc
