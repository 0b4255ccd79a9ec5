/*
 * Reads the catalogue text into checked records and converts between Doodson numbers and
 * multipliers. parseCatalogue cuts the text into lines and fields, and keeps a term only when its
 * degree, order and Doodson number are consistent with its multipliers; the first bad line ends
 * the whole reading with an exception. The two conversions are inverses and share the offset of 5
 * on every digit but the first.
 */
#include "tools/tide_data/catalogue.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "tools/tide_data/words.h"

namespace {

using tidedata::words;

int integerOf(const std::string& w, int line) {
  int v = 0;
  if (!tidedata::wholeNumber(w, v))
    throw std::runtime_error("catalogue line " + std::to_string(line) + ": not an integer: " + w);
  return v;
}

double realOf(const std::string& w, int line) {
  double v = 0;
  if (!tidedata::wholeNumber(w, v))
    throw std::runtime_error("catalogue line " + std::to_string(line) + ": not a number: " + w);
  return v;
}

int doodsonDigit(char c) {
  if (c == 'X') return 10;
  if (c < '0' || c > '9') throw std::runtime_error(std::string("bad Doodson digit ") + c);
  return c - '0';
}

char doodsonChar(int d) {
  if (d == 10) return 'X';
  // With the offset added, the first multiplier may run from 0 to 10 and the others from -5 to 5.
  if (d < 0 || d > 10) throw std::runtime_error("multiplier out of the Doodson range");
  return static_cast<char>('0' + d);
}

}  // namespace

Multipliers doodsonMultipliers(std::string_view number) {
  if (number.size() != 7 || number[3] != '.')
    throw std::runtime_error("bad Doodson number " + std::string(number));
  const char digits[6] = {number[0], number[1], number[2], number[4], number[5], number[6]};
  Multipliers k{};
  // For example "273.655" gives {2, 2, -2, 1, 0, 0}, and an X in the second place gives 10 - 5 =
  // 5.
  for (int i = 0; i < 6; ++i) k[i] = doodsonDigit(digits[i]) - (i == 0 ? 0 : 5);
  return k;
}

std::string doodsonNumber(const Multipliers& k) {
  std::string s(7, '.');
  const int at[6] = {0, 1, 2, 4, 5, 6};
  for (int i = 0; i < 6; ++i) s[at[i]] = doodsonChar(k[i] + (i == 0 ? 0 : 5));
  return s;
}

bool sameGroup(const Multipliers& a, const Multipliers& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

std::vector<CatalogueTerm> parseCatalogue(std::string_view text) {
  std::vector<CatalogueTerm> terms;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Without a final line feed, end is the text's size, so this steps past it and the loop ends.
    pos = end + 1;
    // Counted before the header and blank lines are skipped, so that messages give the line as an
    // editor shows it.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (lineNumber == 1) continue;  // header
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    if (w.size() != 9)
      throw std::runtime_error("catalogue line " + std::to_string(lineNumber) +
                               ": expected 9 fields");
    CatalogueTerm t;
    t.line = lineNumber;
    t.degree = integerOf(w[0], lineNumber);
    for (int i = 0; i < 6; ++i) t.k[i] = integerOf(w[1 + i], lineNumber);
    t.amplitudeText = w[7];
    t.amplitude = realOf(w[7], lineNumber);
    t.doodson = w[8];
    if (t.degree != 2 && t.degree != 3)
      throw std::runtime_error("catalogue line " + std::to_string(lineNumber) + ": degree");
    // The latitude functions exist only for orders from 0 to the degree, and later steps call them
    // with this pair.
    if (t.order() < 0 || t.order() > t.degree)
      throw std::runtime_error("catalogue line " + std::to_string(lineNumber) + ": order");
    if (doodsonMultipliers(t.doodson) != t.k)
      throw std::runtime_error("catalogue line " + std::to_string(lineNumber) +
                               ": Doodson number disagrees with the multipliers");
    terms.push_back(t);
  }
  return terms;
}
