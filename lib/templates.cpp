#include "lib/templates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/pc_error.h"

namespace {

struct Field {
  size_t begin = 0;
  size_t end = 0;
  bool isText = false;
  size_t textWidth = 0;  // text fields
  int intPositions = 0;  // P: "#" before the point, plus one for a leading "+"
  int decimals = 0;      // D: "#" after the point
  bool plusSign = false;
  bool hasPoint = false;
};

size_t countHashes(std::string_view t, size_t i) {
  size_t start = i;
  while (i < t.size() && t[i] == '#') ++i;
  return i - start;
}

// The field that starts at position i of the template, if one does.
std::optional<Field> fieldAt(std::string_view t, size_t i) {
  Field f;
  f.begin = i;
  if (t[i] == '\\') {
    size_t j = i + 1;
    while (j < t.size() && t[j] == ' ') ++j;
    if (j >= t.size() || t[j] != '\\') return std::nullopt;
    f.isText = true;
    f.end = j + 1;
    f.textWidth = f.end - f.begin;
    return f;
  }
  f.plusSign = t[i] == '+';
  size_t j = f.plusSign ? i + 1 : i;
  size_t before = countHashes(t, j);
  j += before;
  bool pointWithDecimals = j + 1 < t.size() && t[j] == '.' && t[j + 1] == '#';
  if (before == 0 && !pointWithDecimals) return std::nullopt;
  f.intPositions = static_cast<int>(before) + (f.plusSign ? 1 : 0);
  if (pointWithDecimals) {
    f.hasPoint = true;
    f.decimals = static_cast<int>(countHashes(t, j + 1));
    j += 1 + f.decimals;
  }
  f.end = j;
  return f;
}

std::optional<Field> nextField(std::string_view t, size_t from) {
  for (size_t i = from; i < t.size(); ++i) {
    if (auto f = fieldAt(t, i)) return f;
  }
  return std::nullopt;
}

// A non-negative decimal number 0.d1d2d3... x 10^pointPos: `pointPos` digits lie before
// the point (none when it is 0 or below, then -pointPos zeros follow the point first).
// The digits live in the record itself: formatting a row allocates nothing for them.
struct Decimal {
  std::array<char, 24> digits{};
  int count = 0;
  int pointPos = 0;
};

// At most 16 significant digits, rounded to nearest from the exact binary value.
Decimal sixteenDigits(double magnitude) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 15);
  std::string_view text(buf, res.ptr - buf);  // d.ddddddddddddddde+XX
  size_t e = text.find('e');
  Decimal d;
  for (char c : text.substr(0, e)) {
    if (c != '.') d.digits[d.count++] = c;
  }
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  d.pointPos = exponent + 1;
  return d;
}

// Keeps the first `keep` digits, rounding half away from zero on the decimal digits.
Decimal roundToDigits(Decimal d, int keep) {
  if (keep >= d.count) return d;
  if (keep < 0) return Decimal{{}, 0, d.pointPos};  // the first dropped digit is a leading 0
  bool up = d.digits[keep] >= '5';
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
      ++d.digits[i];
    } else {
      std::copy_backward(d.digits.begin(), d.digits.begin() + d.count,
                         d.digits.begin() + d.count + 1);
      d.digits[0] = '1';
      ++d.count;
      ++d.pointPos;
    }
  }
  return d;
}

char digitAt(const Decimal& d, int index) {
  return index >= 0 && index < d.count ? d.digits[index] : '0';
}

std::string integerDigits(const Decimal& d) {
  std::string s;
  for (int i = 0; i < d.pointPos; ++i) s += digitAt(d, i);
  size_t first = s.find_first_not_of('0');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string fractionDigits(const Decimal& d, int decimals) {
  std::string s;
  for (int i = 0; i < decimals; ++i) s += digitAt(d, d.pointPos + i);
  return s;
}

// The "%" form for a value that misses its field by five positions or more:
// P - 1 integer digits, the decimals and a "D" exponent.
std::string exponentialForm(const Decimal& value, const Field& f, bool showSign, char sign) {
  int intCount = f.intPositions - 1;
  if (intCount + f.decimals <= 0) intCount = 1;  // no template of the suite gets here
  int significant = intCount + f.decimals;
  Decimal r = roundToDigits(value, significant);
  // A carry to a new leading digit leaves a zero to drop; missing digits are zeros.
  std::string digits;
  for (int i = 0; i < significant; ++i) digits += digitAt(r, i);
  int exponent = r.pointPos - intCount;
  std::string out = "%";
  out += showSign ? sign : ' ';
  out += digits.substr(0, intCount);
  if (f.hasPoint) out += '.' + digits.substr(intCount);
  out += 'D';
  out += exponent < 0 ? '-' : '+';
  std::string e = std::to_string(std::abs(exponent));
  if (e.size() < 2) e.insert(0, 2 - e.size(), '0');
  return out + e;
}

std::string formatNumber(double x, const Field& f) {
  if (!std::isfinite(x)) throw pc::RunTimeError(pc::kOverflow);
  bool negative = x < 0;
  bool showSign = f.plusSign || negative;
  char sign = negative ? '-' : '+';
  Decimal exact = sixteenDigits(std::fabs(x));
  Decimal r = roundToDigits(exact, exact.pointPos + f.decimals);
  std::string whole = integerDigits(r);
  int k = static_cast<int>(whole.size());
  int needed = k + (showSign ? 1 : 0);
  int surplus = needed - f.intPositions;
  if (surplus >= 5) return exponentialForm(exact, f, showSign, sign);

  std::string out;
  if (surplus > 0) {
    out = "%";
  } else {
    bool leadingZero = k == 0 && surplus < 0;
    out.assign(f.intPositions - needed - (leadingZero ? 1 : 0), ' ');
    if (leadingZero) whole = "0";
  }
  if (showSign) out += sign;
  out += whole;
  if (f.hasPoint) out += '.' + fractionDigits(r, f.decimals);
  return out;
}

std::string formatText(const std::string& text, const Field& f) {
  std::string out = text.substr(0, f.textWidth);
  out.resize(f.textWidth, ' ');
  return out;
}

std::string formatValue(const TemplateValue& value, const Field& f) {
  if (f.isText) {
    if (auto* s = std::get_if<std::string>(&value)) return formatText(*s, f);
    throw pc::RunTimeError(pc::kTypeMismatch);
  }
  if (auto* d = std::get_if<double>(&value)) return formatNumber(*d, f);
  if (auto* i = std::get_if<int16_t>(&value)) return formatNumber(*i, f);
  throw pc::RunTimeError(pc::kTypeMismatch);
}

}  // namespace

std::string applyTemplate(std::string_view tmpl, std::span<const TemplateValue> values) {
  std::string out;
  size_t pos = 0;
  size_t next = 0;
  bool templateHasField = nextField(tmpl, 0).has_value();
  while (true) {
    std::optional<Field> f = nextField(tmpl, pos);
    out.append(tmpl.substr(pos, (f ? f->begin : tmpl.size()) - pos));
    if (!f) {
      // End of the template: start again for the values still waiting.
      if (next == values.size() || !templateHasField) break;
      pos = 0;
      continue;
    }
    if (next == values.size()) break;
    out += formatValue(values[next++], *f);
    pos = f->end;
  }
  return out;
}

std::string applyTemplate(std::string_view tmpl, std::initializer_list<TemplateValue> values) {
  return applyTemplate(tmpl, std::span<const TemplateValue>(values.begin(), values.size()));
}
