// Second pass of the arguments table: every shallow-water constituent of TIDE3Y.DAT as a
// linear combination of main constituents of the table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/constituents/tide_file_reader.h"

namespace tide {

// Given the records of TIDE3Y.DAT and a table whose entries 1 to `last` hold the main
// constituents (entries left empty among them are never found), appends the shallow-water
// constituents after entry `last`, calling rowDone with each entry number when it is
// complete. Returns the number of the last entry written. A component is looked up by its
// name among entries 1 to `last`, or among entries 1 to limits.lookupEntries where the
// limits say so.
// A compound of components c_j times constituent j (V0_j, u_j in degrees, f_j) gets
//   V0 = sum c_j V0_j reduced to [0, 360),  u = sum c_j u_j reduced to [-180, 180),
//   f = prod f_j^|c_j|
// (the usual rule for compound tides, e.g. Foreman 1977). Throws DataFileDamaged (with the
// source's name) when a line is not a shallow-water line (bytes other than blanks around the
// name, as a byte-order mark puts there, or a component count that is not a digit) or a
// component is not found; TableFull (with the line of the first compound that does not
// fit) when `limits` holds the table to fewer entries; the reader's errors pass through.
int readShallowWaterRecords(tidefile::LineSource& records, ConstituentTable& table, int last,
                            const std::function<void(int)>& rowDone,
                            const TableLimits& limits = {});

// The shallow-water constituents of a TIDE3Y.DAT text combined from the given main
// constituents (entries 1, 2, ...), numbered right after them.
std::vector<ConstituentEntry> shallowWaterConstituentsOf(
    const std::string& fileBytes, const std::vector<ConstituentEntry>& mains);

}  // namespace tide
