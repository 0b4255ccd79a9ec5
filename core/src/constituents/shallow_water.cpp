/*
 * Derives the compound constituents from entries already in the table. Each record names its
 * components with a coefficient apiece; V0 and u are the weighted sums of the components' values
 * and f is a product of their powers. New entries go after the existing ones, so the components
 * must have been computed before this pass starts.
 */
#include "helixor/core/constituents/shallow_water.h"

#include <algorithm>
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

// Returns the first entry with exactly this name, blanks included, among the first `entries` of
// the table; throws if there is none.
const ConstituentEntry& lookUp(const ConstituentTable& table, int entries, const std::string& name,
                               const std::string& source, long lineNumber) {
  // Names are a few characters: compared in place, without a library call each.
  auto same = [&](const std::string& a) {
    if (a.size() != name.size()) return false;
    for (size_t c = 0; c < a.size(); ++c)
      if (a[c] != name[c]) return false;
    return true;
  };
  const int end = std::min(entries, table.last());
  for (int i = 1; i <= end; ++i)
    if (same(table.entry[static_cast<size_t>(i)].name)) return table.entry[static_cast<size_t>(i)];
  throw DataFileDamaged("CONSTITUENT " + name + " NOT FOUND", source, lineNumber);
}

}  // namespace

int readShallowWaterRecords(tidefile::LineSource& records, ConstituentTable& table, int last,
                            const std::function<void(int)>& rowDone, const TableLimits& limits) {
  using tidefile::columnsOf;
  // By default the search covers just the entries present before this pass, not the compounds it
  // adds; a positive limit replaces that bound.
  const int lookupEntries = limits.lookupEntries > 0 ? limits.lookupEntries : last;
  int k = last;
  long lineNumber = 0;
  std::string line;  // reused for every record
  while (!records.atEnd()) {
    // The count goes on from last, which may already be at or above the limit, hence >= here.
    if (limits.entries > 0 && k >= limits.entries)
      throw TableFull(limits.entries, records.name(), lineNumber + 1);
    ++k;
    ConstituentEntry& entry = table.at(k);
    records.readLine(line);
    ++lineNumber;
    detail::checkShallowWaterLine(line, lineNumber, records.name());
    entry.name = std::string(columnsOf(line, tidefile::kName.first, tidefile::kName.last));
    int components = toInt16(fieldNumber(columnsOf(line, tidefile::kComponentCountColumn,
                                                   tidefile::kComponentCountColumn)),
                             records.name(), lineNumber, "the component count");
    // Neutral start for the two sums and the product.
    entry.V0 = 0;
    entry.u = 0;
    entry.f = 1;
    for (int j = 1; j <= components; ++j) {
      tidefile::Columns cc = tidefile::componentCoefficient(j), cn = tidefile::componentName(j);
      double c = fieldNumber(columnsOf(line, cc.first, cc.last));
      std::string name(columnsOf(line, cn.first, cn.last));
      // The lookup compares lengths too, so the name is brought to four characters: "M2" becomes
      // "M2  ".
      name.resize(4, ' ');
      const ConstituentEntry& component =
          lookUp(table, lookupEntries, name, records.name(), lineNumber);
      entry.V0 = entry.V0 + c * component.V0;
      entry.u = entry.u + c * component.u;
      // A negative coefficient subtracts from the angles but still multiplies f: coefficients 2
      // and -1 give V0 = 2a - b, yet f = fa^2 * fb.
      entry.f = entry.f * std::pow(component.f, std::fabs(c));
    }
    entry.V0 = tide::trig::reduce360(entry.V0);
    // Brings u into the half turn either side of zero: 350 becomes 530, then 170, then -10.
    entry.u = tide::trig::reduce360(entry.u + 180) - 180;
    rowDone(k);
  }
  return k;
}

std::vector<ConstituentEntry> shallowWaterConstituentsOf(
    const std::string& fileBytes, const std::vector<ConstituentEntry>& mains) {
  ConstituentTable table;
  int last = 0;
  // The mains take entries 1 to last, as after a main pass; the result is cut from last + 1
  // onwards.
  for (const ConstituentEntry& m : mains) table.at(++last) = m;
  tidefile::TextLines records(fileBytes);
  int end = readShallowWaterRecords(records, table, last, [](int) {});
  return std::vector<ConstituentEntry>(table.entry.begin() + 1 + last,
                                       table.entry.begin() + 1 + end);
}

}  // namespace tide
