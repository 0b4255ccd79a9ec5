// First pass of the arguments table: for every main constituent of TIDE3X.DAT its
// equilibrium argument V0 and its nodal corrections u and f, summed from its satellite
// terms (the satellite method of Doodson 1921 and Foreman 1977).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "helixor/core/astro/elements.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/nodal/latitude_factors.h"

namespace tide {

// Given the records of TIDE3X.DAT, the elements of the case (mean elements and derived
// quantities, radians), the latitude factors (used with Nodal::satellites
// only) and the treatment, writes entries 1, 2, ... of the table and calls rowDone with each
// entry number as soon as the entry is complete. Returns the number of the last entry.
//
// Per main line with Doodson multipliers d1..d6 and phase q (cycles):
//   V0 = d1 tau + d2 s + d3 h + d4 p - d5 N + d6 p1 + 2 pi q,  tau = h - s (one turn added),
// reduced to [0, 360) degrees. Per satellite with changes dp, dN, dp1, phase q' and amplitude
// ratio r (times R1, R2, 0 or the fixed factors by the treatment):
//   f cos u = 1 + sum r cos a,  f sin u = sum r sin a,  a = dp p - dN N + dp1 p1 + 2 pi q';
// u in degrees in [-90, 270), f dimensionless.
// Throws DataFileDamaged (with the source's name) when a line where a main line is due is
// not one (bytes other than blanks around the name, as a byte-order mark puts there, or a
// multiplier or the satellite count that is not a whole number in its columns: a satellite
// line beyond the count), a satellite count is negative or a satellite line names another
// constituent; TableFull (with the line of the first main line that does not fit) when
// `limits` holds the table to fewer entries than the file has; the reader's errors pass
// through.
int readMainConstituentRecords(tidefile::LineSource& records, ConstituentTable& table,
                               const ElementsRecord& e, const LatitudeFactors& factors,
                               Nodal treatment, const std::function<void(int)>& rowDone,
                               const TableLimits& limits = {});

// The main constituents of a TIDE3X.DAT text held in memory, as the first pass computes
// them (entries 1, 2, ... in order).
std::vector<ConstituentEntry> mainConstituentsOf(const std::string& fileBytes,
                                                 const ElementsRecord& e,
                                                 const LatitudeFactors& factors, Nodal treatment);

}  // namespace tide
