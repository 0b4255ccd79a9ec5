/*
 * Turns the dates batch/command_date accepts into full date records, the numbers checked there
 * first and the text and Julian day then filled by dateToJd.
 */
#include "pcbridge/strict_date.h"

#include "batch/command_date.h"

namespace lib {

namespace {

// The record of a date read (the calendar decided: dateToJd keeps it).
DateRecord recordOf(const batch::CommandDate& read) {
  DateRecord d;
  // Narrowing loses nothing: both callers come here only after a check that keeps years within 1
  // to 9999.
  d.year = static_cast<int16_t>(read.date.year);
  d.month = static_cast<int16_t>(read.date.month);
  d.day = static_cast<int16_t>(read.date.day);
  d.calendar = read.julianCalendar ? "JUL" : "GRG";
  dateToJd(d);
  return d;
}

}  // namespace

bool existingDate(int year, int month, int day, const std::string& calendar, DateRecord& date,
                  std::string& reason) {
  batch::CommandDate read;
  if (!batch::existingCommandDate(year, month, day, calendar, read, reason)) return false;
  date = recordOf(read);
  return true;
}

bool parseStrictDate(const std::string& text, const std::string& calendar, DateRecord& date,
                     std::string& reason) {
  batch::CommandDate read;
  // A refused text leaves date as it was.
  if (!batch::parseCommandDate(text, calendar, read, reason)) return false;
  date = recordOf(read);
  return true;
}

}  // namespace lib
