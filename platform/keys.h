// Key results as the programs read them: "" for none, one character, or a zero byte
// followed by an extended key code.
#pragma once

#include <string>

namespace pc::key {

inline constexpr int kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80;
inline constexpr int kInsert = 82, kDelete = 83, kF1 = 59, kF10 = 68;
inline constexpr char kBackspace = 8, kEnter = 13, kEscape = 27;

inline std::string extended(int code) {
  return std::string{'\0', static_cast<char>(code)};
}
inline std::string plain(int code) {
  return std::string(1, static_cast<char>(code));
}
inline bool isExtended(const std::string& k) {
  return k.size() == 2 && k[0] == '\0';
}
inline int extendedCode(const std::string& k) {
  return static_cast<unsigned char>(k[1]);
}

}  // namespace pc::key
