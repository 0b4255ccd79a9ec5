// The elements report of a case: the dates, the mean elements at the start and middle of
// the interval and the derived lunar-orbit angles on one screen, in degrees, with the
// offer to copy that screen to the printer.
#pragma once

#include <string>

#include "helixor/core/astro/elements.h"
#include "lib/console.h"
#include "pcbridge/date_interval.h"

namespace helixor {

// The report on a cleared screen, rows 1 to 24.
void drawElementsReport(lib::Console& con, const std::string& titleLine,
                        const lib::DateInterval& interval, const tide::ElementsRecord& e);
// Rows 1 to 24 of the screen to the printer, character by character (the printer channel
// ends each row after its 80th character by itself), then a line end and a form feed.
void copyElementsReportToPrinter(lib::Console& con);
// The report, then the offer to copy it to the printer.
void showElementsReport(lib::Console& con, const std::string& titleLine,
                        const lib::DateInterval& interval, const tide::ElementsRecord& e);

}  // namespace helixor
