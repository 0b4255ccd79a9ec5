// The elements report of a case: the dates, the mean elements at the start and middle of
// the interval and the derived lunar-orbit angles on one screen, in degrees, with the
// offer to copy that screen to the printer.
#pragma once

#include <string>

#include "astro/elements.h"
#include "lib/console.h"
#include "lib/date_interval.h"

void showElementsReport(Console& con, const std::string& titleLine, const DateInterval& interval,
                        const ElementsRecord& e);
