#include "record_checks.h"

#include "helixor/core/constituents/tide_file_layout.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"

namespace tide::detail {

namespace {

using tidefile::blankColumns;
using tidefile::columnsOf;
using tidefile::holdsWholeNumber;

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

void checkMainLine(std::string_view line, long lineNumber, const std::string& source) {
  if (!isMainLine(line))
    throw DataFileDamaged("LINE " + std::to_string(lineNumber) + " IS NOT A MAIN CONSTITUENT LINE",
                          source, lineNumber);
}

void checkSatelliteCount(const std::string& name, int count, const std::string& source,
                         long lineNumber) {
  if (count < 0)
    throw DataFileDamaged(
        "CONSTITUENT " + name + " HAS A NEGATIVE SATELLITE COUNT " + std::to_string(count), source,
        lineNumber);
}

void checkShallowWaterLine(std::string_view line, long lineNumber, const std::string& source) {
  if (!isShallowWaterLine(line))
    throw DataFileDamaged(
        "LINE " + std::to_string(lineNumber) + " IS NOT A SHALLOW-WATER CONSTITUENT LINE", source,
        lineNumber);
}

}  // namespace tide::detail
