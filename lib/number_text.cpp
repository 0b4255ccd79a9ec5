#include "lib/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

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
  } else if (size_t first = fraction.find_first_not_of('0'); first != std::string_view::npos) {
    magnitude = -static_cast<long>(first);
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

}  // namespace

double leadingNumber(std::string_view text) {
  NumberLexeme lex = scanNumber(text, skipBlanks(text, 0));
  return lex.hasDigits ? convert(lex.convertible) : 0.0;
}

bool parseWholeNumber(std::string_view text, double& value) {
  size_t start = skipBlanks(text, 0);
  if (start == text.size()) {
    value = 0.0;
    return true;
  }
  NumberLexeme lex = scanNumber(text, start);
  if (!lex.hasDigits || skipBlanks(text, lex.end) != text.size()) return false;
  double v = convert(lex.convertible);
  if (std::isinf(v)) return false;
  value = v;
  return true;
}
