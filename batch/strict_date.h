// Dates given on a command line: YYYY/MM/DD or YYYY-MM-DD, taken strictly. The date must
// exist in its calendar (the calendar rule of dateprcs: the Julian calendar before 1582
// October 15, unless a calendar is given; under the rule 1582/10/05 to 1582/10/14 do not
// exist); nothing is carried into a neighbouring month.
#pragma once

#include <string>

#include "batch/dateprcs.h"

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
