// The list of wanted constituents (tools/constituents.txt): main constituents by name and
// Doodson number in file order, and shallow-water constituents as combinations of main
// constituents, such as "MS4 = M2 + S2" or "2SM2 = 2 S2 - M2".
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct WantedMain {
  std::string name;
  std::string doodson;        // e.g. "255.555"
  bool radiational = false;   // no gravitational term of its own in the catalogue
  bool conventional = false;  // the Doodson number's argument alone: no satellites, f = 1, u = 0
  int line = 0;
};

struct ShallowComponent {
  double coefficient = 0;
  std::string coefficientText;  // as written in the list, sign included when negative
  std::string name;
};

struct WantedShallow {
  std::string name;
  std::vector<ShallowComponent> components;
  int line = 0;
};

// A compound constituent given by its name alone, formed from it
// (helixor/core/constituents/compound_names.h).
struct WantedByName {
  std::string name;
  int line = 0;
};

struct WantedList {
  std::vector<WantedMain> mains;
  std::vector<WantedShallow> shallow;
  std::vector<WantedByName> byName;
};

// '#' starts a comment; blank lines are skipped. A line "NAME DDD.DDD [radiational |
// conventional]" is a main constituent, a line "NAME = [c] A +|- [c] B ..." a shallow-water one,
// a line of one word a compound by name.
// Throws std::runtime_error naming the line on anything else.
WantedList parseWantedList(std::string_view text);
