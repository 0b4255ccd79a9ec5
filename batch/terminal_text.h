// Text on its way to a terminal (messages on standard error): what came from a file or the
// command line may hold control characters, and an escape sequence would act on the
// terminal instead of being read. They are written as \xNN.
#pragma once

#include <string>
#include <string_view>

namespace lib {

// What the bytes of a text are: UTF-8, or the PC's code page 437 (a data file's names in
// a data halt, whose bytes from 0x80 up are the PC's letters and are written as they are).
enum class TextBytes { utf8, pc };

// Given text, returns it with every C0 control character but the line feed and the tab
// (escape sequences start with one) and DEL written as \xNN, two lowercase hex digits a
// byte; in UTF-8 text also every C1 control character (U+0080 to U+009F, which some
// terminals take as escapes too) and every byte that is not part of valid UTF-8. The rest,
// letters of UTF-8 or of the PC included, is as it was.
std::string escapedForTerminal(std::string_view text, TextBytes bytes = TextBytes::utf8);

}  // namespace lib
