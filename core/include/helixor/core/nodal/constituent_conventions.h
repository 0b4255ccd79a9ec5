// What every machine-readable output (the batch commands, the Python module) gives of the
// constituents under the conventions of u and f: angles in the outputs' ranges, the data
// file's name a spelling stands for, the yearly tables and the conventions side by side.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/latitude_factors.h"

namespace tide {

// An angle in degrees reduced to [0, 360) (V0 + u in every machine output); one already
// in the range is returned as it is, to the last bit.
double turnDegrees(double degrees);
// An angle in degrees reduced to (-180, 180] (u in every machine output); one already in
// the range is returned as it is.
double signedDegrees(double degrees);

// The data file's name a user's spelling stands for: canonicalConstituentName's answer,
// or else the spelling itself in capitals (a name of the user's own data files).
std::string dataFileName(std::string_view spelling);

// 0 h of January 1 of the year (civil calendar); of 10000 the end of the library's range.
double newYearJulianDay(int year);

// One row of a yearly table: V0 at January 1 plus u at the middle of the year (in [0, 360)),
// u (in (-180, 180]) and f at the middle of the year.
struct YearlyValue {
  size_t constituent = 0;  // index in the model
  double sum = 0, u = 0, f = 1;
};
struct YearlyTable {
  std::vector<double> startJd, middleJd;        // of each year
  std::vector<std::vector<YearlyValue>> years;  // each year's rows, in the order asked
};

// The yearly tables of firstYear to lastYear (1 to 9999): for each year V0 at 0 h of
// January 1, u and f at the middle (the mean of that and the next January 1), and V0 + u
// of the two, as the published yearly tables give them (Schureman, Manual of Harmonic
// Analysis and Prediction of Tides, 1958: V0 + u at the beginning of each year with u of
// its middle, and f of its middle); every element at those instants (argumentsAt), for
// the model's constituents `rows`. With `standard` (as long as rows; the index 0 to 36 of
// each row's standard constituent) u and f come from the standard formulas at the middle
// (standardFactorsAt) and V0 from the model; treatment and factors are then not read.
// Values are not checked for finiteness.
YearlyTable yearlyTable(const ConstituentModel& model, int firstYear, int lastYear,
                        std::span<const size_t> rows, Nodal treatment,
                        const LatitudeFactors& factors, std::span<const int> standard = {});

// f and u (degrees in (-180, 180]) under one convention.
struct FactorPair {
  double f = 1, u = 0;
};
// A constituent's f and u at one instant under the four conventions.
struct ConventionsRow {
  size_t constituent = 0;                 // index in the model
  std::array<FactorPair, 3> conventions;  // the satellites at the latitude, omitted, fixed
  std::optional<FactorPair> formulas;     // where the constituent is a standard one
  std::string flag;  // "f", "u" or "f+u" where two conventions differ by more than 0.01 in
                     // f or 1 degree in u; "" where none does
};

// The four conventions of the model's constituents `rows` at the instant jd, the satellites
// scaled by the latitude factors of `latitude`. A standard constituent is matched by its
// data file's name (dataFileName). Values are not checked for finiteness.
std::vector<ConventionsRow> conventionsAt(const ConstituentModel& model, double jd,
                                          Latitude latitude, std::span<const size_t> rows);

}  // namespace tide
