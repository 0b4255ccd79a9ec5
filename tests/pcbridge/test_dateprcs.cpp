/*
 * Checks the conversions between date text, calendar date and Julian day, in the Julian and
 * Gregorian calendars. Hand-picked cases cover the 1582 reform, dates out of range and the two
 * text forms. Long sweeps compare dateToJd and jdToDate with reference functions written here,
 * which must stay independent of the module or the comparison proves nothing. A record's calendar
 * steers it all: "GRG" or "JUL" is kept, and other text lets the conversion choose.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pcbridge/dateprcs.h"
#include "platform/pc_error.h"

using namespace lib;

namespace {

// Rounds the quotient down where C++ truncates towards zero: floorDiv(-1, 4) is -1, not 0. The
// years used in these tests stay above -4800, so referenceJd passes it no negative dividend.
long floorDiv(long a, long b) {
  long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Julian day at 0 h of a date, by the standard day-number formula (Richards), written
// independently of the module's cycle arithmetic.
double referenceJd(int year, int month, int day, bool gregorian) {
  // The year is counted from March, which puts the leap day at its end. January and February get a
  // = 1 and become months 10 and 11 of the year before; March is month 0.
  long a = floorDiv(14 - month, 12);
  long y = year + 4800 - a;
  long m = month + 12 * a - 3;
  // (153 * m + 2) / 5 is the number of days before month m: 0 for March, 31 for April, 61 for May.
  long jdn = day + floorDiv(153 * m + 2, 5) + 365 * y + floorDiv(y, 4);
  // The last constant moves the count to the origin of the Julian day. For 2000/01/01 Gregorian, y
  // = 6799 and m = 10, and the sum 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 is 2451545.
  jdn += gregorian ? -floorDiv(y, 100) + floorDiv(y, 400) - 32045 : -32083;
  // Day numbers change at noon, so the 0 h that begins the date lies half a day earlier: 2451544.5
  // for 2000/01/01.
  return static_cast<double>(jdn) - 0.5;
}

// Years are counted with a year 0, which is a leap year, and the remainder test holds for negative
// years too: -44 is one.
bool referenceLeap(int year, bool gregorian) {
  if (!gregorian) return year % 4 == 0;
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must be 1 to 12, since it indexes the table unchecked.
int monthLength(int year, int month, bool gregorian) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && referenceLeap(year, gregorian) ? 1 : 0);
}

// "%5d/%02d/%02d", built by hand: the sweeps below format millions of dates.
std::string referenceText(int year, int month, int day) {
  std::string s = "    0/00/00";
  int magnitude = year < 0 ? -year : year;
  // Digits are written leftwards from the last of the five year columns. The loop runs at least
  // once so that year 0 still shows its digit.
  int i = 4;
  do {
    s[i--] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  // The index now stands just left of the first digit, so -44 becomes "  -44". A negative year may
  // have at most four digits, or the sign would fall outside the string.
  if (year < 0) s[i] = '-';
  s[6] = static_cast<char>('0' + month / 10);
  s[7] = static_cast<char>('0' + month % 10);
  s[9] = static_cast<char>('0' + day / 10);
  s[10] = static_cast<char>('0' + day % 10);
  return s;
}

DateRecord dateRecord(int year, int month, int day, const std::string& calendar) {
  DateRecord r;
  r.year = static_cast<int16_t>(year);
  r.month = static_cast<int16_t>(month);
  r.day = static_cast<int16_t>(day);
  r.calendar = calendar;
  return r;
}

// The calendar has to be set before the parse, which also normalises the date and reads it. The
// default "XXX" leaves the choice to the conversion.
DateRecord parsed(const std::string& text, DateTextForm form, const std::string& calendar = "XXX") {
  DateRecord r;
  r.text = text;
  r.calendar = calendar;
  parseDateText(r, form);
  return r;
}

// Collects the first few disagreements of a long sweep instead of one assertion per date.
class Sweep {
 public:
  // The message comes as a callable so that its text is built just for a failure; the sweeps make
  // millions of checks that pass.
  template <typename Message>
  void check(bool ok, Message&& what) {
    if (ok) return;
    // Failures go on being counted after the tenth, so the final report gives their full number
    // beside the first ten messages.
    if (++failures_ <= 10) messages_ += what() + "\n";
  }
  void expectClean() const { EXPECT_EQ(failures_, 0) << messages_; }

 private:
  int failures_ = 0;
  std::string messages_;
};

std::string describe(const DateRecord& r) {
  return r.text + " " + r.calendar + " jd " + std::to_string(r.jd) + " leap " +
         std::to_string(r.leap);
}

// One text with the calendar its record starts with, and the date, leap flag and calendar expected
// after normalising. The date expected may differ a lot from the one typed.
struct DateCase {
  std::string text;
  std::string calendarIn;
  int year, month, day, leap;
  std::string calendarOut;
  std::optional<double> jd;  // when absent, the standard formula's value
};

void expectDate(const DateRecord& r, const DateCase& c) {
  SCOPED_TRACE("\"" + c.text + "\" " + c.calendarIn);
  EXPECT_EQ(r.year, c.year);
  EXPECT_EQ(r.month, c.month);
  EXPECT_EQ(r.day, c.day);
  EXPECT_EQ(r.leap, c.leap);
  EXPECT_EQ(r.calendar, c.calendarOut);
  // The text must have been rewritten from the normalised date: "2024/02/30" comes back as "
  // 2024/03/01".
  EXPECT_EQ(r.text, referenceText(c.year, c.month, c.day));
  double jd = c.jd ? *c.jd : referenceJd(c.year, c.month, c.day, c.calendarOut == "GRG");
  EXPECT_EQ(r.jd, jd);
}

TEST(DateText, YearRightAlignedInFiveCharacters) {
  EXPECT_EQ(dateText(1994, 7, 21), " 1994/07/21");
  EXPECT_EQ(dateText(1, 1, 1), "    1/01/01");
  EXPECT_EQ(dateText(0, 12, 31), "    0/12/31");
  EXPECT_EQ(dateText(-44, 3, 15), "  -44/03/15");
  EXPECT_EQ(dateText(-4000, 10, 9), "-4000/10/09");
  EXPECT_EQ(dateText(10000, 1, 1), "10000/01/01");  // plain form " 10000" loses its blank
  EXPECT_EQ(dateText(32767, 11, 30), "32767/11/30");
}

TEST(DateConversion, EdgeCasesOfTheCalendar) {
  // Missing pieces count as 0 and out-of-range ones carry over. "2024" is month 0, day 0: month 0
  // is December 2023, and its day 0 is 2023/11/30. In "1582/09/45" September makes the date
  // Julian, and it stays so although day 45 runs on to 10/15. In "1582/11/-20" November makes it
  // Gregorian, and counting back from 10/31 as day 0 gives 10/11.
  const DateCase cases[] = {
      {"1994/07/21", "XXX", 1994, 7, 21, 0, "GRG", 2449554.5},
      {"2000/01/01", "XXX", 2000, 1, 1, 1, "GRG", 2451544.5},
      {"1582/10/04", "XXX", 1582, 10, 4, 0, "JUL", 2299159.5},
      {"1582/10/15", "XXX", 1582, 10, 15, 0, "GRG", 2299160.5},
      // The days the reform skipped are taken as Julian dates and kept.
      {"1582/10/10", "XXX", 1582, 10, 10, 0, "JUL", 2299165.5},
      {"1582/10/14", "XXX", 1582, 10, 14, 0, "JUL", {}},
      {"2024/02/30", "XXX", 2024, 3, 1, 1, "GRG", {}},
      {"1900/02/29", "XXX", 1900, 3, 1, 0, "GRG", {}},
      {"1900/02/29", "JUL", 1900, 2, 29, 1, "JUL", {}},
      {"2100/02/29", "XXX", 2100, 3, 1, 0, "GRG", {}},
      {"2000/02/29", "XXX", 2000, 2, 29, 1, "GRG", {}},
      {"2024/03/0", "XXX", 2024, 2, 29, 1, "GRG", {}},
      {"2024", "XXX", 2023, 11, 30, 0, "GRG", {}},
      {"2024/13/01", "XXX", 2025, 1, 1, 0, "GRG", {}},
      {"2024/0/15", "XXX", 2023, 12, 15, 0, "GRG", {}},
      {"2024/-11/15", "XXX", 2023, 1, 15, 0, "GRG", {}},
      {"2024/25/15", "XXX", 2026, 1, 15, 0, "GRG", {}},
      {"2023/12/32", "XXX", 2024, 1, 1, 1, "GRG", {}},
      {"2024/1/366", "XXX", 2024, 12, 31, 1, "GRG", {}},
      {"1583/01/01", "JUL", 1583, 1, 1, 0, "JUL", 2299248.5},
      {"1000/01/01", "GRG", 1000, 1, 1, 0, "GRG", {}},
      {"1/1/1", "XXX", 1, 1, 1, 0, "JUL", 1721423.5},
      {"0/02/29", "XXX", 0, 2, 29, 1, "JUL", {}},
      {"-44/03/15", "XXX", -44, 3, 15, 1, "JUL", {}},
      {"-4712/01/01", "XXX", -4712, 1, 1, 1, "JUL", -0.5},  // Julian day 0 is its noon
      // The calendar is decided on the normalised year and month and the day as typed.
      {"1582/09/45", "XXX", 1582, 10, 15, 0, "JUL", 2299170.5},
      {"1581/22/14", "XXX", 1582, 10, 14, 0, "JUL", {}},
      {"1583/-2/20", "XXX", 1582, 10, 20, 0, "GRG", {}},
      {"1582/11/-20", "XXX", 1582, 10, 11, 0, "GRG", {}},
      // Only "GRG" and "JUL" count as decided.
      {"1994/07/21", "grg", 1994, 7, 21, 0, "GRG", 2449554.5},
      {"1000/01/01", "GRG ", 1000, 1, 1, 1, "JUL", {}},
  };
  for (const auto& c : cases) expectDate(parsed(c.text, DateTextForm::split, c.calendarIn), c);
}

TEST(DateConversion, JdToDateDropsTheTimeOfDayAndKeepsTheJd) {
  struct JdCase {
    double jd;
    std::string calendarIn;
    int year, month, day;
    std::string calendarOut;
  };
  // A date runs from one .5 to the next, so 2451545.4999 is still 2000/01/01 and 2451545.5 is the
  // 2nd. An undecided record turns Gregorian at 2299160.5. A decided one ignores that limit:
  // 2299165.5 is 10/20 when undecided but 10/10 in "JUL".
  const JdCase cases[] = {
      {2451545.0, "XXX", 2000, 1, 1, "GRG"},    {2451544.5, "XXX", 2000, 1, 1, "GRG"},
      {2451545.4999, "XXX", 2000, 1, 1, "GRG"}, {2451545.5, "XXX", 2000, 1, 2, "GRG"},
      {2299160.5, "XXX", 1582, 10, 15, "GRG"},  {2299160.4999, "XXX", 1582, 10, 4, "JUL"},
      {2299165.5, "XXX", 1582, 10, 20, "GRG"},  {2299165.5, "JUL", 1582, 10, 10, "JUL"},
      {2451544.5, "JUL", 1999, 12, 19, "JUL"},  {1721423.5, "XXX", 1, 1, 1, "JUL"},
      {-0.5, "XXX", -4712, 1, 1, "JUL"},
  };
  for (const auto& c : cases) {
    DateRecord r;
    r.jd = c.jd;
    r.calendar = c.calendarIn;
    jdToDate(r);
    SCOPED_TRACE(std::to_string(c.jd) + " " + c.calendarIn);
    EXPECT_EQ(r.year, c.year);
    EXPECT_EQ(r.month, c.month);
    EXPECT_EQ(r.day, c.day);
    EXPECT_EQ(r.calendar, c.calendarOut);
    EXPECT_EQ(r.text, referenceText(c.year, c.month, c.day));
    // The time of day is dropped from the date alone; the record's jd keeps its fraction.
    EXPECT_EQ(r.jd, c.jd);
  }
}

// Every date of years -4000 to 5000 in each calendar, against the standard formula, both ways.
TEST(DateConversion, BothCalendarsAgreeWithTheStandardFormula) {
  // Each is less than a day, so added to the jd of 0 h it must still give the same date. The sweep
  // takes them in turn.
  const double fractions[] = {0.0, 0.25, 0.5, 0.9999};
  for (bool gregorian : {true, false}) {
    const std::string calendar = gregorian ? "GRG" : "JUL";
    Sweep sweep;
    int n = 0;
    for (int year = -4000; year <= 5000; ++year) {
      for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= monthLength(year, month, gregorian); ++day) {
          const double jd = referenceJd(year, month, day, gregorian);
          const std::string text = referenceText(year, month, day);
          const int leap = referenceLeap(year, gregorian) ? 1 : 0;

          DateRecord forward = dateRecord(year, month, day, calendar);
          dateToJd(forward);
          // All the values are exact in a double, being whole numbers and a half, so == is right
          // here and no tolerance is needed.
          sweep.check(forward.jd == jd && forward.text == text && forward.leap == leap &&
                          forward.year == year && forward.month == month && forward.day == day &&
                          forward.calendar == calendar,
                      [&] { return text + " -> " + describe(forward); });

          DateRecord back;
          back.jd = jd + fractions[n++ % 4];
          back.calendar = calendar;
          jdToDate(back);
          sweep.check(back.text == text && back.leap == leap && back.year == year &&
                          back.month == month && back.day == day && back.calendar == calendar,
                      [&] { return "jd of " + text + " -> " + describe(back); });
        }
      }
    }
    SCOPED_TRACE(calendar);
    sweep.expectClean();
  }
}

// Undecided records: Julian dates up to 1582/10/04, Gregorian ones from 1582/10/15.
TEST(DateConversion, UndecidedCalendarSwitchesAtTheReform) {
  Sweep sweep;
  for (int year = 1000; year <= 2200; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // This decides just the length of the month. It matters in the Februaries of century years:
      // 1500 has its 29th in the Julian calendar, 1900 has none in the Gregorian.
      bool gregorianYear = year > 1582 || (year == 1582 && month >= 10);
      for (int day = 1; day <= monthLength(year, month, gregorianYear); ++day) {
        bool gregorian =
            year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
        // These ten days do not survive the way back. An undecided 1582/10/10 is taken as Julian,
        // but its jd, 2299165.5, reads back as the Gregorian 10/20.
        if (year == 1582 && month == 10 && day > 4 && day < 15) continue;
        const double jd = referenceJd(year, month, day, gregorian);
        const std::string calendar = gregorian ? "GRG" : "JUL";
        const std::string text = referenceText(year, month, day);

        DateRecord forward = dateRecord(year, month, day, "XXX");
        dateToJd(forward);
        sweep.check(forward.jd == jd && forward.text == text && forward.calendar == calendar,
                    [&] { return text + " -> " + describe(forward); });

        DateRecord back;
        // Noon of the day. The calendar is left as a new record has it, which jdToDate must treat
        // as undecided.
        back.jd = jd + 0.5;
        jdToDate(back);
        sweep.check(back.text == text && back.calendar == calendar,
                    [&] { return "jd of " + text + " -> " + describe(back); });
      }
    }
  }
  sweep.expectClean();
}

// A dense sample of Julian days with varying times of day: jd -> date -> jd gives the start
// of that day back, and the date comes out unchanged.
TEST(DateConversion, JdToDateToJdRoundTrip) {
  for (bool gregorian : {true, false}) {
    const std::string calendar = gregorian ? "GRG" : "JUL";
    Sweep sweep;
    const double first = referenceJd(-4000, 1, 1, gregorian);
    const double last = referenceJd(5000, 12, 31, gregorian);
    const double timesOfDay[] = {0.0, 0.25, 0.5, 0.75, 0.999};
    int n = 0;
    // Steps of three days keep the sweep short. The start stays an exact half throughout, so the
    // comparison with again.jd below can be exact.
    for (double start = first; start <= last; start += 3.0) {
      DateRecord r;
      r.jd = start + timesOfDay[n++ % 5];
      r.calendar = calendar;
      jdToDate(r);
      // The copy still carries the time of day in its jd, so dateToJd has to work the day's start
      // out from the date instead of keeping the old value.
      DateRecord again = r;
      dateToJd(again);
      sweep.check(again.jd == start && again.text == r.text && again.leap == r.leap &&
                      again.calendar == calendar,
                  [&] { return describe(r) + " -> " + describe(again); });
    }
    SCOPED_TRACE(calendar);
    sweep.expectClean();
  }
}

struct ParseCase {
  std::string text;
  DateTextForm form;
  int year, month, day;
};

TEST(ParseDateText, SplitAndFixedColumnForms) {
  const auto split = DateTextForm::split;
  const auto fixed = DateTextForm::fixedColumns;
  // The split form reads the number that leads each piece between slashes and ignores a fourth
  // piece. The fixed form reads columns 1 to 5, 7 to 8 and 10 to 11, wherever the slashes stand.
  // With "abc" all three pieces are 0, so the date goes back from year 0 to November 30 of year
  // -1.
  const ParseCase cases[] = {
      {" 1994/07/21", split, 1994, 7, 21},
      {"2024", split, 2023, 11, 30},
      {"1994/7", split, 1994, 6, 30},
      {"1994/7/5/15", split, 1994, 7, 5},
      {" 1994/7/5/15", split, 1994, 7, 5},
      {"  1994 / 7 / 21", split, 1994, 7, 21},
      {"2024/07x/3", split, 2024, 7, 3},
      {"2024/6.5/7.5", split, 2024, 6, 8},  // halves to even
      {"7.5/1/1", split, 8, 1, 1},
      {"6.5/1/1", split, 6, 1, 1},
      {"1.99E3/1/1", split, 1990, 1, 1},
      {"abc", split, -1, 11, 30},  // all pieces 0
      {"", split, -1, 11, 30},
      {" 1994/07/21", fixed, 1994, 7, 21},
      {" 1994x07y21", fixed, 1994, 7, 21},   // columns 6 and 9 are not looked at
      {"1994/7/5/15", fixed, 1993, 12, 15},  // "1994/", "/5", "15"
      {" 1994/7/5/15", fixed, 1994, 6, 30},  // " 1994", "7/", "/1"
      {" 1994/7/21 ", fixed, 1994, 7, 1},    // " 1994", "7/", "1 "
      {"  -44/03/15", fixed, -44, 3, 15},
      {"10000/01/01", fixed, 10000, 1, 1},
      {" 2024/02/30", fixed, 2024, 3, 1},
      {"2024", fixed, 2023, 11, 30},  // a short text has empty columns
  };
  for (const auto& c : cases) {
    DateRecord r = parsed(c.text, c.form);
    SCOPED_TRACE("\"" + c.text + (c.form == split ? "\" split" : "\" fixed"));
    EXPECT_EQ(r.year, c.year);
    EXPECT_EQ(r.month, c.month);
    EXPECT_EQ(r.day, c.day);
    EXPECT_EQ(r.text, dateText(static_cast<int16_t>(c.year), static_cast<int16_t>(c.month),
                               static_cast<int16_t>(c.day)));
  }
}

TEST(ParseDateText, KeepsADecidedCalendar) {
  // 1900 is a leap year in the Julian calendar but not in the Gregorian, so an undecided record
  // would come out as 1900/03/01.
  DateRecord r = parsed(" 1900/02/29", DateTextForm::fixedColumns, "JUL");
  EXPECT_EQ(r.text, " 1900/02/29");
  EXPECT_EQ(r.calendar, "JUL");
}

TEST(ParseDateText, PieceOutsideSixteenBitsIsTheOverflowError) {
  const std::pair<std::string, DateTextForm> cases[] = {
      {"40000", DateTextForm::split},
      {"-40000/1/1", DateTextForm::split},
      {"2024/40000/1", DateTextForm::split},
      {"2024/1/40000", DateTextForm::split},
      {"2024/1/32767.5", DateTextForm::split},  // rounds to 32768
      {"1E999/1/1", DateTextForm::split},
      {"40000/01/01", DateTextForm::fixedColumns},
      {"1E5  /01/01", DateTextForm::fixedColumns},
  };
  for (const auto& [text, form] : cases) {
    try {
      parsed(text, form);
      // Records the failure without leaving the loop, so the remaining texts are still tried.
      ADD_FAILURE() << "no error for \"" << text << '"';
    } catch (const pc::RunTimeError& e) {
      EXPECT_EQ(e.number(), pc::kOverflow) << text;
    }
  }
  EXPECT_NO_THROW(parsed("2024/1/32767.4", DateTextForm::split));
  EXPECT_NO_THROW(parsed("2024/1/-32768.5", DateTextForm::split));  // rounds to -32768
}

}  // namespace
