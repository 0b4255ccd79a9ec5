// Dates of the command line as the programs' date records: the record of a strict date.
#include <gtest/gtest.h>

#include "pcbridge/strict_date.h"

using namespace lib;

TEST(StrictDate, RealDatesOnlyInTheirCalendar) {
  struct Case {
    const char* text;
    const char* calendar;
    bool ok;
    double jd;  // 0 h
    const char* why;
  };
  const Case cases[] = {
      {"2000/01/01", "XXX", true, 2451544.5, ""},
      {"2000-01-01", "XXX", true, 2451544.5, ""},
      {"2000/1/1", "XXX", true, 2451544.5, ""},
      {"2000/02/29", "XXX", true, 2451603.5, ""},
      {"1582/10/15", "XXX", true, 2299160.5, ""},  // first Gregorian day
      {"1582/10/04", "XXX", true, 2299159.5, ""},  // last Julian day
      {"1500/02/29", "XXX", true, 2268991.5, ""},  // a Julian leap year
      {"1900/02/29", "JUL", true, 2415091.5, ""},  // ... and in the start date's calendar
      // The days the reform left out exist in neither under the rule, but an interval's
      // end read in its start's Julian calendar has them.
      {"1582/10/05", "XXX", false, 0, "does not exist in the civil calendar"},
      {"1582-10-14", "XXX", false, 0, "does not exist in the civil calendar"},
      {"1582/10/10", "JUL", true, 2299165.5, ""},
      {"1900/02/29", "XXX", false, 0, "does not exist in the Gregorian calendar"},
      {"2001/02/29", "XXX", false, 0, "does not exist in the Gregorian calendar"},
      {"2001/04/31", "XXX", false, 0, "does not exist"},
      {"2001/13/01", "XXX", false, 0, "no month 13"},
      {"2001/00/10", "XXX", false, 0, "no month 0"},
      {"2001/01/32", "XXX", false, 0, "no day 32"},
      {"2001/01/00", "XXX", false, 0, "no day 0"},
      {"0000/01/01", "XXX", false, 0, "years run from 1"},
      {"2001/01", "XXX", false, 0, "not a date"},
      {"2001/01/01/", "XXX", false, 0, "not a date"},
      {"2001-01/01", "XXX", false, 0, "not a date"},
      {" 2001/01/01", "XXX", false, 0, "not a date"},
      {"+2001/01/01", "XXX", false, 0, "not a date"},
      {"12001/01/01", "XXX", false, 0, "not a date"},
      {"", "XXX", false, 0, "not a date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DateRecord d;
    std::string why;
    ASSERT_EQ(parseStrictDate(c.text, c.calendar, d, why), c.ok) << why;
    if (c.ok) {
      EXPECT_EQ(d.jd, c.jd);
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}
