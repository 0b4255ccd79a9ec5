// The PC's constituent table, which the programs' dialogue and their printed tables keep
// to: 150 entries, a compound's components looked up among entries 1 to 45 only, and the
// halt in capitals for data files that need more entries than that.
#pragma once

#include <string>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/errors.h"

namespace lib {

// The table's last entry number and the entries a compound's components are found among.
inline constexpr int kPcTableEntries = 150;
inline constexpr int kPcLookupEntries = 45;
inline constexpr tide::TableLimits kPcTableLimits{.entries = kPcTableEntries,
                                                  .lookupEntries = kPcLookupEntries};

// The data halt for files that would need more entries than the table has.
inline constexpr const char* kTableFullMessage =
    "TOO MANY CONSTITUENTS - THE TABLE HOLDS 150 ENTRIES";

// The core's TableFull as the programs halt on it: the same file and line, the PC's text.
tide::DataFileDamaged pcTableHalt(const tide::TableFull& full);

// Runs step(); a TableFull leaving it comes out as pcTableHalt.
template <class Step>
decltype(auto) inPcTable(Step&& step) {
  try {
    return step();
  } catch (const tide::TableFull& full) {
    throw pcTableHalt(full);
  }
}

// Throws the halts reading the files into the table would: DataFileDamaged with
// kTableFullMessage when the model's files need more than 150 entries (`shallowNumberGap`
// entry numbers skipped before the compounds), "CONSTITUENT NAME NOT FOUND" when a
// compound's component is not among the first 45 main constituents. mainFile and
// compoundFile name the files in the halt.
void checkTableLimits(const tide::ConstituentModel& model, int shallowNumberGap,
                      const std::string& mainFile, const std::string& compoundFile);

}  // namespace lib
