/*
 * Reads and writes dates, times of day, offsets and durations as text. readTimeText moves a Reader
 * over the text from left to right, keeps the day and the microseconds within it apart, and leaves
 * the offset to julianDayOfTimeText. Writing goes the other way: clockTextOf carries whole days
 * out of a microsecond count, then appends date and clock. Input that does not fit is refused with
 * std::invalid_argument quoting the text.
 */
#include "helixor/core/time/time_text.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tide {

namespace {

constexpr const char* kForms =
    "is not a date or a time (2024-03-09T12:00:00Z, 2024-03-09T12:00:00.5+01:00, 2024-03-09T12:00 "
    "without an offset, 2024-03-09 or 2024/03/09)";

constexpr int64_t kMicrosecondsPerDay = 86'400'000'000;

[[noreturn]] void refuse(std::string_view text, const std::string& why) {
  throw std::invalid_argument("\"" + std::string(text) + "\" " + why);
}

// A cursor over the text that reads fixed-width digit fields.
struct Reader {
  std::string_view text;
  // Stays at or below text.size(), so the subtraction in digits cannot wrap around.
  size_t at = 0;
  bool done() const { return at == text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }
  // On failure neither the position nor the value changes.
  bool digits(size_t n, int& value) {
    if (text.size() - at < n) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) {
      const char c = text[at + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    at += n;
    value = v;
    return true;
  }
};

// The microseconds of a fraction's digits (at least one), rounded half up.
int64_t fractionMicroseconds(Reader& r, std::string_view text) {
  int64_t micro = 0;
  size_t count = 0;
  bool roundUp = false;
  while (r.peek() >= '0' && r.peek() <= '9') {
    const int digit = r.text[r.at++] - '0';
    // Six digits are kept, the seventh only rounds and later ones are skipped: .1234565 gives
    // 123457.
    if (count < 6)
      micro = micro * 10 + digit;
    else if (count == 6)
      roundUp = digit >= 5;
    ++count;
  }
  if (count == 0) refuse(text, kForms);
  // Pads short fractions to microseconds: .5 becomes 500000.
  for (size_t k = count; k < 6; ++k) micro *= 10;
  // Rounding up may give a full 1000000, so 23:59:59.9999999 becomes 86400000000 microseconds, the
  // midnight that ends the day.
  return micro + (roundUp ? 1 : 0);
}

}  // namespace

TimeText readTimeText(std::string_view text) {
  Reader r{text};
  int year = 0, month = 0, day = 0;
  if (!r.digits(4, year)) refuse(text, kForms);
  const char separator = r.peek();
  if (separator != '-' && separator != '/') refuse(text, kForms);
  r.take(separator);
  if (!r.digits(2, month) || !r.take(separator) || !r.digits(2, day)) refuse(text, kForms);
  TimeText t;
  t.date = {year, month, day};
  // The form is read whole before the date is judged: "2024-02-30junk" is no time at all.
  if (!r.done()) {
    // Only the form with dashes may carry a clock.
    if (separator == '/' || !(r.take('T') || r.take(' '))) refuse(text, kForms);
    int hour = 0, minute = 0, second = 0;
    if (!r.digits(2, hour) || !r.take(':') || !r.digits(2, minute)) refuse(text, kForms);
    int64_t micro = 0;
    if (r.take(':')) {
      if (!r.digits(2, second)) refuse(text, kForms);
      if (r.take('.') || r.take(',')) micro = fractionMicroseconds(r, text);
    }
    // Second 60 is refused, so a leap second cannot be written.
    if (hour > 23 || minute > 59 || second > 59) refuse(text, "is not a time of the day");
    t.hasClock = true;
    t.microsecondOfDay = (hour * 3600LL + minute * 60LL + second) * 1'000'000LL + micro;
    // Without Z or a sign no offset is set here, which lets a caller tell a time without an offset
    // from one in UTC.
    if (r.take('Z') || r.take('z')) {
      t.offsetSeconds = 0;
    } else if (r.peek() == '+' || r.peek() == '-') {
      const int sign = r.peek() == '-' ? -1 : 1;
      r.at++;
      int oh = 0, om = 0, os = 0;
      if (!r.digits(2, oh)) refuse(text, kForms);
      // +01, +0100 and +01:00 are all read; seconds need the colons.
      if (!r.done()) {
        const bool colon = r.take(':');
        if (!r.digits(2, om)) refuse(text, kForms);
        // Seconds, as a zone's local mean time before standard time is written
        // (+00:09:21, Paris until 1911).
        if (colon && r.take(':') && !r.digits(2, os)) refuse(text, kForms);
      }
      if (oh > 23 || om > 59 || os > 59) refuse(text, "has an offset out of range");
      // The sign covers all parts: -03:30 is -12600 seconds.
      t.offsetSeconds = sign * (oh * 3600 + om * 60 + os);
    }
    if (!r.done()) refuse(text, kForms);
  }
  try {
    t.dayJd = julianDay(t.date, Calendar::civil);
  } catch (const std::invalid_argument& e) {
    refuse(text, std::string("is not a date of the calendar: ") + e.what());
  }
  return t;
}

double julianDayOfTimeText(const TimeText& t) {
  // Local time minus offset is UTC: 12:00+01:00 gives 11:00. The result may be negative or exceed
  // a day, which the sum below carries into the neighbouring date.
  const int64_t micro = t.microsecondOfDay - int64_t{t.offsetSeconds.value_or(0)} * 1'000'000;
  return t.dayJd + static_cast<double>(micro) / static_cast<double>(kMicrosecondsPerDay);
}

namespace {

// `width` decimal digits of v (v >= 0, below 10^width) at p.
void putDigits(char* p, int64_t v, int width) {
  // Fills from the right, so short numbers get leading zeros.
  for (int k = width - 1; k >= 0; --k) {
    p[k] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

// The two digits of v in [0, 100) at p.
void putTwo(char* p, int64_t v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

void appendDateText(std::string& out, double dayJd) {
  const CalendarDate d = dateOfJulianDay(dayJd, isJulianCalendarDay(dayJd)).date;
  char b[40];
  // putDigits can write neither a sign nor a fifth digit, so such years take the slower path.
  if (d.year < 0 || d.year > 9999) {
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
    out += b;
    return;
  }
  putDigits(b, d.year, 4);
  b[4] = '-';
  putTwo(b + 5, d.month);
  b[7] = '-';
  putTwo(b + 8, d.day);
  out.append(b, 10);
}

// Writes at most 15 characters without a terminating zero and returns their end. The count must
// lie within one day, or the hours outgrow two digits.
char* putTimeOfDayText(char* b, int64_t microsecondOfDay) {
  const int64_t s = microsecondOfDay / 1'000'000, micro = microsecondOfDay % 1'000'000;
  putTwo(b, s / 3600);
  b[2] = ':';
  putTwo(b + 3, s / 60 % 60);
  b[5] = ':';
  putTwo(b + 6, s % 60);
  size_t n = 8;
  // Trailing zeros are dropped with their places: 50000 becomes .05. A zero fraction must stay
  // out, as the loop below would not end on it.
  if (micro != 0) {
    int64_t digits = micro;
    int width = 6;
    while (digits % 10 == 0) digits /= 10, --width;
    b[n++] = '.';
    putDigits(b + n, digits, width);
    n += static_cast<size_t>(width);
  }
  return b + n;
}

void appendTimeOfDayText(std::string& out, int64_t microsecondOfDay) {
  char b[16];
  out.append(b, putTimeOfDayText(b, microsecondOfDay));
}

std::string clockTextOf(double dayJd, int64_t microseconds) {
  int64_t days = microseconds / kMicrosecondsPerDay;
  int64_t rest = microseconds % kMicrosecondsPerDay;
  // Division truncates toward zero, so -1 microsecond first gives day 0 and rest -1; this makes it
  // 23:59:59.999999 of the day before.
  if (rest < 0) rest += kMicrosecondsPerDay, --days;
  // Civil days begin at .5: 2460369.75 goes back to 2460369.5, so the microseconds count from that
  // midnight, not from dayJd itself.
  const double jd = std::floor(dayJd - 0.5) + 0.5 + static_cast<double>(days);
  std::string out;
  out.reserve(32);
  appendDateText(out, jd);
  out += 'T';
  appendTimeOfDayText(out, rest);
  return out;
}

int64_t readDurationSeconds(std::string_view text) {
  constexpr const char* kDuration =
      "is not a duration (a whole number and s, m, h or d: 30s, 6m, 1h, 1d, 1h30m)";
  if (text.empty()) refuse(text, kDuration);
  int64_t total = 0;
  // One above the rank of d. Ranks must fall strictly, so 1h30m is read while 30m1h and 1h1h are
  // refused.
  int lastRank = 5;
  size_t at = 0;
  while (at < text.size()) {
    int64_t n = 0;
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Tested before each further digit, this keeps n near 10^10 at most, so its product with
      // 86400 fits well into 64 bits.
      if (n > 1'000'000'000) refuse(text, "is too long a duration");
      n = n * 10 + (text[at++] - '0');
    }
    // Refuses a unit without a number, such as h, and a number without a unit, such as 30.
    if (at == start || at == text.size()) refuse(text, kDuration);
    int rank = 0;
    int64_t unit = 0;
    switch (text[at++]) {
      case 'd':
        rank = 4, unit = 86400;
        break;
      case 'h':
        rank = 3, unit = 3600;
        break;
      case 'm':
        rank = 2, unit = 60;
        break;
      case 's':
        rank = 1, unit = 1;
        break;
      default:
        refuse(text, kDuration);
    }
    if (rank >= lastRank) refuse(text, kDuration);
    lastRank = rank;
    total += n * unit;
  }
  // Zero has a valid form, as in 0s, and is refused only here.
  if (total <= 0) refuse(text, "is not a positive duration");
  return total;
}

std::string offsetTextOf(int64_t seconds) {
  const int64_t a = seconds < 0 ? -seconds : seconds;
  char b[48];
  std::snprintf(b, sizeof b, "%c%02lld:%02lld", seconds < 0 ? '-' : '+',
                static_cast<long long>(a / 3600), static_cast<long long>(a / 60 % 60));
  std::string out = b;
  // Seconds appear only when there are some: 561 gives +00:09:21, 3600 gives +01:00.
  if (a % 60 != 0) {
    std::snprintf(b, sizeof b, ":%02lld", static_cast<long long>(a % 60));
    out += b;
  }
  return out;
}

}  // namespace tide
