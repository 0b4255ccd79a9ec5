// DATEPRCS calendar: a date held both as year/month/day with its 11-character report text
// and as a Julian day, converted in the proleptic Gregorian or the Julian calendar (switching
// at 1582 October 15). Out-of-range months and days are carried into the neighbouring ones.
#pragma once

#include <cstdint>
#include <string>

#include "batch/date_text_form.h"

namespace lib {

struct DateRecord {
  int16_t year = 0;  // astronomical numbering: year 0 is 1 BC
  int16_t month = 0;
  int16_t day = 0;
  int16_t leap = 0;                         // 1 when year is a leap year in the record's calendar
  std::string text = std::string(11, ' ');  // "yyyyy/mm/dd", year right-aligned
  double jd = 0;                            // Julian day; 0 h of a calendar day ends in .5
  std::string calendar = "XXX";             // "GRG", "JUL", anything else: not yet decided
};

// Year, month, day (and calendar) to jd, then the date rewritten from jd.
void dateToJd(DateRecord& date);
// jd to year, month, day, leap and text; jd itself is kept.
void jdToDate(DateRecord& date);
// Date pieces of `text` to year, month and day, then dateToJd. A piece outside the 16-bit
// range is the overflow error (6).
void parseDateText(DateRecord& date, DateTextForm form);

// The 11-character text: year in columns 1-5, "/", two-digit month, "/", two-digit day.
std::string dateText(int16_t year, int16_t month, int16_t day);

}  // namespace lib
