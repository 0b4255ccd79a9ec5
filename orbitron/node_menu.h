// The constituent menu of the node-vector plot: the screen with the 37 names in rows of
// ten, and the choice of a constituent from the typed answer.
#pragma once

#include <cstdint>
#include <string>

#include "helixor/core/nodal/nodeprcs.h"
#include "lib/console.h"

namespace orbitron {

inline constexpr int16_t kLastStandardEntry = tide::kStandardCount;

// Clears the screen and shows the title, the headings, the name grid and the key help.
void showNodeMenu(lib::Console& con, const std::string& titleLine,
                  const tide::StandardConstituentTable& table);

// The answer in upper case (letters a-z only).
std::string upperCase(const std::string& text);

// True for an answer that leaves the menu: its first two characters are "QQ".
bool leavesNodeMenu(const std::string& upperAnswer);

// The entry an upper-cased answer selects, given the current selection: a non-zero leading
// number rounded (halves to even; outside the 16-bit range the overflow error), else the
// first entry whose name equals the answer (38 when none does), else for an empty answer
// the entry after the current one. The result may lie outside 0 to 37.
int16_t chooseConstituent(const std::string& upperAnswer,
                          const tide::StandardConstituentTable& table, int16_t current);

}  // namespace orbitron
