// Dates read strictly: a date its calendar has, in the calendar of the civil rule or the
// one given, refused in words otherwise.
#include <gtest/gtest.h>

#include <string>

#include "helixor/core/time/date_reading.h"

using tide::DateRead;

TEST(DateReading, TheCalendarOfTheRuleOrTheOneGiven) {
  struct Case {
    const char* text;
    const char* calendar;
    double jd;
    bool julian;
  };
  // Julian days of 0 h: 2000-01-01 (Gregorian) 2451544.5; 1582-10-04 Julian 2299159.5 and
  // 1582-10-15 Gregorian 2299160.5, the days on either side of the reform.
  for (const Case& c :
       {Case{"2000/01/01", "XXX", 2451544.5, false}, Case{"2000-01-01", "XXX", 2451544.5, false},
        Case{"1582/10/04", "XXX", 2299159.5, true}, Case{"1582/10/15", "XXX", 2299160.5, false},
        Case{"1582/10/10", "JUL", 2299165.5, true}, Case{"2000/01/14", "JUL", 2451570.5, true}}) {
    DateRead d;
    std::string why;
    ASSERT_TRUE(tide::readDate(c.text, c.calendar, d, why)) << c.text << ": " << why;
    EXPECT_EQ(d.jd, c.jd) << c.text;
    EXPECT_EQ(d.julianCalendar, c.julian) << c.text;
  }
}

TEST(DateReading, RefusedInWords) {
  struct Case {
    const char* text;
    const char* calendar;
    const char* why;
  };
  for (const Case& c :
       {Case{"2001/02/29", "XXX", "'2001/02/29' does not exist in the Gregorian calendar"},
        Case{"1582/10/10", "XXX", "does not exist in the civil calendar"},
        Case{"1900/02/29", "GRG", "does not exist in the Gregorian calendar"},
        Case{"0/01/01", "XXX", "years run from 1 to 9999"},
        Case{"2000/13/01", "XXX", "no month 13"},
        Case{"tomorrow", "XXX", "'tomorrow' is not a date YYYY/MM/DD"}}) {
    DateRead d;
    std::string why;
    EXPECT_FALSE(tide::readDate(c.text, c.calendar, d, why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
  }
}
