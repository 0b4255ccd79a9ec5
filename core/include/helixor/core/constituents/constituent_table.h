// The constituent table of a case: 150 entries numbered from 1, each a name, V0 and u in
// degrees and the node factor f. Every case starts it empty.
#pragma once

#include <array>
#include <string>

namespace tide {

struct ConstituentEntry {
  std::string name;  // four columns, blank-padded
  double V0 = 0;     // equilibrium argument, degrees in [0, 360)
  double u = 0;      // nodal correction, degrees
  double f = 0;      // node factor, dimensionless
};

// The phase V0 + u of a constituent in degrees, not reduced (the table's "V0 + U").
inline double argumentSum(const ConstituentEntry& e) {
  return e.V0 + e.u;
}

// A constituent's name without the blanks that pad it to its four columns on the right
// ("M2  " gives "M2"); a leading blank is part of the name and stays. The name as the
// batch outputs and the Python module give it.
inline std::string unpaddedName(const std::string& name) {
  const size_t last = name.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

struct ConstituentTable {
  static constexpr int kEntries = 150;
  // Shallow-water components are looked up among entries 1 to 45 only.
  static constexpr int kLookupEntries = 45;

  std::array<ConstituentEntry, kEntries + 1> entry{};  // entry 0 is not used

  void clear() { entry.fill(ConstituentEntry{}); }
};

// The data halt for a file that would need more entries than the table has.
inline constexpr const char* kTableFullMessage =
    "TOO MANY CONSTITUENTS - THE TABLE HOLDS 150 ENTRIES";

}  // namespace tide
