// Column layout of the data files TIDE3X.DAT (main constituents with their satellite
// lines) and TIDE3Y.DAT (shallow-water constituents). The reader takes its fields from
// here, and the tool that writes the shipped files puts them in the same columns.
#pragma once

namespace tide {

namespace tidefile {

// Columns first..last of a line, numbered from 1, both included.
struct Columns {
  int first, last;
  constexpr int width() const { return last - first + 1; }
};

// Main line of TIDE3X.DAT. Each multiplier is read from the last two columns of a
// three-column field (13-15, 16-18, ...); the satellite count from the last two of 36-39.
inline constexpr Columns kName{7, 10};
inline constexpr Columns kMultiplierField[6] = {{13, 15}, {16, 18}, {19, 21},
                                                {22, 24}, {25, 27}, {28, 30}};
inline constexpr Columns kMultiplier[6] = {{14, 15}, {17, 18}, {20, 21},
                                           {23, 24}, {26, 27}, {29, 30}};
inline constexpr Columns kPhase{31, 35};
inline constexpr Columns kSatelliteCountField{36, 39};
inline constexpr Columns kSatelliteCount{38, 39};

// Satellite j (1 to 3) of a satellite line, with b = 23 j.
inline constexpr int kSatellitesPerLine = 3;
struct SatelliteColumns {
  Columns dp, dN, dp1, phase, ratio;
  int mark, markDigit;
};
constexpr SatelliteColumns satelliteColumns(int j) {
  const int b = 23 * j;
  return SatelliteColumns{{b - 10, b - 9}, {b - 7, b - 6}, {b - 4, b - 3}, {b - 1, b + 1},
                          {b + 3, b + 8},  b + 9,          b + 10};
}

// Line of TIDE3Y.DAT: component j (1 to 9) has its coefficient and its name every 15
// columns.
inline constexpr int kComponentCountColumn = 12;
inline constexpr int kMaxComponents = 9;
constexpr Columns componentCoefficient(int j) {
  return {15 * j, 15 * j + 3};
}
constexpr Columns componentName(int j) {
  return {15 * j + 5, 15 * j + 8};
}

}  // namespace tidefile

}  // namespace tide
