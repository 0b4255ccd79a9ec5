// Dates given on a command line: YYYY/MM/DD or YYYY-MM-DD, taken strictly. The date must
// exist in its calendar (the calendar rule of dateprcs: the Julian calendar before 1582
// October 15, unless a calendar is given); nothing is carried into a neighbouring month.
#pragma once

#include <string>

#include "lib/dateprcs.h"

namespace lib {

// Given the text and the calendar to use ("GRG", "JUL", or "XXX" to decide from the date),
// fills date (year, month, day, calendar, text and jd at 0 h) and returns true; returns
// false with the reason in words when the text is not such a date. Years 1 to 9999.
bool parseStrictDate(const std::string& text, const std::string& calendar, DateRecord& date,
                     std::string& reason);

}  // namespace lib
