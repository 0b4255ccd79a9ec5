// Text of the PC character set for the world outside the PC: the batch commands' CSV and
// JSON names and the Python module's strings decode it the same way.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// Text of the PC character set (code page 437) as UTF-8: bytes 128-255 become the Unicode
// characters that show the same glyph, the others stay.
std::string pcText(std::string_view bytes);

}  // namespace lib
