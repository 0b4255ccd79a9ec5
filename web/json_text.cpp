/*
 * Builds JSON text by appending to one string, with no tree of values and no check of nesting.
 * Each JsonText call first lets separate() write a pending comma, then adds its own text and
 * records in needComma_ whether the next item needs one, so callers make their calls in document
 * order and close what they open. Text and keys pass through jsonString, which asks utf8Length
 * about bytes above 127, and finite doubles pass through shortestNumber. Both of these also work
 * on their own, without a writer.
 */
#include "web/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace web {

std::string shortestNumber(double value) {
  // The longest shortest-form double takes 24 characters (sign, 17 digits, point, e-308), so 32
  // suffice and r.ec needs no check.
  char b[32];
  const auto r = std::to_chars(b, b + sizeof b, value);
  // to_chars writes no terminating zero, so the string is cut at r.ptr.
  return std::string(b, r.ptr);
}

namespace {

// The length of the well-formed UTF-8 sequence at text[at] (RFC 3629: no overlong form, no
// surrogate, nothing above U+10FFFF), or 0.
size_t utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  size_t n = 0;
  // The usual range of a second byte. Four lead bytes narrow it: E0 80 80 fails as 80 < A0
  // (overlong), and ED A0 80, which would be the surrogate U+D800, fails as A0 > 9F.
  unsigned char low = 0x80, high = 0xbf;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII; they end in the
  // last branch with the stray continuation bytes 80 to BF.
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c == 0xe0) low = 0xa0;
    if (c == 0xed) high = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c == 0xf0) low = 0x90;
    if (c == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // This must come before the reads below: a sequence cut off by the end of the text, such as E2
  // 82 alone, gives 0 instead of a read past the end.
  if (at + n > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
  return n;
}

}  // namespace

// Walks the bytes once: ASCII is copied or escaped, a well-formed longer sequence is copied whole,
// and a bad byte is replaced by itself, after which reading resumes at the very next byte. So the
// cut-off pair E2 82 gives two replacement escapes, and valid text after a bad byte is kept.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size(); ++at) {
    const char ch = text[at];
    // Where char is signed, bytes above 127 are negative; the unsigned copy makes the comparisons
    // and the %04x below work on 0 to 255.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      // A request's bytes that are no UTF-8 are shown as U+FFFD: the answer stays JSON.
      const size_t n = utf8Length(text, at);
      if (n == 0) {
        out += "\\ufffd";
        continue;
      }
      out.append(text.substr(at, n));
      // The loop's own ++at adds the last step: for a sequence of three bytes, 2 here and 1 there.
      at += n - 1;
      continue;
    }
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
        // 0x7f is escaped too, though JSON would allow it bare. The escape has 6 characters, so it
        // and its terminating zero fit into b.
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

// Clearing the flag here is what keeps a comma away after an opening bracket and after a key's
// colon. Traced for beginObject, key a, value 1, key b, value 2, endObject: only the second key
// finds the flag set, giving {"a":1,"b":2}.
void JsonText::separate() {
  if (needComma_) out_ += ',';
  needComma_ = false;
}

JsonText& JsonText::beginObject() {
  separate();
  out_ += '{';
  return *this;
}
// No separate() here, so the comma pending after the last member is never written. An empty object
// comes out as {}, and the flag is then set because the object itself is a finished item of
// whatever holds it.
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
// needComma_ stays false after the colon, so the value that must follow is written straight behind
// it. Two keys in a row would give no valid JSON, and nothing here notices.
JsonText& JsonText::key(std::string_view name) {
  separate();
  out_ += jsonString(name);
  out_ += ':';
  return *this;
}
// The test comes before separate() because null() calls separate() itself.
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
// A string literal would convert to bool more readily than to string_view; the const char*
// overload in the class is what keeps value("text") from landing here and writing true.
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
// The text is neither parsed nor escaped, so it must be one complete JSON value. An empty text
// would leave a key without a value, yet still set the comma for the next item.
JsonText& JsonText::raw(std::string_view json) {
  separate();
  out_ += json;
  needComma_ = true;
  return *this;
}

}  // namespace web
