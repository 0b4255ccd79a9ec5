// The interval rule of a case apart from its dialogue (no console), so that the computing
// core's users outside the programs apply the same rule.
#include "pcbridge/date_interval_rule.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace lib {

IntervalProblem closeDateInterval(DateInterval& iv) {
  if (iv.endInclusive) {
    // parseDateText rewrote the day from the Julian day (1 to 31), so the next day fits
    // in 16 bits; the bound keeps it so should a day ever come otherwise.
    iv.endDate.day = static_cast<int16_t>(std::min<int>(iv.endDate.day, 31) + 1);
    dateToJd(iv.endDate);
  }
  const double d = iv.endDate.jd - iv.startDate.jd;
  const double shortest = iv.endInclusive ? 1 : 0;
  if (d < shortest) return IntervalProblem::endBeforeStart;
  // Both instants are at 0 h, so d is a whole number of days.
  if (d > kMaxIntervalDays) return IntervalProblem::tooLong;
  iv.midJd = (iv.startDate.jd + iv.endDate.jd) / 2;
  return IntervalProblem::none;
}

int maxTypedSpan(tide::IntervalEnd rule) {
  return static_cast<int>(kMaxIntervalDays) - (rule == tide::IntervalEnd::inclusive ? 1 : 0);
}

void checkIntervalSpan(const tide::CaseInterval& interval, tide::IntervalEnd rule) {
  if (interval.endJd - interval.startJd > kMaxIntervalDays)
    throw std::invalid_argument("the interval is longer than " +
                                std::to_string(maxTypedSpan(rule)) +
                                " days (from the start date to the end date)");
}

}  // namespace lib
