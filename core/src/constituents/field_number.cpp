#include "helixor/core/constituents/field_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace tide {

namespace tidefile {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

struct NumberLexeme {
  size_t end = 0;           // one past the last character that belongs to the number
  bool hasDigits = false;   // at least one mantissa digit
  std::string convertible;  // the number as from_chars reads it (E exponent, no empty one)
};

// Scans a number starting exactly at `pos`: sign, digits, point and digits, exponent.
// An exponent letter continues the number even without digits after it ("12E" is 12).
NumberLexeme scanNumber(std::string_view text, size_t pos) {
  NumberLexeme lex;
  size_t i = pos;
  const size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissaStart = i;
  while (i < n && isDigit(text[i])) ++i;
  bool digitsBefore = i > mantissaStart;
  bool digitsAfter = false;
  if (i < n && text[i] == '.') {
    ++i;
    size_t fractionStart = i;
    while (i < n && isDigit(text[i])) ++i;
    digitsAfter = i > fractionStart;
  }
  if (!digitsBefore && !digitsAfter) return lex;  // a sign or point alone is no number
  lex.hasDigits = true;
  // from_chars takes no leading '+'.
  size_t copyFrom = text[pos] == '+' ? pos + 1 : pos;
  lex.convertible.assign(text.substr(copyFrom, i - copyFrom));
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t exponentStart = i;
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = i;
    while (i < n && isDigit(text[i])) ++i;
    if (i > exponentDigits) {
      lex.convertible += 'E';
      lex.convertible.append(text.substr(exponentStart + 1, i - exponentStart - 1));
    }
  }
  lex.end = i;
  return lex;
}

// The decimal magnitude m of a nonzero number (its value lies in [10^(m-1), 10^m)), read
// from the digits so that an out-of-range conversion can tell overflow from underflow.
long magnitudeOf(std::string_view number) {
  if (number.front() == '-') number.remove_prefix(1);
  size_t exponentAt = number.find('E');
  std::string_view mantissa = number.substr(0, exponentAt);
  size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : mantissa.substr(point + 1);
  long magnitude = 0;
  if (size_t first = whole.find_first_not_of('0'); first != std::string_view::npos) {
    magnitude = static_cast<long>(whole.size() - first);
  } else if (size_t firstOfFraction = fraction.find_first_not_of('0');
             firstOfFraction != std::string_view::npos) {
    magnitude = -static_cast<long>(firstOfFraction);
  }
  long exponent = 0;
  if (exponentAt != std::string_view::npos) {
    std::string_view digits = number.substr(exponentAt + 1);
    bool negative = digits.front() == '-';
    if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
    for (char c : digits) {
      if (exponent < 1000000) exponent = exponent * 10 + (c - '0');  // saturates
    }
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent;
}

double convert(const std::string& number) {
  double value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                   std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when out of range: tell overflow from underflow.
    bool negative = number[0] == '-';
    if (magnitudeOf(number) > 0) {
      value = std::numeric_limits<double>::infinity();
    } else {
      value = 0.0;
    }
    if (negative) value = -value;
  }
  return value;
}

size_t skipBlanks(std::string_view text, size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return pos;
}

// Exact powers of ten: every one up to 10^22 is a double.
constexpr double kExactPowerOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short number without exponent ("-12.5", " .0123"), read straight from the
// text: digits m and d decimals give m / 10^d, both exact doubles when m < 2^53 and d <= 22,
// so the one division rounds correctly, as the full conversion does (Clinger's fast path).
// False, and nothing read, for any other form.
bool shortDecimal(std::string_view text, size_t pos, double& value) {
  const size_t n = text.size();
  bool negative = false;
  if (pos < n && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  uint64_t mantissa = 0;
  int decimals = 0, digits = 0;
  bool point = false;
  for (; pos < n; ++pos) {
    const unsigned d = static_cast<unsigned char>(text[pos]) - unsigned{'0'};
    if (d <= 9) {
      if (++digits > 19) return false;  // past what 64 bits hold
      mantissa = mantissa * 10 + d;
      decimals += point;
    } else if (text[pos] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) {  // a sign or point alone is no number
    value = 0.0;
    return true;
  }
  if (pos < n && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd'))
    return false;
  if (mantissa > (uint64_t{1} << 53) || decimals > 22) return false;
  const double magnitude = static_cast<double>(mantissa) / kExactPowerOfTen[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

FieldNumber readFieldNumber(std::string_view text) {
  const NumberLexeme lex = scanNumber(text, skipBlanks(text, 0));
  if (!lex.hasDigits) return {};
  return {convert(lex.convertible), lex.end, true};
}

double fieldNumber(std::string_view text) {
  double fast = 0;
  if (shortDecimal(text, skipBlanks(text, 0), fast)) return fast;
  return readFieldNumber(text).value;
}

}  // namespace tidefile

}  // namespace tide
