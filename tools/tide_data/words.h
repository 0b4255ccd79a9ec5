// Reading the plain-text inputs of the data tools: lines split into words, and a word
// read whole as a number (a leading "+" allowed).
#pragma once

#include <charconv>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tidedata {

inline std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// True when the whole word is one number of type T.
template <typename T>
bool wholeNumber(const std::string& w, T& v) {
  const char* first = w.data();
  const char* last = w.data() + w.size();
  if (first != last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, v);
  return ec == std::errc() && ptr == last;
}

}  // namespace tidedata
