// The program-wide error report: "ERROR #", the error number, " AT LINE " and the location
// number 0 in 14-column print zones, on a line of its own.
#pragma once

#include "lib/console.h"

namespace lib {

// withTrailingZone: every item, the last included, is followed by a zone separator.
void writeErrorReport(Console& con, int errorNumber, bool withTrailingZone);

}  // namespace lib
