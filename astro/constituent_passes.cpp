/*
 * Builds the arguments table in two passes over the data files, the main constituents from
 * TIDE3X.DAT and then the shallow-water ones from TIDE3Y.DAT. Both passes share one
 * ConstituentTable and append to the same rows, and the main pass must come first because the
 * number it returns fixes where the shallow numbers start.
 */
#include "astro/constituent_passes.h"

#include "astro/main_constituents.h"
#include "astro/shallow_water.h"
#include "astro/tide_file_reader.h"

namespace astro {

ArgumentsTable computeArgumentsTable(const std::string& dataDirectory, const ElementsRecord& e,
                                     SatelliteTreatment treatment, const LatitudeFactors& factors,
                                     int shallowNumberGap) {
  pc::HostDisk disk;
  return computeArgumentsTable(disk, dataDirectory, e, treatment, factors, shallowNumberGap);
}

ArgumentsTable computeArgumentsTable(pc::Disk& disk, const std::string& dataDirectory,
                                     const ElementsRecord& e, SatelliteTreatment treatment,
                                     const LatitudeFactors& factors, int shallowNumberGap) {
  ArgumentsTable result;
  ConstituentTable table;
  auto keep = [&](int k) { result.rows.push_back({k, table.entry[k]}); };
  int last;
  {
    tidefile::DataFile mains(disk, dataDirectory, "TIDE3X.DAT");
    last = readMainConstituentRecords(mains, table, e, factors, treatment, keep);
  }
  // Taken between the passes: rows before this index come from TIDE3X.DAT, the rest from
  // TIDE3Y.DAT.
  result.mainCount = static_cast<int>(result.rows.size());
  tidefile::DataFile shallow(disk, dataDirectory, "TIDE3Y.DAT");
  readShallowWaterRecords(shallow, table, last + shallowNumberGap, keep);
  return result;
}

}  // namespace astro
