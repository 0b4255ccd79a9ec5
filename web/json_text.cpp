#include "web/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace web {

std::string shortestNumber(double value) {
  char b[32];
  const auto r = std::to_chars(b, b + sizeof b, value);
  return std::string(b, r.ptr);
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char b[8];
          std::snprintf(b, sizeof b, "\\u%04x", c);
          out += b;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

void JsonText::separate() {
  if (needComma_) out_ += ',';
  needComma_ = false;
}

JsonText& JsonText::beginObject() {
  separate();
  out_ += '{';
  return *this;
}
JsonText& JsonText::endObject() {
  out_ += '}';
  needComma_ = true;
  return *this;
}
JsonText& JsonText::beginArray() {
  separate();
  out_ += '[';
  return *this;
}
JsonText& JsonText::endArray() {
  out_ += ']';
  needComma_ = true;
  return *this;
}
JsonText& JsonText::key(std::string_view name) {
  separate();
  out_ += jsonString(name);
  out_ += ':';
  return *this;
}
JsonText& JsonText::value(double number) {
  if (!std::isfinite(number)) return null();
  separate();
  out_ += shortestNumber(number);
  needComma_ = true;
  return *this;
}
JsonText& JsonText::value(int number) {
  separate();
  out_ += std::to_string(number);
  needComma_ = true;
  return *this;
}
JsonText& JsonText::value(bool flag) {
  separate();
  out_ += flag ? "true" : "false";
  needComma_ = true;
  return *this;
}
JsonText& JsonText::value(std::string_view text) {
  separate();
  out_ += jsonString(text);
  needComma_ = true;
  return *this;
}
JsonText& JsonText::null() {
  separate();
  out_ += "null";
  needComma_ = true;
  return *this;
}
JsonText& JsonText::raw(std::string_view json) {
  separate();
  out_ += json;
  needComma_ = true;
  return *this;
}

}  // namespace web
