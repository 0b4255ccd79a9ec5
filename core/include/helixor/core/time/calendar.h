// Calendar dates and Julian days: the proleptic Gregorian calendar and the Julian calendar,
// and the rule of the civil calendar that switches from the Julian to the Gregorian one at
// 1582 October 15 (Julian day 2299160.5). Julian days count days from 4713 BC January 1,
// 12 h; 0 h of a calendar day ends in .5.
#pragma once

#include <string>

namespace tide {

enum class Calendar {
  civil,      // Julian before 1582 October 15, Gregorian from then on
  gregorian,  // proleptic Gregorian
  julian,     // Julian
};

// A date of a calendar; astronomical year numbering (year 0 is 1 BC).
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// The Julian calendar or not, for a date of the given calendar (civil: before 1582 October 15).
bool isJulianCalendarDate(const CalendarDate& date, Calendar calendar);

// The Julian day of 0 h of `date` and whether its year is a leap year, in the Julian or the
// Gregorian calendar; a day past the end of its month counts on into the next month. Method:
// whole cycles of 400 (146097 days), 100 (36524) and 4 years (1461) from 1 January of year 1,
// as in Meeus, Astronomical Algorithms (1998), chapter 7. Valid for years -32768 to 32767.
struct JulianDayOfDate {
  double jd = 0;
  bool leap = false;
};
JulianDayOfDate julianDayOfDate(const CalendarDate& date, bool julianCalendar);

// The date in which the Julian day `jd` falls (its time of day dropped), whether its year
// is a leap year, and the day of the year counted from 0 with the time of day as its
// fraction. The inverse of julianDayOfDate; valid for |jd| below 4e9.
struct DateOfJulianDay {
  CalendarDate date;
  bool leap = false;
};
DateOfJulianDay dateOfJulianDay(double jd, bool julianCalendar);

// The calendar in which a Julian day falls under the civil rule: the Julian one before
// 2299160.5.
inline bool isJulianCalendarDay(double jd) {
  return jd < 2299160.5;
}

// The Julian day of 0 h of a date of the calendar, for years 1 to 9999 (the range of every
// interface of the library). Throws std::invalid_argument, in words, for a date the
// calendar does not have ("2001/02/29 does not exist in the Gregorian calendar", and in the
// civil calendar the ten days of 1582 October 5 to 14) or a year outside the range.
double julianDay(const CalendarDate& date, Calendar calendar = Calendar::civil);

// The dates the civil calendar does not have: 1582 October 5 to 14, the days the Gregorian
// reform left out (the Julian October 4 is followed by the Gregorian October 15).
bool inCalendarReformGap(const CalendarDate& date);
// Why such a date is refused, in words that follow the date.
inline constexpr const char* kCalendarReformGap =
    "does not exist in the civil calendar (its Julian 1582/10/04 is followed by its Gregorian "
    "1582/10/15)";

// The Julian day of 0 h of the first day of a month of the civil calendar: month 1 to 12 of
// the years 1 to 9999, or 13 (January of the next year; that of 9999 is kEndJulianDay, the
// end of 9999/12/31). Throws std::invalid_argument outside.
double monthStartJulianDay(int year, int month);

// The span of `years` whole years from January 1, 0 h, of firstYear (civil calendar) to
// January 1 of firstYear + years. Throws std::invalid_argument, in words, unless years is
// at least 1 and the whole span lies in the years 1 to 9999.
struct YearSpan {
  double startJd = 0;
  double endJd = 0;
};
YearSpan yearSpan(int firstYear, int years);

// The first and last Julian days (0 h of 0001/01/01 and the end of 9999/12/31, civil
// calendar) of the library's range of dates.
inline constexpr double kFirstJulianDay = 1721423.5;
inline constexpr double kEndJulianDay = 5373484.5;

// Throws std::invalid_argument naming `what` unless jd lies in [kFirstJulianDay,
// kEndJulianDay].
void checkJulianDayRange(double jd, const std::string& what);

// "YYYY/MM/DD", four digits of the year: the form of dates in every machine output.
std::string dateText(const CalendarDate& date);

}  // namespace tide
