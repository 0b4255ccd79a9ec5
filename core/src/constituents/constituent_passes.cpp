/*
 * Builds the arguments table in two passes over one shared ConstituentTable: main records fill it
 * from entry 1, then compound records look up their components there and append after them. The
 * order matters, since a compound needs its components' finished values.
 */
#include "helixor/core/constituents/constituent_passes.h"

#include "helixor/core/constituents/main_constituents.h"
#include "helixor/core/constituents/shallow_water.h"
#include "helixor/core/constituents/tide_file_reader.h"

namespace tide {

ArgumentsTable computeArgumentsTable(tidefile::DataFiles& files, const ElementsRecord& e,
                                     Nodal treatment, const LatitudeFactors& factors,
                                     const TableLimits& limits) {
  ArgumentsTable result;
  ConstituentTable table;
  // Room for the usual files' rows at once (the shipped ones have 73); more grow the table.
  constexpr size_t kUsualRows = 128;
  table.entry.reserve(kUsualRows + 1);
  result.rows.reserve(kUsualRows);
  // Copies the finished entry k into the result as soon as a pass reports it.
  auto keep = [&](int k) { result.rows.push_back({k, table.entry[static_cast<size_t>(k)]}); };
  int last;
  {
    const auto mains = files.open("TIDE3X.DAT");
    last = readMainConstituentRecords(*mains, table, e, factors, treatment, keep, limits);
  }
  // Taken between the passes, so it counts main rows alone.
  result.mainCount = static_cast<int>(result.rows.size());
  const auto shallow = files.open("TIDE3Y.DAT");
  readShallowWaterRecords(*shallow, table, last, keep, limits);
  return result;
}

}  // namespace tide
