/*
 * Formats derived records as fixed-column text. LineBuilder places each field by the layout's
 * 1-based columns and throws when a field is too wide or meets one already written, so a layout
 * mistake stops the run instead of producing a shifted file. Multipliers, phases and coefficients
 * are also read back with the program's own fieldNumber before the line is returned.
 */
#include "tools/tide_data/tide_file_writer.h"

#include <cstdio>
#include <stdexcept>

#include "helixor/core/constituents/field_number.h"
#include "helixor/core/constituents/tide_file_layout.h"

using tide::tidefile::fieldNumber;

namespace {

// One line of a data file, filled field by field at the layout's columns.
class LineBuilder {
 public:
  // Text right-aligned in the columns (numbers).
  void right(tide::tidefile::Columns c, const std::string& text) {
    if (static_cast<int>(text.size()) > c.width())
      throw std::logic_error("'" + text + "' does not fit columns " + std::to_string(c.first) +
                             "-" + std::to_string(c.last));
    // With c.last = 15, a text of 3 characters starts at column 15 - 3 + 1 = 13.
    put(c.last - static_cast<int>(text.size()) + 1, text);
  }
  // Text left-aligned from the first column (names, provenance).
  void left(tide::tidefile::Columns c, const std::string& text) {
    if (static_cast<int>(text.size()) > c.width()) throw std::logic_error("name too long");
    put(c.first, text);
  }
  // Has no width to check against; only an overlap with earlier text is caught.
  void at(int column, const std::string& text) { put(column, text); }
  std::string text() const {
    std::string s = line_;
    // On a line of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole line is erased and just the line end remains.
    s.erase(s.find_last_not_of(' ') + 1);
    return s + "\r\n";
  }

 private:
  void put(int column, const std::string& text) {
    size_t from = static_cast<size_t>(column - 1);
    // Gaps are filled with blanks, and a blank counts as free. Fields may therefore be placed in
    // any order, and the blank padding of an earlier gap does not clash.
    if (line_.size() < from + text.size()) line_.resize(from + text.size(), ' ');
    for (size_t i = 0; i < text.size(); ++i) {
      if (line_[from + i] != ' ') throw std::logic_error("fields overlap at " + text);
      line_[from + i] = text[i];
    }
  }
  std::string line_;
};

std::string integerText(int v) {
  return std::to_string(v);
}

// A phase of q quarter turns in cycles with two decimals: "0.25" or, without the leading
// zero, ".25".
std::string quarterTurnsText(int q, bool leadingZero) {
  // q is used as an index unchecked, so callers must pass 0 to 3, as the % 4 in
  // deriveMainConstituent ensures.
  static const char* const kText[4] = {"0.00", "0.25", "0.50", "0.75"};
  std::string s = kText[q];
  return leadingZero ? s : s.substr(1);
}

// Checks that the program reads the field text back as the value meant.
void expectReadsAs(const std::string& text, double value) {
  // The comparison can be exact because integers and quarters have exact binary values.
  if (fieldNumber(text) != value)
    throw std::logic_error("field '" + text + "' does not read back as intended");
}

char markDigit(LatitudeMark m) {
  // Anything but r1 gives '2', so this may be called for marked satellites only.
  return m == LatitudeMark::r1 ? '1' : '2';
}

}  // namespace

std::string ratioText(double ratio) {
  // Written as a negation so that a NaN is refused too.
  if (!(ratio >= 0)) throw std::invalid_argument("ratios are written positive");
  // Tries the most decimals first and drops one until the text fits. 0.037312 gives "0.03731",
  // which fits as ".03731" without its zero; 12.3456 is too long with 5 and 4 decimals and ends as
  // "12.346".
  for (int decimals = 5; decimals >= 0; --decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, ratio);
    std::string s = buf;
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    if (s.size() <= 6) {
      // A positive ratio such as 0.000004 would become ".00000" and the satellite would silently
      // vanish. An exact 0 is let through.
      if (fieldNumber(s) == 0 && ratio > 0) throw std::logic_error("ratio rounds to 0");
      return s;
    }
  }
  throw std::invalid_argument("ratio too large for 6 columns");
}

std::string mainConstituentLines(const MainConstituent& c) {
  LineBuilder main;
  main.left(tide::tidefile::kName, c.name);
  for (int i = 0; i < 6; ++i) {
    main.right(tide::tidefile::kMultiplier[i], integerText(c.k[i]));
    expectReadsAs(integerText(c.k[i]), c.k[i]);
  }
  main.right(tide::tidefile::kPhase, quarterTurnsText(c.quarterTurns, true));
  const int count = static_cast<int>(c.satellites.size());
  main.right(tide::tidefile::kSatelliteCount, integerText(count));
  // Provenance, in columns the program does not read.
  std::string origin = doodsonNumber(c.k);
  if (c.mainTerm) {
    origin += "  " + c.mainTerm->amplitudeText;
    if (c.mainTerm->degree != 2) origin += "  degree " + std::to_string(c.mainTerm->degree);
  } else {
    origin += c.conventional ? "  conventional" : "  radiational";
  }
  // Starting at last + 3 leaves two blank columns after the count.
  main.at(tide::tidefile::kSatelliteCountField.last + 3, origin);

  std::string lines = main.text();
  // The number of lines is the count divided by kSatellitesPerLine, rounded up. Without satellites
  // the main line stands alone. The satellites are written in the order deriveMainConstituent
  // sorted them.
  for (int first = 0; first < count; first += tide::tidefile::kSatellitesPerLine) {
    LineBuilder line;
    line.left(tide::tidefile::kName, c.name);
    for (int j = 1; j <= tide::tidefile::kSatellitesPerLine && first + j - 1 < count; ++j) {
      const Satellite& s = c.satellites[static_cast<size_t>(first + j - 1)];
      const tide::tidefile::SatelliteColumns sc = tide::tidefile::satelliteColumns(j);
      line.right(sc.dp, integerText(s.dp));
      line.right(sc.dN, integerText(s.dN));
      line.right(sc.dp1, integerText(s.dp1));
      const std::string phase = quarterTurnsText(s.quarterTurns, false);
      expectReadsAs(phase, s.quarterTurns * 0.25);
      line.right(sc.phase, phase);
      line.right(sc.ratio, ratioText(s.ratio));
      if (s.mark != LatitudeMark::none) {
        line.at(sc.mark, "R");
        line.at(sc.markDigit, std::string(1, markDigit(s.mark)));
      }
    }
    lines += line.text();
  }
  return lines;
}

std::string shallowWaterLine(const WantedShallow& s) {
  // Checked first, since the layout is asked below for the columns of each component number.
  if (static_cast<int>(s.components.size()) > tide::tidefile::kMaxComponents)
    throw std::invalid_argument(s.name + ": too many components");
  LineBuilder line;
  line.left(tide::tidefile::kName, s.name);
  line.at(tide::tidefile::kComponentCountColumn,
          integerText(static_cast<int>(s.components.size())));
  for (size_t i = 0; i < s.components.size(); ++i) {
    const int j = static_cast<int>(i) + 1;
    const ShallowComponent& c = s.components[i];
    expectReadsAs(c.coefficientText, c.coefficient);
    // The list's own text is written, not a reformatted number, so the coefficient keeps the form
    // it was given.
    line.right(tide::tidefile::componentCoefficient(j), c.coefficientText);
    line.left(tide::tidefile::componentName(j), c.name);
  }
  return line.text();
}
