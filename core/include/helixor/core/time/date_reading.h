// Dates read strictly from their parts or from text (YYYY/MM/DD or YYYY-MM-DD), for every
// front end: the date must exist in its calendar (the civil rule: the Julian calendar
// before 1582 October 15, unless a calendar is given; under the rule 1582/10/05 to
// 1582/10/14 do not exist); nothing is carried into a neighbouring month.
#pragma once

#include <string>

#include "helixor/core/time/calendar.h"

namespace tide {

// A date read.
struct DateRead {
  CalendarDate date;
  bool julianCalendar = false;  // the calendar it was read in
  bool leap = false;            // its year is a leap year in that calendar
  double jd = 0;                // the Julian day of 0 h
};

// Given year, month and day and the calendar to use ("GRG", "JUL", or anything else to
// decide from the date by the civil rule), fills date and returns true when that calendar
// has the date (years 1 to 9999); otherwise returns false with the reason in words that
// follow the date, e.g. "does not exist in the Gregorian calendar" or "is not a date: no
// month 13".
bool existingDate(int year, int month, int day, const std::string& calendar, DateRead& date,
                  std::string& reason);

// Given the text and the calendar as above, fills date and returns true; returns false with
// the reason in words, the text quoted, when the text is not such a date.
bool readDate(const std::string& text, const std::string& calendar, DateRead& date,
              std::string& reason);

}  // namespace tide
