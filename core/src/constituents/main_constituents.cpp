/*
 * Reads the main constituent records and computes V0, u and f for each from the astronomical
 * elements. A record is one main line, followed by satellite lines of up to three satellites each
 * when its count is above zero. V0 comes from the main line's multipliers and phase, while u and f
 * come from the vector sum of the satellites. Each entry is complete in the table before rowDone
 * is told its index.
 */
#include "helixor/core/constituents/main_constituents.h"

#include <cmath>
#include <string>

#include "helixor/core/astro/angles.h"
#include "helixor/core/constituents/field_number.h"
#include "helixor/core/constituents/tide_file_layout.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"
#include "int16.h"
#include "record_checks.h"

using tide::DataFileDamaged;
using tide::detail::toInt16;
using tide::tidefile::fieldNumber;

namespace tide {

namespace {

using tide::trig::kDegreesPerRadian;
using tide::trig::kTwoPi;

double fieldValue(std::string_view line, tidefile::Columns c) {
  return fieldNumber(tidefile::columnsOf(line, c.first, c.last));
}

int roundedField(std::string_view line, tidefile::Columns c, const std::string& file,
                 long lineNumber, const char* field) {
  return toInt16(fieldValue(line, c), file, lineNumber, field);
}

std::string nameOf(std::string_view line) {
  return std::string(tidefile::columnsOf(line, tidefile::kName.first, tidefile::kName.last));
}

// Columns count from 1, and one past the end of a short line reads as a blank.
char columnChar(std::string_view line, int column) {
  return static_cast<size_t>(column) <= line.size() ? line[static_cast<size_t>(column - 1)] : ' ';
}

// The ratio of satellite j as the build treats its latitude mark.
double satelliteRatio(std::string_view line, const tidefile::SatelliteColumns& sc,
                      const LatitudeFactors& factors, Nodal treatment) {
  // Only a ratio marked R with digit 1 or 2 depends on the treatment; others are returned as read,
  // even under Nodal::omit. Nodal::formulas also leaves a marked ratio as read.
  double r = fieldValue(line, sc.ratio);
  if (columnChar(line, sc.mark) != 'R') return r;
  char digit = columnChar(line, sc.markDigit);
  if (digit != '1' && digit != '2') return r;
  switch (treatment) {
    case Nodal::satellites:
      return r * (digit == '1' ? factors.R1 : factors.R2);
    case Nodal::omit:
      return 0;
    case Nodal::fixed:
      return r * (digit == '1' ? kFixedR1 : kFixedR2);
    case Nodal::formulas:
      break;
  }
  return r;
}

}  // namespace

// Fills entries 1 to k and returns k, the number of records read.
int readMainConstituentRecords(tidefile::LineSource& records, ConstituentTable& table,
                               const ElementsRecord& e, const LatitudeFactors& factors,
                               Nodal treatment, const std::function<void(int)>& rowDone,
                               const TableLimits& limits) {
  // The added whole turns leave the angle unchanged and keep the sum positive when s and h lie
  // within one turn.
  const double tau = tide::trig::reduce2Pi(kTwoPi - e.s + e.h + kTwoPi);
  int k = 0;
  long lineNumber = 0;
  std::string line, sat;  // reused for every record
  while (!records.atEnd()) {
    // Checked before reading, so lineNumber + 1 names the record that finds no room. A limit of 0
    // means no limit.
    if (limits.entries > 0 && k == limits.entries)
      throw TableFull(limits.entries, records.name(), lineNumber + 1);
    ++k;
    ConstituentEntry& entry = table.at(k);
    records.readLine(line);
    ++lineNumber;
    detail::checkMainLine(line, lineNumber, records.name());
    entry.name = nameOf(line);
    int d[6];
    for (int m = 0; m < 6; ++m)
      d[m] =
          roundedField(line, tidefile::kMultiplier[m], records.name(), lineNumber, "a multiplier");
    double phase = fieldValue(line, tidefile::kPhase);
    int satellites = roundedField(line, tidefile::kSatelliteCount, records.name(), lineNumber,
                                  "the satellite count");
    detail::checkSatelliteCount(entry.name, satellites, records.name(), lineNumber);

    // N enters with a minus sign here and in the satellite angles below. The phase is a fraction
    // of a turn: 0.75 adds 270 degrees.
    double v = d[0] * tau + d[1] * e.s + d[2] * e.h + d[3] * e.p - d[4] * e.N + d[5] * e.p1 +
               phase * kTwoPi;
    entry.V0 = tide::trig::reduce2Pi(v) * kDegreesPerRadian;

    // The sum starts from the constituent itself, a unit vector at angle zero, so without
    // satellites f stays 1 and u 0.
    double c = 1, s = 0;
    if (satellites > 0) {
      // Rounds up to whole lines: 4 satellites take 2 lines, and the count test below leaves the
      // second after its first satellite.
      const int lines = (satellites + 2) / 3;
      for (int l = 1; l <= lines; ++l) {
        records.readLine(sat);
        ++lineNumber;
        if (nameOf(sat) != entry.name)
          throw DataFileDamaged("CONSTITUENT NAMES DISAGREE", records.name(), lineNumber);
        for (int j = 1; j <= tidefile::kSatellitesPerLine; ++j) {
          const tidefile::SatelliteColumns sc = tidefile::satelliteColumns(j);
          double a = fieldValue(sat, sc.dp) * e.p - fieldValue(sat, sc.dN) * e.N +
                     fieldValue(sat, sc.dp1) * e.p1 + fieldValue(sat, sc.phase) * kTwoPi;
          double r = satelliteRatio(sat, sc, factors, treatment);
          c = c + r * std::cos(a);
          s = s + r * std::sin(a);
          if (3 * (l - 1) + j == satellites) break;
        }
      }
    }
    // One satellite of ratio 0.1 at 90 degrees gives c = 1 and s = 0.1, hence f of about 1.005 and
    // u of about 5.7 degrees.
    entry.f = std::sqrt(c * c + s * s);
    entry.u = tide::trig::atan2Rad(s, c) * kDegreesPerRadian;
    rowDone(k);
  }
  return k;
}

std::vector<ConstituentEntry> mainConstituentsOf(const std::string& fileBytes,
                                                 const ElementsRecord& e,
                                                 const LatitudeFactors& factors, Nodal treatment) {
  tidefile::TextLines records(fileBytes);
  ConstituentTable table;
  const int last = readMainConstituentRecords(records, table, e, factors, treatment, [](int) {});
  // Entry 0 is not a record, so the copy starts at 1.
  return std::vector<ConstituentEntry>(table.entry.begin() + 1, table.entry.begin() + 1 + last);
}

}  // namespace tide
