/*
 * Clears the screen, writes a fixed message and has it shown through the keyboard object.
 */
#include "lib/progress_message.h"

namespace lib {

void showProgressMessage(Console& con) {
  clearScreen(con);
  locateCursor(con, 10, 20);
  writeText(con, Channel::screen, "COMPUTING ASTRONOMICAL FACTORS");
  con.machine.keyboard().showProgress();
}

}  // namespace lib
