#include "lib/error_report.h"

namespace lib {

void writeErrorReport(Console& con, int errorNumber, bool withTrailingZone) {
  // The zones are counted from column 1, so the report starts a line of its own.
  if (channelColumn(con, Channel::screen) != 1) writeLineEnd(con, Channel::screen);
  writeText(con, Channel::screen, "ERROR #");
  zoneSeparator(con, Channel::screen);
  writePlainNumber(con, Channel::screen, errorNumber);
  zoneSeparator(con, Channel::screen);
  writeText(con, Channel::screen, " AT LINE ");
  zoneSeparator(con, Channel::screen);
  writePlainNumber(con, Channel::screen, 0);
  if (withTrailingZone) zoneSeparator(con, Channel::screen);
  writeLineEnd(con, Channel::screen);
}

}  // namespace lib
