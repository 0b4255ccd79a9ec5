#include "lib/templates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/pc_error.h"

namespace lib {

namespace {

using Field = PreparedTemplate::Field;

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

using Decimal = DecimalDigits;

// The correctly rounded digits by the printing routine, for any magnitude.
Decimal sixteenDigitsPrinted(double magnitude) {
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

constexpr uint64_t kPowerOfTen[20] = {1,
                                      10,
                                      100,
                                      1000,
                                      10000,
                                      100000,
                                      1000000,
                                      10000000,
                                      100000000,
                                      1000000000,
                                      10000000000,
                                      100000000000,
                                      1000000000000,
                                      10000000000000,
                                      100000000000000,
                                      1000000000000000,
                                      10000000000000000,
                                      100000000000000000,
                                      1000000000000000000,
                                      10000000000000000000u};

// x = M 2^-s exactly; the 16 digits are round(M 10^k / 2^s) with k = 15 - E for the
// decimal exponent E of x. In 1e-4 <= x < 1e15 the product M 10^k stays below 2^117 and
// the shift below 128, so 128-bit integers give the exact quotient and remainder.
bool sixteenDigitsExact(double x, Decimal& d) {
  if (!(x >= 1e-4 && x < 1e15)) return false;
  // A normal double: x = (2^52 + fraction bits) 2^(biased exponent - 1075).
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int shift = 1075 - static_cast<int>(bits >> 52);  // x = mantissa 2^-shift, shift > 0
  // A first estimate of E from the doubles nearest the powers of ten.
  static constexpr double kBound[19] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4, 1e5,
                                        1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14};
  int E = -4;
  while (E < 14 && x >= kBound[E + 5]) ++E;
  using Wide = unsigned __int128;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int k = 15 - E;
    if (k < 1 || k > 19) return false;
    const Wide product = static_cast<Wide>(mantissa) * kPowerOfTen[k];
    uint64_t digits = static_cast<uint64_t>(product >> shift);
    // A first estimate of E may be one off; the digit count tells.
    if (digits < kPowerOfTen[15]) {
      --E;
      continue;
    }
    if (digits >= kPowerOfTen[16]) {
      ++E;
      continue;
    }
    const Wide remainder = product & ((static_cast<Wide>(1) << shift) - 1);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (digits & 1))) ++digits;
    if (digits == kPowerOfTen[16]) {
      digits = kPowerOfTen[15];
      ++E;
    }
    // Two halves of eight digits each, two digits at a time in 32-bit arithmetic.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    uint32_t high = static_cast<uint32_t>(digits / 100000000);
    uint32_t low = static_cast<uint32_t>(digits % 100000000);
    for (int i = 6; i >= 0; i -= 2) {
      std::memcpy(&d.digits[i], &kPairs[2 * (high % 100)], 2);
      std::memcpy(&d.digits[i + 8], &kPairs[2 * (low % 100)], 2);
      high /= 100;
      low /= 100;
    }
    d.count = 16;
    d.pointPos = E + 1;
    return true;
  }
  return false;
}

