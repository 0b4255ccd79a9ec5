// The constituent table of a case: entries numbered from 1, each a name, V0 and u in
// degrees and the node factor f, as many as the data files hold. Every case starts it
// empty. A caller whose table has a fixed size holds the passes to it with TableLimits.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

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
  ConstituentTable() = default;
  // A table with room for entries 1 to `entries`, each empty.
  explicit ConstituentTable(int entries) : entry(static_cast<size_t>(entries) + 1) {}

  std::vector<ConstituentEntry> entry = std::vector<ConstituentEntry>(1);  // entry 0 not used

  // Entry k (1, 2, ...), the table grown with empty entries to hold it.
  ConstituentEntry& at(int k) {
    const size_t i = static_cast<size_t>(k);
    if (i < entry.size()) return entry[i];
    if (i == entry.size()) return entry.emplace_back();  // the passes' case: the next one
    entry.resize(i + 1);
    return entry[i];
  }
  // The highest entry number the table has room for (0 when it has none).
  int last() const { return static_cast<int>(entry.size()) - 1; }
  // Every entry empty again, the room kept.
  void clear() { std::fill(entry.begin(), entry.end(), ConstituentEntry{}); }
};

// What a table of fixed size holds the passes over the data files to. The default holds
// them to nothing: any number of entries, components looked up among every main
// constituent.
struct TableLimits {
  int entries = 0;        // the last entry number the table has; 0 for no limit
  int lookupEntries = 0;  // components are looked up among entries 1 to this only; 0 for
                          // among every entry before the compounds
};

}  // namespace tide
