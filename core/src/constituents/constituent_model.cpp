/*
 * Reads the two constituent files into a ConstituentModel and derives the multipliers, speed and
 * Doodson number of its entries. The main file is read first, each record with its satellites,
 * because a compound's components are stored as indexes into the mains already read. One numbering
 * covers both kinds: the mains from 0, then the compounds. identity adds up a compound's
 * multipliers from its components and takes the speed from the rates of the mean elements at
 * J2000.
 */
#include "helixor/core/constituents/constituent_model.h"

#include <cmath>

#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/constituents/field_number.h"
#include "helixor/core/constituents/tide_file_layout.h"
#include "helixor/core/errors.h"
#include "int16.h"
#include "record_checks.h"

namespace tide {

namespace {

double fieldValue(std::string_view line, tidefile::Columns c) {
  return tidefile::fieldNumber(tidefile::columnsOf(line, c.first, c.last));
}

std::string nameOf(std::string_view line) {
  return std::string(tidefile::columnsOf(line, tidefile::kName.first, tidefile::kName.last));
}

// Columns count from 1. A column beyond the end of a short line reads as a blank.
char columnChar(std::string_view line, int column) {
  return static_cast<size_t>(column) <= line.size() ? line[static_cast<size_t>(column - 1)] : ' ';
}

// The derivative of a0 + a1 T + a2 T^2 + a3 T^3 at T, per day.
double rateAt(const double (&a)[4], double t) {
  return a[1] + 2 * a[2] * t + 3 * a[3] * t * t;
}

// Meant for 0 to 11, so that each value takes one character: 10 is X and 11 is E.
// doodsonNumberText checks the range first.
char digitOf(int v) {
  return v == 10 ? 'X' : v == 11 ? 'E' : static_cast<char>('0' + v);
}

}  // namespace

ArgumentRates argumentRatesJ2000() {
  const ElementPolynomials poly = loadElementPolynomials();
  const double t = 36525;  // JD 2451545.0 less JD 2415020
  ArgumentRates r{};
  // The rates of the polynomials are per day; dividing by 24 makes them per hour.
  r.s = rateAt(poly.a[0], t) / 24;
  r.h = rateAt(poly.a[1], t) / 24;
  r.p = rateAt(poly.a[2], t) / 24;
  r.p1 = rateAt(poly.a[3], t) / 24;
  // The sign is turned here because the fifth multiplier counts N' = -N, as the minus before N in
  // the arguments does.
  r.Nprime = -rateAt(poly.a[4], t) / 24;
  // 15 degrees an hour is one turn in a day; tau gains the rate of h and loses that of s.
  r.tau = 15 + r.h - r.s;
  return r;
}

// S2 with multipliers 2, 2, -2 gives 2(15 + h - s) + 2s - 2h, which is 30 degrees an hour: the
// rates of s and h cancel.
double constituentSpeed(const DoodsonMultipliers& k, const ArgumentRates& r) {
  return k[0] * r.tau + k[1] * r.s + k[2] * r.h + k[3] * r.p + k[4] * r.Nprime + k[5] * r.p1;
}

// Five is added to each multiplier but the first, so that small negative ones can be written. S2
// with 2, 2, -2, 0, 0, 0 becomes 273.555. The first must lie in 0 to 11 and the others in -5 to 6,
// or there is no text.
std::optional<std::string> doodsonNumberText(const DoodsonMultipliers& k) {
  std::string text;
  for (size_t m = 0; m < 6; ++m) {
    const int v = m == 0 ? k[m] : k[m] + 5;
    if (v < 0 || v > 11) return std::nullopt;
    text += digitOf(v);
    if (m == 2) text += '.';
  }
  return text;
}

ConstituentIdentity ConstituentModel::identity(size_t i) const {
  ConstituentIdentity id;
  if (i < mains.size()) {
    const MainConstituentRecord& m = mains[i];
    id.name = unpaddedName(m.name);
    id.k = m.k;
    id.phaseCycles = m.phase;
  } else {
    // at() throws for an index past the last compound.
    const CompoundConstituentRecord& c = compounds.at(i - mains.size());
    id.name = unpaddedName(c.name);
    id.compound = true;
    for (const CompoundComponent& part : c.components) {
      const MainConstituentRecord& m = mains[static_cast<size_t>(part.main)];
      // Each product is rounded to a whole number before it is added. M2 + S2 gives 4, 2, -2, 0,
      // 0, 0.
      for (size_t j = 0; j < 6; ++j)
        id.k[j] += static_cast<int>(std::lround(part.coefficient * m.k[j]));
      id.phaseCycles += part.coefficient * m.phase;
    }
  }
  id.speed = constituentSpeed(id.k, argumentRatesJ2000());
  // A set of multipliers that has no Doodson number leaves the text empty, and the rest of the
  // identity still holds.
  id.doodson = doodsonNumberText(id.k).value_or("");
  return id;
}

ConstituentModel readConstituentModel(tidefile::LineSource& mainFile,
                                      tidefile::LineSource& compoundFile) {
  using detail::toInt16;
  ConstituentModel model;
  std::string line, sat;
  long lineNumber = 0;
  while (!mainFile.atEnd()) {
    mainFile.readLine(line);
    // Satellite lines are counted as well, so an error names the actual line of the file.
    ++lineNumber;
    detail::checkMainLine(line, lineNumber, mainFile.name());
    MainConstituentRecord m;
    m.name = nameOf(line);
    for (size_t j = 0; j < 6; ++j)
      m.k[j] = toInt16(fieldValue(line, tidefile::kMultiplier[j]), mainFile.name(), lineNumber,
                       "a multiplier");
    m.phase = fieldValue(line, tidefile::kPhase);
    const int satellites = toInt16(fieldValue(line, tidefile::kSatelliteCount), mainFile.name(),
                                   lineNumber, "the satellite count");
    detail::checkSatelliteCount(m.name, satellites, mainFile.name(), lineNumber);
    // Three satellites share a line, and the division rounds up: 5 satellites take 2 lines and 7
    // take 3.
    for (int l = 1; satellites > 0 && l <= (satellites + 2) / 3; ++l) {
      mainFile.readLine(sat);
      ++lineNumber;
      // Each satellite line repeats the name of its constituent, so a missing or surplus line
      // shows up here.
      if (nameOf(sat) != m.name)
        throw DataFileDamaged("CONSTITUENT NAMES DISAGREE", mainFile.name(), lineNumber);
      for (int j = 1; j <= tidefile::kSatellitesPerLine; ++j) {
        const tidefile::SatelliteColumns sc = tidefile::satelliteColumns(j);
        SatelliteTerm t;
        t.dp = fieldValue(sat, sc.dp);
        t.dN = fieldValue(sat, sc.dN);
        t.dp1 = fieldValue(sat, sc.dp1);
        t.phase = fieldValue(sat, sc.phase);
        t.ratio = fieldValue(sat, sc.ratio);
        const char digit = columnChar(sat, sc.markDigit);
        // Only R1 and R2 count as marks; with anything else in these columns the term keeps its
        // initial mark.
        if (columnChar(sat, sc.mark) == 'R' && (digit == '1' || digit == '2')) t.mark = digit - '0';
        m.satellites.push_back(t);
        // Leaves the unused places of the last line unread: with 5 satellites it stops at the
        // second place of the second line.
        if (3 * (l - 1) + j == satellites) break;
      }
    }
    model.mains.push_back(std::move(m));
  }
  lineNumber = 0;
  while (!compoundFile.atEnd()) {
    compoundFile.readLine(line);
    ++lineNumber;
    detail::checkShallowWaterLine(line, lineNumber, compoundFile.name());
    CompoundConstituentRecord c;
    c.name = nameOf(line);
    const int components =
        toInt16(tidefile::fieldNumber(tidefile::columnsOf(line, tidefile::kComponentCountColumn,
                                                          tidefile::kComponentCountColumn)),
                compoundFile.name(), lineNumber, "the component count");
    for (int j = 1; j <= components; ++j) {
      const tidefile::Columns cc = tidefile::componentCoefficient(j);
      const tidefile::Columns cn = tidefile::componentName(j);
      std::string name(tidefile::columnsOf(line, cn.first, cn.last));
      // Brought to four characters, because it is compared below with the mains' names as they
      // stand in their own file, blanks included.
      name.resize(4, ' ');
      CompoundComponent part{tidefile::fieldNumber(tidefile::columnsOf(line, cc.first, cc.last)),
                             -1};
      // The first main of that name is taken; -1 left after the loop means there is none, and the
      // file is rejected.
      for (size_t i = 0; i < model.mains.size() && part.main < 0; ++i)
        if (model.mains[i].name == name) part.main = static_cast<int>(i);
      if (part.main < 0)
        throw DataFileDamaged("CONSTITUENT " + name + " NOT FOUND", compoundFile.name(),
                              lineNumber);
      c.components.push_back(part);
    }
    model.compounds.push_back(std::move(c));
  }
  return model;
}

ConstituentModel readConstituentModel(tidefile::DataFiles& files) {
  const auto mains = files.open("TIDE3X.DAT");
  const auto compounds = files.open("TIDE3Y.DAT");
  return readConstituentModel(*mains, *compounds);
}

}  // namespace tide
