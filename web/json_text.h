// The service's JSON text: a small writer that places keys and commas, escapes strings
// as JSON needs (well-formed UTF-8 passed through, any other byte above 127 as U+FFFD,
// control characters as \uXXXX) and writes numbers
// in their shortest round-trip form (std::to_chars), a number that is not finite as null.
#pragma once

#include <string>
#include <string_view>

namespace web {

class JsonText {
 public:
  JsonText& beginObject();
  JsonText& endObject();
  JsonText& beginArray();
  JsonText& endArray();
  JsonText& key(std::string_view name);
  JsonText& value(double number);
  JsonText& value(int number);
  JsonText& value(bool flag);
  JsonText& value(std::string_view text);
  JsonText& value(const char* text) { return value(std::string_view(text)); }
  JsonText& null();
  // A value already written as JSON (a nested document), placed as it is.
  JsonText& raw(std::string_view json);
  // The text, ended by a line feed.
  std::string text() const { return out_ + "\n"; }

 private:
  void separate();
  std::string out_;
  bool needComma_ = false;
};

// The shortest text that reads back to the same double.
std::string shortestNumber(double value);

// The text as a JSON string, quotes included.
std::string jsonString(std::string_view text);

}  // namespace web
