/*
 * Checks a loaded constituent model against the PC table's fixed size and words a full table as
 * the data halt.
 */
#include "pcbridge/pc_table.h"

namespace lib {

tide::DataFileDamaged pcTableHalt(const tide::TableFull& full) {
  return tide::DataFileDamaged(kTableFullMessage, full.source(), full.line());
}

void checkTableLimits(const tide::ConstituentModel& model, int shallowNumberGap,
                      const std::string& mainFile, const std::string& compoundFile) {
  if (model.mains.size() > static_cast<size_t>(kPcTableEntries))
    throw tide::DataFileDamaged(kTableFullMessage, mainFile);
  // Entries taken before the first compound: with 45 mains and a gap of 5, last starts at 50, so
  // 100 compounds fit and the 101st halts.
  int last = static_cast<int>(model.mains.size()) + shallowNumberGap;
  for (const tide::CompoundConstituentRecord& c : model.compounds) {
    if (last >= kPcTableEntries) throw tide::DataFileDamaged(kTableFullMessage, compoundFile);
    ++last;
    for (const tide::CompoundComponent& part : c.components)
      if (part.main >= kPcLookupEntries)
        throw tide::DataFileDamaged(
            "CONSTITUENT " + model.mains[static_cast<size_t>(part.main)].name + " NOT FOUND",
            compoundFile);
  }
}

}  // namespace lib
