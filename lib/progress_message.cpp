#include "lib/progress_message.h"

void showProgressMessage(Console& con) {
  clearScreen(con);
  moveCursor(con, 10, 20);
  writeText(con, Channel::screen, "COMPUTING ASTRONOMICAL FACTORS");
  con.pc.keyboard().showProgress();
}
