#include "helixor/core/time/date_reading.h"

#include <charconv>
#include <string_view>

namespace tide {

namespace {

// Digits only, count between minDigits and maxDigits.
bool digitsOf(std::string_view piece, size_t minDigits, size_t maxDigits, int& value) {
  if (piece.size() < minDigits || piece.size() > maxDigits) return false;
  for (char c : piece)
    if (c < '0' || c > '9') return false;
  std::from_chars(piece.data(), piece.data() + piece.size(), value);
  return true;
}

}  // namespace

bool existingDate(int year, int month, int day, const std::string& calendar, DateRead& date,
                  std::string& reason) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
    reason = std::string("is not a date: ") + (year < 1 || year > 9999 ? "years run from 1 to 9999"
                                               : month < 1 || month > 12
                                                   ? "no month " + std::to_string(month)
                                                   : "no day " + std::to_string(day));
    return false;
  }
  const CalendarDate typed{year, month, day};
  const bool decided = calendar == "GRG" || calendar == "JUL";
  // Under the calendar rule (not told a calendar) the ten days the reform left out are no
  // date; told the Julian calendar (an interval's end in its start's), they are its own.
  if (!decided && inCalendarReformGap(typed)) {
    reason = kCalendarReformGap;
    return false;
  }
  const bool julian = decided ? calendar == "JUL" : isJulianCalendarDate(typed, Calendar::civil);
  const JulianDayOfDate day0 = julianDayOfDate(typed, julian);
  // A day the month does not have counts on into the next month.
  const CalendarDate back = dateOfJulianDay(day0.jd, julian).date;
  if (back.year != year || back.month != month || back.day != day) {
    reason =
        std::string("does not exist in the ") + (julian ? "Julian" : "Gregorian") + " calendar";
    return false;
  }
  date = {typed, julian, day0.leap, day0.jd};
  return true;
}

bool readDate(const std::string& text, const std::string& calendar, DateRead& date,
              std::string& reason) {
  const size_t first = text.find_first_of("/-");
  const char separator = first == std::string::npos ? '/' : text[first];
  const size_t second = first == std::string::npos ? first : text.find(separator, first + 1);
  int year = 0, month = 0, day = 0;
  if (second == std::string::npos || text.find_first_of("/-", second + 1) != std::string::npos ||
      !digitsOf(std::string_view(text).substr(0, first), 1, 4, year) ||
      !digitsOf(std::string_view(text).substr(first + 1, second - first - 1), 1, 2, month) ||
      !digitsOf(std::string_view(text).substr(second + 1), 1, 2, day)) {
    reason = "'" + text + "' is not a date YYYY/MM/DD";
    return false;
  }
  std::string why;
  if (!existingDate(year, month, day, calendar, date, why)) {
    reason = "'" + text + "' " + why;
    return false;
  }
  return true;
}

}  // namespace tide
