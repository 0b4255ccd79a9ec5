// Test support: the small text helpers the tests share, each with one meaning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// The lines of a text split at each separator: a last line without a separator is a line,
// the separator after the last line makes no empty one.
inline std::vector<std::string> splitLines(std::string_view text,
                                           std::string_view separator = "\n") {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(separator, pos);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + separator.size();
  }
  return lines;
}

// The text without its trailing blanks (as the screen history writes a row).
inline std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The text without its leading and trailing blanks.
inline std::string withoutOuterBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text made width characters long: blanks added, or the rest cut (a screen row is 80).
inline std::string padded(std::string text, size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

}  // namespace testing_support
