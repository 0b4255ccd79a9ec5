// Dates given on a command line (batch/command_date.h: YYYY/MM/DD or YYYY-MM-DD, taken
// strictly, on the calendar rule of dateprcs) as the programs' date records.
#pragma once

#include <string>

#include "pcbridge/dateprcs.h"

namespace lib {

// Given the text and the calendar to use ("GRG", "JUL", or "XXX" to decide from the date),
// fills date (year, month, day, calendar, text and jd at 0 h) and returns true; returns
// false with the reason in words when the text is not such a date. Years 1 to 9999.
// Given year, month and day and the calendar as above, fills date as parseStrictDate does and
// returns true when that calendar has the date (years 1 to 9999); otherwise returns false
// with the reason in words that follow the date, e.g. "does not exist in the Gregorian
// calendar" or "is not a date: no month 13".
bool existingDate(int year, int month, int day, const std::string& calendar, DateRecord& date,
                  std::string& reason);

bool parseStrictDate(const std::string& text, const std::string& calendar, DateRecord& date,
                     std::string& reason);

}  // namespace lib
