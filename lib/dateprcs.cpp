#include "lib/dateprcs.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "helixor/core/number_text.h"
#include "lib/int16.h"
#include "platform/pc_error.h"

namespace lib {

namespace {

// Days of a common year before the first day of month k (k = 1..13; entry 13 is the year).
constexpr std::array<int, 14> kMonthStart = {0,   0,   31,  59,  90,  120, 151,
                                             181, 212, 243, 273, 304, 334, 365};

constexpr double kGregorianReformJd = 2299160.5;  // 1582 October 15, 0 h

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

int16_t floor16(double x) {
  return toInt16(std::floor(x));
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
  return toInt16(tide::leadingNumber(piece));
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
  const int year = date.year;
  const int month = date.month;
  if (!calendarDecided(date)) {
    bool julian = year < 1582 || (year == 1582 && month < 10) ||
                  (year == 1582 && month == 10 && date.day < 15);
    date.calendar = julian ? "JUL" : "GRG";
  }
  double jd;
  if (date.calendar == "GRG") {
    int16_t a = checked16(floorDiv(year - 1, 400));
    int r = year - 400 * a - 1;
    int16_t b = checked16(floorDiv(r, 100));
    int c = r - 100 * b;
    int16_t e = checked16(floorDiv(c, 4));
    int16_t y = checked16(c - 4 * e);
    date.leap = ((y == 3 && c != 99) || r == 399) ? 1 : 0;
    jd = 146097.0 * a + 1721424.5 + 36524.0 * b + 1461.0 * e + 365.0 * y;
  } else {
    int16_t e = checked16(floorDiv(year - 1, 4));
    int16_t y = checked16(year - 4 * e - 1);
    date.leap = y == 3 ? 1 : 0;
    jd = 1461.0 * e + 1721422.5 + 365.0 * y;
  }
  jd += kMonthStart[month] + date.day;
  if (month > 2) jd += date.leap;
  date.jd = jd;
  jdToDate(date);
}

void jdToDate(DateRecord& date) {
  if (!calendarDecided(date)) date.calendar = date.jd >= kGregorianReformJd ? "GRG" : "JUL";
  const bool gregorian = date.calendar == "GRG";
  // The Gregorian 400-year cycle has 146097 days and its centuries 36524; the Julian ones
  // 146100 and 36525. The last day of a Gregorian cycle and of a four-year cycle would give
  // a quotient of 4, hence 4 -> 3.
  const double cycle = gregorian ? 146097.0 : 146100.0;
  const double century = gregorian ? 36524.0 : 36525.0;
  double d = date.jd - (gregorian ? 1721425.5 : 1721423.5);
  int16_t a = floor16(d / cycle);
  d -= cycle * a;
  int16_t b = floor16(d / century);
  if (b == 4) b = 3;
  d -= century * b;
  int16_t e = floor16(d / 1461.0);
  d -= 1461.0 * e;
  int16_t y = floor16(d / 365.0);
  if (y == 4) y = 3;
  d -= 365.0 * y;
  date.year = checked16(400 * a + 100 * b + 4 * e + y + 1);
  if (gregorian) {
    date.leap = (y == 3 && (b == 3 || e != 24)) ? 1 : 0;
  } else {
    date.leap = y == 3 ? 1 : 0;
  }
  // d is now the day of the year counted from 0, the time of day as its fraction.
  int month = 1;
  while (month < 12 && !(kMonthStart[month + 1] + (month > 1 ? date.leap : 0) > d)) ++month;
  date.month = static_cast<int16_t>(month);
  date.day = checked16(floor16(d - kMonthStart[month] + 1) - (month > 2 ? date.leap : 0));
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
