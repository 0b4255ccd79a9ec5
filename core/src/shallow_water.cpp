/*
 * Derives the shallow-water constituents, each a combination of constituents already in the table,
 * from the records of a data file. A record names its components with a coefficient each; V0 and u
 * are summed with these weights and f is multiplied up. New rows go directly after the ones
 * present, so the components must have their V0, u and f before reading starts.
 */
#include "helixor/core/shallow_water.h"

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

// Scans from entry 1 and returns the first match, by reference into the table. Sizes must agree
// too, so a name has to carry its padding blanks in the table.
const ConstituentEntry& lookUp(const ConstituentTable& table, const std::string& name,
                               const std::string& source) {
  // Names are a few characters: compared in place, without a library call each.
  auto same = [&](const std::string& a) {
    if (a.size() != name.size()) return false;
    for (size_t c = 0; c < a.size(); ++c)
      if (a[c] != name[c]) return false;
    return true;
  };
  for (int i = 1; i <= ConstituentTable::kLookupEntries; ++i)
    if (same(table.entry[i].name)) return table.entry[i];
  throw DataFileDamaged("CONSTITUENT " + name + " NOT FOUND", source);
}

// Whether a line can be a shallow-water line as the reader takes its fields: blanks around
// the name (columns 1-6 and 11, where a byte-order mark or a shifted line puts other
// bytes) and the component count a digit or blank.
bool isShallowWaterLine(std::string_view line) {
  using namespace tidefile;
  const std::string_view count = columnsOf(line, kComponentCountColumn, kComponentCountColumn);
  return blankColumns(line, 1, kName.first - 1) &&
         blankColumns(line, kName.last + 1, kComponentCountColumn - 1) &&
         (count.empty() || count[0] == ' ' || (count[0] >= '0' && count[0] <= '9'));
}

}  // namespace

int readShallowWaterRecords(tidefile::LineSource& records, ConstituentTable& table, int last,
                            const std::function<void(int)>& rowDone) {
  using tidefile::columnsOf;
  int k = last;
  long lineNumber = 0;
  std::string line;  // reused for every record
  while (!records.atEnd()) {
    // Tested before the slot is taken: a full table is accepted as long as no record is left.
    if (k >= ConstituentTable::kEntries) throw DataFileDamaged(kTableFullMessage, records.name());
    ++k;
    ConstituentEntry& entry = table.entry[k];
    records.readLine(line);
    ++lineNumber;
    if (!isShallowWaterLine(line))
      throw DataFileDamaged(
          "LINE " + std::to_string(lineNumber) + " IS NOT A SHALLOW-WATER CONSTITUENT LINE",
          records.name());
    entry.name = std::string(columnsOf(line, tidefile::kName.first, tidefile::kName.last));
    int components = toInt16(leadingNumber(
        columnsOf(line, tidefile::kComponentCountColumn, tidefile::kComponentCountColumn)));
    // The neutral values of the sums and the product below.
    entry.V0 = 0;
    entry.u = 0;
    entry.f = 1;
    for (int j = 1; j <= components; ++j) {
      tidefile::Columns cc = tidefile::componentCoefficient(j), cn = tidefile::componentName(j);
      double c = leadingNumber(columnsOf(line, cc.first, cc.last));
      std::string name(columnsOf(line, cn.first, cn.last));
      // Padded or cut to four characters, the form lookUp compares.
      name.resize(4, ' ');
      const ConstituentEntry& component = lookUp(table, name, records.name());
      entry.V0 = entry.V0 + c * component.V0;
      entry.u = entry.u + c * component.u;
      // A negative coefficient subtracts its angles but still multiplies f, hence fabs:
      // coefficients 2 and -1 on V0 100 and 30, f 1.03 and 1, give V0 170 and f 1.0609.
      entry.f = entry.f * std::pow(component.f, std::fabs(c));
    }
    entry.V0 = tide::trig::reduce360(entry.V0);
    // The shift by 180 keeps small negative angles small: -5 goes to 175 and back to -5, and 350
    // becomes -10.
    entry.u = tide::trig::reduce360(entry.u + 180) - 180;
    // Called only once the row is complete.
    rowDone(k);
  }
  return k;
}

std::vector<ConstituentEntry> shallowWaterConstituentsOf(
    const std::string& fileBytes, const std::vector<ConstituentEntry>& mains) {
  ConstituentTable table;
  int last = 0;
  for (const ConstituentEntry& m : mains) {
    // Mains beyond the table's size are dropped; any record would then find the table full.
    if (last == ConstituentTable::kEntries) break;
    table.entry[++last] = m;
  }
  tidefile::TextLines records(fileBytes);
  int end = readShallowWaterRecords(records, table, last, [](int) {});
  // Copies entries last + 1 to end: with last = 2 and end = 5, entries 3, 4 and 5. Without records
  // the result is empty.
  return std::vector<ConstituentEntry>(table.entry.begin() + 1 + last,
                                       table.entry.begin() + 1 + end);
}

}  // namespace tide
