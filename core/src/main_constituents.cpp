/*
 * Turns the text of a main constituent file into names, V0, u and f for one set of elements. A
 * main line gives six multipliers, a phase and a satellite count; the satellites on the lines
 * after it are summed as a complex number whose modulus is f and whose angle is u. The reader
 * fills the caller's table and reports each finished row, and a second entry point runs it over
 * bytes in memory and returns the rows as a vector. Records must be taken in order, since the
 * count on a main line decides how many following lines belong to it.
 */
#include "helixor/core/main_constituents.h"

#include <cmath>
#include <string>

#include "helixor/core/angles.h"
#include "helixor/core/errors.h"
#include "helixor/core/number_text.h"
#include "helixor/core/tide_file_layout.h"
#include "helixor/core/tide_file_reader.h"
#include "int16.h"

using tide::DataFileDamaged;
using tide::leadingNumber;
using tide::detail::toInt16;

namespace tide {

namespace {

using tide::trig::kDegreesPerRadian;
using tide::trig::kTwoPi;

double fieldValue(std::string_view line, tidefile::Columns c) {
  return leadingNumber(tidefile::columnsOf(line, c.first, c.last));
}

// Throws ArithmeticOverflow when the rounded number does not fit 16 bits; halves go to the even
// side, 2.5 to 2 and 3.5 to 4.
int roundedField(std::string_view line, tidefile::Columns c) {
  return toInt16(fieldValue(line, c));
}

std::string nameOf(std::string_view line) {
  return std::string(tidefile::columnsOf(line, tidefile::kName.first, tidefile::kName.last));
}

// Columns count from 1, so column 1 is line[0]. Past the end of a short line the answer is a
// blank, so a missing mark reads as no mark.
char columnChar(std::string_view line, int column) {
  return static_cast<size_t>(column) <= line.size() ? line[static_cast<size_t>(column - 1)] : ' ';
}

// Whether a line can be a main line as the reader takes its fields: blanks around the name
// (columns 1-6 and 11-12, where a byte-order mark or a shifted line puts other bytes),
// each multiplier and the satellite count a whole number in the columns read, with the
// columns of the field the reader skips blank (a sign or digit there would be lost). A
// satellite line is none: its phases (".50") fall into the multiplier fields.
bool isMainLine(std::string_view line) {
  using namespace tidefile;
  auto numberIn = [&](Columns field, Columns read) {
    return blankColumns(line, field.first, read.first - 1) &&
           holdsWholeNumber(columnsOf(line, read.first, read.last));
  };
  if (!blankColumns(line, 1, kName.first - 1) ||
      !blankColumns(line, kName.last + 1, kMultiplierField[0].first - 1))
    return false;
  for (int m = 0; m < 6; ++m)
    if (!numberIn(kMultiplierField[m], kMultiplier[m])) return false;
  return numberIn(kSatelliteCountField, kSatelliteCount);
}

// The ratio of satellite j as the build treats its latitude mark.
double satelliteRatio(std::string_view line, const tidefile::SatelliteColumns& sc,
                      const LatitudeFactors& factors, SatelliteTreatment treatment) {
  double r = fieldValue(line, sc.ratio);
  // Without the mark R, or with a digit other than 1 or 2, the ratio is used as read under every
  // treatment, omit included.
  if (columnChar(line, sc.mark) != 'R') return r;
  char digit = columnChar(line, sc.markDigit);
  if (digit != '1' && digit != '2') return r;
  switch (treatment) {
    case SatelliteTreatment::latitudeFactors:
      return r * (digit == '1' ? factors.R1 : factors.R2);
    case SatelliteTreatment::omit:
      return 0;
    case SatelliteTreatment::fixedFactors:
      return r * (digit == '1' ? kFixedR1 : kFixedR2);
  }
  return r;
}

}  // namespace

int readMainConstituentRecords(tidefile::LineSource& records, ConstituentTable& table,
                               const ElementsRecord& e, const LatitudeFactors& factors,
                               SatelliteTreatment treatment,
                               const std::function<void(int)>& rowDone) {
  // The second full turn leaves the angle the same; with s and h in [0, 2 pi) it keeps the
  // argument positive.
  const double tau = tide::trig::reduce2Pi(kTwoPi - e.s + e.h + kTwoPi);
  int k = 0;
  long lineNumber = 0;
  std::string line, sat;  // reused for every record
  while (!records.atEnd()) {
    // Rows start at 1, so k is also the number of rows filled and entry[0] is not written. The
    // test comes before the increment: exactly kEntries rows pass, and a further record throws.
    if (k == ConstituentTable::kEntries) throw DataFileDamaged(kTableFullMessage, records.name());
    ++k;
    ConstituentEntry& entry = table.entry[k];
    records.readLine(line);
    ++lineNumber;
    if (!isMainLine(line))
      throw DataFileDamaged(
          "LINE " + std::to_string(lineNumber) + " IS NOT A MAIN CONSTITUENT LINE", records.name());
    entry.name = nameOf(line);
    int d[6];
    for (int m = 0; m < 6; ++m) d[m] = roundedField(line, tidefile::kMultiplier[m]);
    double phase = fieldValue(line, tidefile::kPhase);
    int satellites = roundedField(line, tidefile::kSatelliteCount);
    // A negative count would otherwise act like zero below, and satellite lines after it would be
    // taken for main lines.
    if (satellites < 0)
      throw DataFileDamaged("CONSTITUENT " + entry.name + " HAS A NEGATIVE SATELLITE COUNT " +
                                std::to_string(satellites),
                            records.name());

    // N enters with a minus sign, here and in the satellite angles. Phases are in turns: 0.25 adds
    // a quarter of 2 pi.
    double v = d[0] * tau + d[1] * e.s + d[2] * e.h + d[3] * e.p - d[4] * e.N + d[5] * e.p1 +
               phase * kTwoPi;
    entry.V0 = tide::trig::reduce2Pi(v) * kDegreesPerRadian;

    // The constituent itself is the unit vector (1, 0), so without satellites f is 1 and u is 0.
    double c = 1, s = 0;
    if (satellites > 0) {
      // Rounds up to whole lines of three: 4 satellites give (4 + 2) / 3 = 2 lines. The 3 here and
      // in the break below must agree with kSatellitesPerLine.
      const int lines = (satellites + 2) / 3;
      for (int l = 1; l <= lines; ++l) {
        records.readLine(sat);
        ++lineNumber;
        if (nameOf(sat) != entry.name)
          throw DataFileDamaged("CONSTITUENT NAMES DISAGREE", records.name());
        for (int j = 1; j <= tidefile::kSatellitesPerLine; ++j) {
          const tidefile::SatelliteColumns sc = tidefile::satelliteColumns(j);
          double a = fieldValue(sat, sc.dp) * e.p - fieldValue(sat, sc.dN) * e.N +
                     fieldValue(sat, sc.dp1) * e.p1 + fieldValue(sat, sc.phase) * kTwoPi;
          double r = satelliteRatio(sat, sc, factors, treatment);
          c = c + r * std::cos(a);
          s = s + r * std::sin(a);
          // Stops at the last satellite of a partly filled line: of 4, the last has l = 2 and j =
          // 1, 3 * 1 + 1 = 4.
          if (3 * (l - 1) + j == satellites) break;
        }
      }
    }
    entry.f = std::sqrt(c * c + s * s);
    entry.u = tide::trig::atan2Rad(s, c) * kDegreesPerRadian;
    rowDone(k);
  }
  return k;
}

// Table row k becomes element k - 1 of the result, as the unused entry 0 is left out.
std::vector<ConstituentEntry> mainConstituentsOf(const std::string& fileBytes,
                                                 const ElementsRecord& e,
                                                 const LatitudeFactors& factors,
                                                 SatelliteTreatment treatment) {
  tidefile::TextLines records(fileBytes);
  ConstituentTable table;
  int last = readMainConstituentRecords(records, table, e, factors, treatment, [](int) {});
  return std::vector<ConstituentEntry>(table.entry.begin() + 1, table.entry.begin() + 1 + last);
}

}  // namespace tide
