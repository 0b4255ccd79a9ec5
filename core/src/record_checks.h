// The checks every reader of the data files makes of a record, so that a record that
// cannot be what it claims (a byte-order mark before the first line, a satellite line
// read as a main line, a negative satellite count) is a damaged file in every path, with
// one message. Internal to the core.
#pragma once

#include <string>
#include <string_view>

namespace tide::detail {

// Throws DataFileDamaged ("LINE n IS NOT A MAIN CONSTITUENT LINE", source) unless line,
// record lineNumber of a TIDE3X.DAT, can be a main line.
void checkMainLine(std::string_view line, long lineNumber, const std::string& source);
// Throws DataFileDamaged ("CONSTITUENT NAME HAS A NEGATIVE SATELLITE COUNT -2") for a
// negative count.
void checkSatelliteCount(const std::string& name, int count, const std::string& source,
                         long lineNumber);
// Throws DataFileDamaged ("LINE n IS NOT A SHALLOW-WATER CONSTITUENT LINE", source) unless
// line, record lineNumber of a TIDE3Y.DAT, can be a shallow-water line.
void checkShallowWaterLine(std::string_view line, long lineNumber, const std::string& source);

}  // namespace tide::detail
