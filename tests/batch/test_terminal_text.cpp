// Text on its way to a terminal: control characters that would act on the terminal are
// written as \xNN, letters (UTF-8's or the PC's) and line ends are kept.
#include <gtest/gtest.h>

#include <string>

#include "batch/terminal_text.h"

using lib::escapedForTerminal;
using lib::TextBytes;

TEST(TerminalText, ControlCharactersAreWrittenAsHexEscapes) {
  const struct {
    std::string text, utf8, pc;
  } cases[] = {
      // A colour change and a window title: escape sequences of a terminal.
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07", "\\x1b]0;title\\x07"},
      {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
      {"back\bspace\rcr\x7f", "back\\x08space\\x0dcr\\x7f", "back\\x08space\\x0dcr\\x7f"},
      // Line feed and tab are the messages' own layout.
      {"one\n\ttwo", "one\n\ttwo", "one\n\ttwo"},
      // UTF-8 letters stay; U+009B (CSI as a C1 control) and bytes that are no UTF-8 do
      // not; in the PC's text 0x9B is the cent sign and 0x81 u umlaut.
      {"Brest \xe2\x80\x94 Penfeld \xc3\xa9", "Brest \xe2\x80\x94 Penfeld \xc3\xa9",
       "Brest \xe2\x80\x94 Penfeld \xc3\xa9"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m",
       "\xc2\x9b"
       "31m"},
      {"M\x9bM \x81"
       "1",
       "M\\x9bM \\x811",
       "M\x9bM \x81"
       "1"},
      // Cut, overlong and surrogate sequences are no UTF-8.
      {"\xe2\x80", "\\xe2\\x80", "\xe2\x80"},
      {"\xc0\xaf", "\\xc0\\xaf", "\xc0\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\xed\xa0\x80"},
      {"\xf0\x9f\x8c\x8a", "\xf0\x9f\x8c\x8a", "\xf0\x9f\x8c\x8a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapedForTerminal(c.text), c.utf8) << c.text;
    EXPECT_EQ(escapedForTerminal(c.text, TextBytes::pc), c.pc) << c.text;
  }
}
