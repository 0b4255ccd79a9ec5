/*
 * Shows the constituent menu and interprets the answer typed there. The answer has to go through
 * upperCase first, since leavesNodeMenu and chooseConstituent compare it with capitals. The former
 * tells whether to leave; the latter yields an entry number that the caller must check against the
 * table's range before using it as an index.
 */
#include "orbitron/node_menu.h"

#include "pcbridge/basic_number.h"
#include "pcbridge/int16.h"

using lib::Channel;
using lib::clearScreen;
using lib::Console;
using lib::formatWithTemplate;
using lib::toInt16;
using lib::writeLine;
using lib::writeLineEnd;
using tide::StandardConstituentTable;

namespace orbitron {

void showNodeMenu(Console& con, const std::string& titleLine,
                  const StandardConstituentTable& table) {
  clearScreen(con);
  writeLine(con, Channel::screen, titleLine);
  writeLine(con, Channel::screen);
  writeLine(con, Channel::screen, "NODE VECTOR VS. LONGITUDE OF LUNAR NODE");
  writeLine(con, Channel::screen);
  writeLine(con, Channel::screen, "OTHER PARAMETERS FOR 2000.0");
  writeLine(con, Channel::screen);
  for (int row = 1; row <= 4; ++row) {
    // The second bound cuts the last row short: row 4 starts at 31 and stops at 37.
    for (int k = 10 * row - 9; k <= 10 * row && k <= kLastStandardEntry; ++k)
      formatWithTemplate(con, Channel::screen, "\\    \\  ", {table.entry[k].name}, false);
    writeLineEnd(con, Channel::screen);
  }
  writeLine(con, Channel::screen);
  writeLine(con, Channel::screen, "[ENTER FOR NEXT, QQQ TO END]");
  writeLine(con, Channel::screen);
}

std::string upperCase(const std::string& text) {
  std::string upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool leavesNodeMenu(const std::string& upperAnswer) {
  return upperAnswer.rfind("QQ", 0) == 0;
}

int16_t chooseConstituent(const std::string& upperAnswer, const StandardConstituentTable& table,
                          int16_t current) {
  const double number = lib::leadingNumber(upperAnswer);
  // A non-zero number wins over the names: 0.4 rounds to entry 0, whereas a typed 0 goes on to the
  // name search.
  if (number != 0) return toInt16(number);
  if (!upperAnswer.empty()) {
    for (int16_t k = 1; k <= kLastStandardEntry; ++k)
      if (upperCase(table.entry[k].name) == upperAnswer) return k;
    return kLastStandardEntry + 1;
  }
  // Enter after entry 37 gives 38, past the last constituent.
  return static_cast<int16_t>(current + 1);
}

}  // namespace orbitron
