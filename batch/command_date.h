// Dates given on a command line: YYYY/MM/DD or YYYY-MM-DD, taken strictly, as the core
// reads them (helixor/core/time/date_reading.h): the date must exist in its calendar (the
// civil rule unless a calendar is given); nothing is carried into a neighbouring month.
#pragma once

#include <string>

#include "helixor/core/time/date_reading.h"

namespace batch {

// A date of the command line, read.
using CommandDate = tide::DateRead;

// tide::existingDate: "GRG", "JUL", or anything else to decide by the civil rule.
inline bool existingCommandDate(int year, int month, int day, const std::string& calendar,
                                CommandDate& date, std::string& reason) {
  return tide::existingDate(year, month, day, calendar, date, reason);
}

// tide::readDate: the reason in words, the text quoted, when the text is not such a date.
inline bool parseCommandDate(const std::string& text, const std::string& calendar,
                             CommandDate& date, std::string& reason) {
  return tide::readDate(text, calendar, date, reason);
}

}  // namespace batch
