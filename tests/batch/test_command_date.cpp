// Dates of the command line read on the core's calendar alone: the calendar a date is read
// in, its Julian day and its leap year, and the words of a refusal.
#include <gtest/gtest.h>

#include "batch/command_date.h"

using batch::CommandDate;
using batch::existingCommandDate;
using batch::parseCommandDate;

TEST(CommandDate, ReadInTheCalendarOfTheRuleOrTheOneGiven) {
  struct Case {
    const char* text;
    const char* calendar;
    bool julian, leap;
    double jd;
  } cases[] = {
      // 0 h of 2000 January 1 is JD 2451544.5 (J2000.0 is its noon).
      {"2000/01/01", "XXX", false, true, 2451544.5},
      {"2000-1-1", "XXX", false, true, 2451544.5},
      // The last Julian day and the first Gregorian one of the reform follow each other.
      {"1582/10/04", "XXX", true, false, 2299159.5},
      {"1582/10/15", "XXX", false, false, 2299160.5},
      // Told the Julian calendar, 1900 is a leap year and 1582 October 5 a day of it.
      {"1900/02/29", "JUL", true, true, 2415091.5},
      {"1582/10/05", "JUL", true, false, 2299160.5},
      {"1/1/1", "XXX", true, false, 1721423.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CommandDate d;
    std::string why;
    ASSERT_TRUE(parseCommandDate(c.text, c.calendar, d, why)) << why;
    EXPECT_EQ(d.julianCalendar, c.julian);
    EXPECT_EQ(d.leap, c.leap);
    EXPECT_EQ(d.jd, c.jd);
  }
}

TEST(CommandDate, RefusedInWordsThatFollowTheDate) {
  struct Case {
    int year, month, day;
    const char* calendar;
    const char* reason;
  } cases[] = {
      {1900, 2, 29, "GRG", "does not exist in the Gregorian calendar"},
      {2001, 2, 29, "JUL", "does not exist in the Julian calendar"},
      {2001, 4, 31, "XXX", "does not exist in the Gregorian calendar"},
      {1582, 10, 10, "XXX", "does not exist in the civil calendar"},
      {2001, 13, 1, "XXX", "is not a date: no month 13"},
      {2001, 1, 32, "XXX", "is not a date: no day 32"},
      {10000, 1, 1, "XXX", "is not a date: years run from 1 to 9999"},
  };
  for (const Case& c : cases) {
    CommandDate d;
    std::string why;
    EXPECT_FALSE(existingCommandDate(c.year, c.month, c.day, c.calendar, d, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  CommandDate d;
  std::string why;
  EXPECT_FALSE(parseCommandDate("2001/01", "XXX", d, why));
  EXPECT_EQ(why, "'2001/01' is not a date YYYY/MM/DD");
}
