#include "pcbridge/dateprcs.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "helixor/core/time/calendar.h"
#include "pcbridge/basic_number.h"
#include "pcbridge/int16.h"
#include "platform/pc_error.h"

namespace lib {

namespace {

// Integer results land in 16-bit variables, as in the original program.
int16_t checked16(int v) {
  if (v < -32768 || v > 32767) throw pc::RunTimeError(pc::kOverflow);
  return static_cast<int16_t>(v);
}

// Integer division rounding down, also for negative numerators (years <= 0).
int floorDiv(int a, int b) {
  int q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

bool calendarDecided(const DateRecord& date) {
  return date.calendar == "GRG" || date.calendar == "JUL";
}

// Months and days are 1..12 and 1..31 once converted; anything else keeps its last two digits.
void putTwoDigits(std::string& text, size_t at, int v) {
  v = std::abs(v) % 100;
  text[at] = static_cast<char>('0' + v / 10);
  text[at + 1] = static_cast<char>('0' + v % 10);
}

int16_t pieceValue(std::string_view piece) {
  return toInt16(leadingNumber(piece));
}

std::string_view columns(std::string_view text, size_t first, size_t count) {
  return first - 1 < text.size() ? text.substr(first - 1, count) : std::string_view();
}

}  // namespace

std::string dateText(int16_t year, int16_t month, int16_t day) {
  std::string text = "    0/00/00";
  // The year's plain form (sign position, digits) right-aligned; a sixth character, the
  // sign position of a five-digit year, falls off the left.
  int magnitude = std::abs(int{year});
  int i = 4;
  do {
    text[i--] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (year < 0 && i >= 0) text[i] = '-';
  putTwoDigits(text, 6, month);
  putTwoDigits(text, 9, day);
  return text;
}

void dateToJd(DateRecord& date) {
  int n = floorDiv(date.month - 1, 12);
  date.year = checked16(date.year + n);
  date.month = checked16(date.month - 12 * n);
  const tide::CalendarDate typed{date.year, date.month, date.day};
  if (!calendarDecided(date))
    date.calendar = tide::isJulianCalendarDate(typed, tide::Calendar::civil) ? "JUL" : "GRG";
  // A year of 16 bits keeps every step of the calendar in 16 bits, as the PC had them.
  const tide::JulianDayOfDate r = tide::julianDayOfDate(typed, date.calendar != "GRG");
  date.leap = r.leap ? 1 : 0;
  date.jd = r.jd;
  jdToDate(date);
}

void jdToDate(DateRecord& date) {
  if (!calendarDecided(date)) date.calendar = tide::isJulianCalendarDay(date.jd) ? "JUL" : "GRG";
  // Beyond 4e9 days (NaN included) the year leaves 16 bits, whatever the calendar.
  if (!(std::fabs(date.jd) < 4e9)) throw pc::RunTimeError(pc::kOverflow);
  const tide::DateOfJulianDay r = tide::dateOfJulianDay(date.jd, date.calendar != "GRG");
  date.year = checked16(r.date.year);
  date.leap = r.leap ? 1 : 0;
  date.month = static_cast<int16_t>(r.date.month);
  date.day = checked16(r.date.day);
  date.text = dateText(date.year, date.month, date.day);
}

void parseDateText(DateRecord& date, DateTextForm form) {
  std::string_view text = date.text;
  if (form == DateTextForm::fixedColumns) {
    date.year = pieceValue(columns(text, 1, 5));
    date.month = pieceValue(columns(text, 7, 2));
    date.day = pieceValue(columns(text, 10, 2));
  } else {
    size_t start = text.find_first_not_of(' ');
    std::string_view s = start == std::string_view::npos ? "" : text.substr(start);
    size_t first = s.find('/');
    if (first == std::string_view::npos) {
      date.year = pieceValue(s);
      date.month = 0;
      date.day = 0;
    } else {
      date.year = pieceValue(s.substr(0, first));
      std::string_view rest = s.substr(first + 1);
      size_t second = rest.find('/');
      if (second == std::string_view::npos) {
        date.month = pieceValue(rest);
        date.day = 0;
      } else {
        date.month = pieceValue(rest.substr(0, second));
        date.day = pieceValue(rest.substr(second + 1));
      }
    }
  }
  dateToJd(date);
}

}  // namespace lib
