// First pass of the arguments table: the latitude factors R1 and R2, then for every main
// constituent of TIDE3X.DAT its equilibrium argument V0 and its nodal corrections u and f,
// summed from its satellite terms.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "astro/elements.h"
#include "helixor/build_settings.h"
#include "helixor/constituent_table.h"
#include "helixor/tide_file_reader.h"

struct LatitudeFactors {
  double R1 = 0;
  double R2 = 0;
};

inline constexpr double kR1Coefficient = 0.36309000849723816;
inline constexpr double kR2Coefficient = 2.5980799198150635;

// At latitude 0 the division in R1 fails: error 11.
LatitudeFactors latitudeFactors(double latitudeDegrees);

// Reads main constituents from the records into entries 1, 2, ... of the table and calls
// rowDone with each entry number as soon as the entry is complete. Returns the number of
// the last entry written.
int readMainConstituentRecords(tidefile::LineSource& records, ConstituentTable& table,
                               const ElementsRecord& e, const LatitudeFactors& factors,
                               SatelliteTreatment treatment,
                               const std::function<void(int)>& rowDone);

// The main constituents of a TIDE3X.DAT text, as the first pass computes them.
std::vector<ConstituentEntry> mainConstituentsOf(const std::string& fileBytes,
                                                 const ElementsRecord& e,
                                                 const LatitudeFactors& factors,
                                                 SatelliteTreatment treatment);
