// Second pass of the arguments table: every shallow-water constituent of TIDE3Y.DAT as a
// linear combination of main constituents found among the first 45 entries.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "helixor/constituent_table.h"
#include "helixor/tide_file_reader.h"

// Appends the shallow-water constituents after entry `last`, calling rowDone with each
// entry number when it is complete. Returns the number of the last entry written.
int readShallowWaterRecords(tidefile::LineSource& records, ConstituentTable& table, int last,
                            const std::function<void(int)>& rowDone);

// The shallow-water constituents of a TIDE3Y.DAT text combined from the given main
// constituents (entries 1, 2, ...), numbered right after them.
std::vector<ConstituentEntry> shallowWaterConstituentsOf(
    const std::string& fileBytes, const std::vector<ConstituentEntry>& mains);