// At most 16 significant digits, rounded to nearest from the exact binary value.
Decimal sixteenDigits(double magnitude) {
  Decimal d;
  if (magnitude == 0) {  // as printed: sixteen zeros, one before the point
    d.digits.fill('0');
    d.count = 16;
    d.pointPos = 1;
    return d;
  }
  if (sixteenDigitsExact(magnitude, d)) return d;
  return sixteenDigitsPrinted(magnitude);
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

// The "%" form for a value that misses its field by five positions or more:
// P - 1 integer digits, the decimals and a "D" exponent.
std::string exponentialForm(const Decimal& value, const Field& f, bool showSign, char sign) {
  // A field with no position before the point (".##") keeps no integer digit; one with
  // no digit at all keeps one. No template of the suite gets to either.
  int intCount = std::max(f.intPositions - 1, 0);
  if (intCount + f.decimals <= 0) intCount = 1;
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

// Appends the text of x in field f. The digits are generated once, in sixteenDigits;
// rounding and layout only pick from them, into one buffer appended at the end.
void formatNumber(std::string& out, double x, const Field& f) {
  if (!std::isfinite(x)) throw pc::RunTimeError(pc::kOverflow);
  bool negative = x < 0;
  bool showSign = f.plusSign || negative;
  char sign = negative ? '-' : '+';
  const Decimal exact = sixteenDigits(std::fabs(x));
  const Decimal r = roundToDigits(exact, exact.pointPos + f.decimals);
  // The integer digits without leading zeros: r.digits from `first` to r.pointPos.
  int first = 0;
  while (first < r.pointPos && digitAt(r, first) == '0') ++first;
  int k = r.pointPos > first ? r.pointPos - first : 0;
  int needed = k + (showSign ? 1 : 0);
  int surplus = needed - f.intPositions;
  if (surplus >= 5) {
    out += exponentialForm(exact, f, showSign, sign);
    return;
  }
  char buf[64];
  size_t n = 0;
  auto put = [&](char c) {
    if (n == sizeof buf) {
      out.append(buf, n);
      n = 0;
    }
    buf[n++] = c;
  };
  if (surplus > 0) {
    put('%');
  } else {
    bool leadingZero = k == 0 && surplus < 0;
    for (int i = f.intPositions - needed - (leadingZero ? 1 : 0); i > 0; --i) put(' ');
    if (leadingZero) {
      if (showSign) put(sign);
      showSign = false;
      put('0');
    }
  }
  if (showSign) put(sign);
  const int stored = std::min(r.pointPos, r.count);
  for (int i = first; i < stored; ++i) put(r.digits[i]);
  for (int i = std::max(first, stored); i < r.pointPos; ++i) put('0');
  if (f.hasPoint) {
    put('.');
    for (int i = r.pointPos; i < r.pointPos + f.decimals; ++i) put(digitAt(r, i));
  }
  out.append(buf, n);
}

void formatText(std::string& out, const std::string& text, const Field& f) {
  const size_t n = std::min(text.size(), f.textWidth);
  out.append(text, 0, n);
  out.append(f.textWidth - n, ' ');
}

void formatValue(std::string& out, const TemplateValue& value, const Field& f) {
  if (f.isText) {
    if (auto* s = std::get_if<std::string>(&value)) return formatText(out, *s, f);
    throw pc::RunTimeError(pc::kTypeMismatch);
  }
  if (auto* d = std::get_if<double>(&value)) return formatNumber(out, *d, f);
  if (auto* i = std::get_if<int16_t>(&value)) return formatNumber(out, *i, f);
  throw pc::RunTimeError(pc::kTypeMismatch);
}

}  // namespace

DecimalDigits sixteenSignificantDigits(double magnitude) {
  return sixteenDigits(magnitude);
}

PreparedTemplate::PreparedTemplate(std::string_view tmpl) : text_(tmpl) {
  for (size_t pos = 0;;) {
    std::optional<Field> f = nextField(text_, pos);
    if (!f) break;
    fields_.push_back(*f);
    pos = f->end;
  }
}

void PreparedTemplate::appendTo(std::string& out, std::span<const TemplateValue> values) const {
  const std::string_view t = text_;
  size_t pos = 0, next = 0, field = 0;
  while (true) {
    if (field == fields_.size()) {
      out.append(t.substr(pos));
      // End of the template: start again for the values still waiting.
      if (next == values.size() || fields_.empty()) break;
      pos = 0;
      field = 0;
      continue;
    }
    const Field& f = fields_[field++];
    out.append(t.substr(pos, f.begin - pos));
    if (next == values.size()) break;
    formatValue(out, values[next++], f);
    pos = f.end;
  }
}

std::string PreparedTemplate::apply(std::initializer_list<TemplateValue> values) const {
  std::string out;
  appendTo(out, std::span<const TemplateValue>(values.begin(), values.size()));
  return out;
}

std::string applyTemplate(std::string_view tmpl, std::span<const TemplateValue> values) {
  std::string out;
  PreparedTemplate(tmpl).appendTo(out, values);
  return out;
}

std::string applyTemplate(std::string_view tmpl, std::initializer_list<TemplateValue> values) {
  return applyTemplate(tmpl, std::span<const TemplateValue>(values.begin(), values.size()));
}

}  // namespace lib
