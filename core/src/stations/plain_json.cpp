#include "plain_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace tide::stations {

namespace {

using nlohmann::json;

// Recursive descent over the text; a failure anywhere (ok = false) gives the text back to
// nlohmann's parser.
class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  // Text after the value is refused: for "1 2" the cursor stops at the 2, short of the end. The
  // flag needs its own test because failed() puts the cursor at the end too.
  std::optional<json> document() {
    json v = value(0);
    space();
    if (!ok_ || p_ != end_) return std::nullopt;
    return v;
  }

 private:
  // Bounds the recursion and so the stack it uses. The outermost value has depth 0, so a value at
  // depth 256 is still read and one at 257 fails.
  static constexpr int kMaxDepth = 256;

  void space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  // The null is only there to have something to return and looks like a parsed null, so callers
  // must test ok_, not the value.
  json failed() {
    ok_ = false;
    p_ = end_;
    return json();
  }
  // The length is compared first, so the view can't reach past the end. In "truex" the word
  // matches and the x is left for the caller to refuse.
  bool word(std::string_view w) {
    if (static_cast<size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
      return false;
    p_ += w.size();
    return true;
  }

  json value(int depth) {
    space();
    if (p_ == end_ || depth > kMaxDepth) return failed();
    switch (*p_) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"': {
        std::string s;
        // string() reports failure by its result alone; ok_ is set only by failed().
        if (!string(s)) return failed();
        return json(std::move(s));
      }
      case 't':
        return word("true") ? json(true) : failed();
      case 'f':
        return word("false") ? json(false) : failed();
      case 'n':
        return word("null") ? json(nullptr) : failed();
      default:
        return number();
    }
  }

  json object(int depth) {
    ++p_;  // {
    json o = json::object();
    space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return o;
    }
    for (;;) {
      space();
      std::string key;
      // A trailing comma fails here, since after it a quote must come and not the closing brace.
      if (p_ == end_ || *p_ != '"' || !string(key)) return failed();
      space();
      if (p_ == end_ || *p_ != ':') return failed();
      ++p_;
      json v = value(depth + 1);
      if (!ok_) return failed();
      // A repeated key replaces the earlier value: {"a":1,"a":2} gives a = 2.
      o[std::move(key)] = std::move(v);
      space();
      if (p_ == end_) return failed();
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        return o;
      }
      return failed();
    }
  }

  json array(int depth) {
    ++p_;  // [
    json a = json::array();
    space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return a;
    }
    for (;;) {
      json v = value(depth + 1);
      if (!ok_) return failed();
      a.push_back(std::move(v));
      space();
      if (p_ == end_) return failed();
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        return a;
      }
      return failed();
    }
  }

  // A string of printable ASCII with the plain escapes; false for anything else.
  bool string(std::string& out) {
    ++p_;  // "
    // Start of the stretch not yet copied. Stretches are appended whole at an escape or at the
    // closing quote.
    const char* run = p_;
    for (;;) {
      if (p_ == end_) return false;
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c < 0x20 || c >= 0x80) return false;
      if (c != '\\') {
        ++p_;
        continue;
      }
      out.append(run, p_);
      if (++p_ == end_) return false;
      switch (*p_) {
        case '"':
        case '\\':
        case '/':
          out += *p_;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        default:
          return false;  // \u and anything else: nlohmann's parser
      }
      run = ++p_;
    }
  }

  // JSON's number grammar; an integer that fits is unsigned (or signed when negative),
  // anything else a double, as nlohmann's parser makes them.
  json number() {
    // The grammar is checked before from_chars is called, because from_chars also takes forms that
    // JSON forbids, such as "inf" or "1.".
    const char* start = p_;
    const char* q = p_;
    const bool negative = q != end_ && *q == '-';
    if (negative) ++q;
    if (q == end_) return failed();
    // A leading zero ends the integer part: "012" gives 0 and leaves "12" for the caller to
    // refuse.
    if (*q == '0') {
      ++q;
    } else if (*q >= '1' && *q <= '9') {
      while (q != end_ && *q >= '0' && *q <= '9') ++q;
    } else {
      return failed();
    }
    bool integer = true;
    if (q != end_ && *q == '.') {
      integer = false;
      ++q;
      if (q == end_ || *q < '0' || *q > '9') return failed();
      while (q != end_ && *q >= '0' && *q <= '9') ++q;
    }
    if (q != end_ && (*q == 'e' || *q == 'E')) {
      integer = false;
      ++q;
      if (q != end_ && (*q == '+' || *q == '-')) ++q;
      if (q == end_ || *q < '0' || *q > '9') return failed();
      while (q != end_ && *q >= '0' && *q <= '9') ++q;
    }
    p_ = q;
    // An integer too large for 64 bits isn't an error: 18446744073709551616, one above the
    // unsigned maximum, falls through to the double below.
    if (integer) {
      if (negative) {
        int64_t v = 0;
        const auto [at, ec] = std::from_chars(start, q, v);
        if (ec == std::errc() && at == q) return json(v);
      } else {
        uint64_t v = 0;
        const auto [at, ec] = std::from_chars(start, q, v);
        if (ec == std::errc() && at == q) return json(v);
      }
    }
    double d = 0;
    const auto [at, ec] = std::from_chars(start, q, d);
    // Out of a double's range: nlohmann's parser says so in its words.
    if (ec != std::errc() || at != q || !std::isfinite(d)) return failed();
    return json(d);
  }

  // Points into the caller's text, which isn't copied and must outlive the reader.
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

}  // namespace

std::optional<json> plainJson(std::string_view text) {
  return PlainReader(text).document();
}

}  // namespace tide::stations
