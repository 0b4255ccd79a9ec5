// The whole arguments table of a case from a data directory: the main-constituent pass
// over TIDE3X.DAT, then the shallow-water pass over TIDE3Y.DAT, as plain numbered rows.
#pragma once

#include <string>
#include <vector>

#include "helixor/core/astro/elements.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/nodal/latitude_factors.h"

namespace tide {

// One row of the table: its entry number and the constituent (V0, u in degrees; f).
struct NumberedConstituent {
  int number = 0;
  ConstituentEntry constituent;
};

struct ArgumentsTable {
  std::vector<NumberedConstituent> rows;  // in table order
  int mainCount = 0;                      // rows from TIDE3X.DAT; the rest are shallow water
};

// Given the data files, the elements of the case (radians, see elementsAt), the satellite
// treatment with its latitude factors (read only for satellites) and what the table is held
// to (nothing by default), returns every row of the arguments table, numbered 1, 2, ... in
// table order. TIDE3X.DAT is opened and read first, TIDE3Y.DAT after it. Throws
// DataFileError for a file that cannot be opened or read (or what the given files throw),
// DataFileDamaged for a damaged record, TableFull for more entries than the limits allow,
// ArithmeticOverflow for a field beyond 16 bits.
ArgumentsTable computeArgumentsTable(tidefile::DataFiles& files, const ElementsRecord& e,
                                     Nodal treatment, const LatitudeFactors& factors,
                                     const TableLimits& limits = {});

}  // namespace tide
