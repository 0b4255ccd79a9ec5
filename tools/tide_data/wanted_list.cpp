/*
 * Reads the constituent list line by line and sorts each entry by its shape into mains,
 * shallow-water combinations or bare names. Combinations go through a small left-to-right scan of
 * signs, coefficients and names. Every record keeps its line number so that later checks can point
 * back to the list. Whether a component exists among the mains is not checked here.
 */
#include "tools/tide_data/wanted_list.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "tools/tide_data/words.h"

namespace {

using tidedata::words;

// A coefficient: a whole number word without a sign of its own.
bool wholeNumber(const std::string& w, double& v) {
  return !w.empty() && w[0] != '+' && tidedata::wholeNumber(w, v);
}

[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("constituent list line " + std::to_string(line) + ": " + what);
}

void checkName(const std::string& name, int line) {
  if (name.empty() || name.size() > 4) fail(line, "a name has 1 to 4 characters: " + name);
}

WantedShallow shallowOf(const std::vector<std::string>& w, int line) {
  WantedShallow s;
  s.name = w[0];
  s.line = line;
  checkName(s.name, line);
  size_t i = 2;
  bool negative = false;
  bool expectSign = false;  // after a component
  bool signed_ = false;     // a sign waits for its component
  while (i < w.size()) {
    if (w[i] == "+" || w[i] == "-") {
      // A sign is accepted before the first component or straight after one, so "X = - M2 + S2"
      // passes and "M2 + - S2" fails.
      if (signed_ || (!expectSign && !s.components.empty())) fail(line, "two signs in a row");
      negative = w[i] == "-";
      expectSign = false;
      signed_ = true;
      ++i;
      continue;
    }
    if (expectSign) fail(line, "a sign must separate the components");
    ShallowComponent c;
    double v = 1;
    std::string magnitude = "1";
    // A number counts as a coefficient when a word other than a sign follows it. In "2SM2 = 2 S2 -
    // M2" the 2 goes with S2, giving 2 and -1; a number standing last is taken as a name.
    if (i + 1 < w.size() && wholeNumber(w[i], v) && w[i + 1] != "+" && w[i + 1] != "-") {
      magnitude = w[i];
      ++i;
    }
    c.coefficient = negative ? -v : v;
    c.coefficientText = negative ? "-" + magnitude : magnitude;
    c.name = w[i];
    checkName(c.name, line);
    s.components.push_back(c);
    negative = false;
    expectSign = true;
    signed_ = false;
    ++i;
  }
  if (s.components.empty()) fail(line, "no components");
  if (!expectSign) fail(line, "a sign without a component");
  return s;
}

}  // namespace

WantedList parseWantedList(std::string_view text) {
  WantedList list;
  std::istringstream in{std::string(text)};
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before blank and comment lines are skipped, so messages match the text's own
    // numbering.
    ++lineNumber;
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    // Must come before the word counts: "X = M2" also has three words and would otherwise be read
    // as a main constituent.
    if (w.size() >= 2 && w[1] == "=") {
      list.shallow.push_back(shallowOf(w, lineNumber));
      continue;
    }
    if (w.size() == 1) {
      list.byName.push_back({w[0], lineNumber});
      continue;
    }
    if (w.size() < 2 || w.size() > 3)
      fail(lineNumber, "expected NAME DDD.DDD [radiational | conventional]");
    WantedMain m;
    m.name = w[0];
    m.doodson = w[1];
    m.line = lineNumber;
    checkName(m.name, lineNumber);
    if (w.size() == 3) {
      if (w[2] != "radiational" && w[2] != "conventional") fail(lineNumber, "unknown note " + w[2]);
      m.radiational = w[2] == "radiational";
      m.conventional = w[2] == "conventional";
    }
    list.mains.push_back(m);
  }
  return list;
}
