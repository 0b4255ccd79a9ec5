/*
 * Turns calendar dates into Julian days and back by splitting years into cycles of 400, 100, 4 and
 * 1 years. julianDayOfDate checks nothing and dateOfJulianDay is its inverse, so julianDay finds
 * dates that do not exist by converting there and back. The civil calendar is Julian before
 * 1582/10/15 and Gregorian from then on. Month starts and year spans are built on julianDay and
 * share its limits, the years 1 to 9999.
 */
#include "helixor/core/time/calendar.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tide {

namespace {

// Days of a common year before the first day of month k (k = 1..13; entry 13 is the year).
constexpr std::array<int, 14> kMonthStart = {0,   0,   31,  59,  90,  120, 151,
                                             181, 212, 243, 273, 304, 334, 365};

// Integer division rounding down, also for negative numerators (years <= 0).
int floorDiv(int a, int b) {
  int q = a / b;
  // C++ division truncates toward zero: -1 / 4 is 0, and the step down makes it -1, so year 0 is
  // the last, leap year of the cycle before year 1.
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

}  // namespace

bool isJulianCalendarDate(const CalendarDate& d, Calendar calendar) {
  switch (calendar) {
    case Calendar::julian:
      return true;
    case Calendar::gregorian:
      return false;
    case Calendar::civil:
      break;
  }
  // The ten days left out in October 1582 come out as Julian here; callers that must refuse them
  // ask inCalendarReformGap.
  return d.year < 1582 || (d.year == 1582 && d.month < 10) ||
         (d.year == 1582 && d.month == 10 && d.day < 15);
}

JulianDayOfDate julianDayOfDate(const CalendarDate& date, bool julianCalendar) {
  JulianDayOfDate r;
  const int year = date.year;
  double jd;
  if (!julianCalendar) {
    // For 2024/02/29: a = 5, rest = 23, b = 0, c = 23, e = 5, y = 3, a leap year; the sum is
    // 2460309.5, and 31 + 29 days make it 2460369.5.
    const int a = floorDiv(year - 1, 400);
    const int rest = year - 400 * a - 1;
    const int b = floorDiv(rest, 100);
    const int c = rest - 100 * b;
    const int e = floorDiv(c, 4);
    const int y = c - 4 * e;
    // c is 99 in a century year such as 1900, which is leap only at the end of the 400-year cycle,
    // as 2000 is.
    r.leap = (y == 3 && c != 99) || rest == 399;
    jd = 146097.0 * a + 1721424.5 + 36524.0 * b + 1461.0 * e + 365.0 * y;
  } else {
    const int e = floorDiv(year - 1, 4);
    const int y = year - 4 * e - 1;
    r.leap = y == 3;
    jd = 1461.0 * e + 1721422.5 + 365.0 * y;
  }
  // The month indexes the table unchecked, so callers must check it first. The day may run past
  // its month: 2023/02/30 yields the Julian day of 2023/03/02.
  jd += kMonthStart[static_cast<size_t>(date.month)] + date.day;
  if (date.month > 2 && r.leap) jd += 1;
  r.jd = jd;
  return r;
}

DateOfJulianDay dateOfJulianDay(double jd, bool julianCalendar) {
  // The Gregorian 400-year cycle has 146097 days and its centuries 36524; the Julian ones
  // 146100 and 36525. The last day of a Gregorian cycle and of a four-year cycle would give
  // a quotient of 4, hence 4 -> 3.
  const double cycle = julianCalendar ? 146100.0 : 146097.0;
  const double century = julianCalendar ? 36525.0 : 36524.0;
  // Day 0 is 1 January of year 1, one day above the constants of julianDayOfDate, whose days count
  // from 1.
  double d = jd - (julianCalendar ? 1721423.5 : 1721425.5);
  const int a = static_cast<int>(std::floor(d / cycle));
  d -= cycle * a;
  int b = static_cast<int>(std::floor(d / century));
  if (b == 4) b = 3;
  d -= century * b;
  const int e = static_cast<int>(std::floor(d / 1461.0));
  d -= 1461.0 * e;
  int y = static_cast<int>(std::floor(d / 365.0));
  if (y == 4) y = 3;
  d -= 365.0 * y;
  DateOfJulianDay r;
  r.date.year = 400 * a + 100 * b + 4 * e + y + 1;
  // With e = 24, y = 3 is the century's hundredth year, leap only in the fourth century.
  r.leap = julianCalendar ? y == 3 : (y == 3 && (b == 3 || e != 24));
  const int leap = r.leap ? 1 : 0;
  // d is now the day of the year counted from 0, the time of day as its fraction.
  int month = 1;
  // From March on the month starts shift by the leap day. In a leap year d = 59 passes 31 but not
  // 59 + 1, which gives 29 February.
  while (month < 12 && !(kMonthStart[static_cast<size_t>(month) + 1] + (month > 1 ? leap : 0) > d))
    ++month;
  r.date.month = month;
  r.date.day = static_cast<int>(std::floor(d - kMonthStart[static_cast<size_t>(month)] + 1)) -
               (month > 2 ? leap : 0);
  return r;
}

double julianDay(const CalendarDate& date, Calendar calendar) {
  const std::string text = dateText(date);
  if (date.year < 1 || date.year > 9999)
    throw std::invalid_argument(text + " is outside the years 1 to 9999");
  // This must come before the conversion, which uses the month as an index.
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
    throw std::invalid_argument(text + " is not a date");
  const bool julian = isJulianCalendarDate(date, calendar);
  const double jd = julianDayOfDate(date, julian).jd;
  const CalendarDate back = dateOfJulianDay(jd, julian).date;
  if (back.year != date.year || back.month != date.month || back.day != date.day)
    throw std::invalid_argument(text + " does not exist in the " +
                                (julian ? "Julian" : "Gregorian") + " calendar");
  // The left-out days survive the round trip as Julian dates, so they need a check of their own.
  if (calendar == Calendar::civil && inCalendarReformGap(date))
    throw std::invalid_argument(text + " " + kCalendarReformGap);
  return jd;
}

bool inCalendarReformGap(const CalendarDate& d) {
  return d.year == 1582 && d.month == 10 && d.day >= 5 && d.day <= 14;
}

double monthStartJulianDay(int year, int month) {
  if (year < 1 || year > 9999 || month < 1 || month > 13)
    throw std::invalid_argument("the month " + std::to_string(month) + " of " +
                                std::to_string(year) + " is not one of the years 1 to 9999");
  // Month 13 is the start of the next year, the end of a span. Year 10000 would be refused by
  // julianDay, hence the constant.
  if (month == 13) return year == 9999 ? kEndJulianDay : julianDay({year + 1, 1, 1});
  return julianDay({year, month, 1});
}

YearSpan yearSpan(int firstYear, int years) {
  if (years < 1) throw std::invalid_argument("a span of at least one year is needed");
  // Subtracting on the right keeps firstYear + years from overflowing.
  if (firstYear < 1 || firstYear > 10000 - years)
    throw std::invalid_argument("a span of " + std::to_string(years) +
                                (years == 1 ? " year" : " years") + " from " +
                                std::to_string(firstYear) +
                                " does not lie in the years 1 to 9999 (its first year runs from "
                                "1 to " +
                                std::to_string(10000 - years) + ")");
  return {monthStartJulianDay(firstYear, 1), monthStartJulianDay(firstYear + years - 1, 13)};
}

void checkJulianDayRange(double jd, const std::string& what) {
  // Negated so that NaN is refused too.
  if (!(jd >= kFirstJulianDay && jd <= kEndJulianDay))
    throw std::invalid_argument(what + " must lie in the years 1 to 9999 (Julian days " +
                                "1721423.5 to 5373484.5)");
}

std::string dateText(const CalendarDate& d) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace tide
