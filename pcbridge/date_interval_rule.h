// The date interval of a case as the dialogue holds it (the two dates as typed and
// converted, the middle instant) and its rule apart from the dialogue: the end of an
// inclusive interval moved to the end of its day, the span checked. No console.
#pragma once

#include "helixor/core/constituents/case.h"
#include "pcbridge/dateprcs.h"

namespace lib {

struct DateInterval {
  DateRecord startDate;
  DateRecord endDate;
  double midJd = 0;
  bool endInclusive = false;  // the interval ends after the typed end day
  DateTextForm textForm = DateTextForm::split;
};

// The longest interval, in days from the start to the end instant: the table's u and f are
// those of the middle instant, which serve an interval of at most this length.
inline constexpr double kMaxIntervalDays = 480;

// The longest interval counted between the two dates as typed: one day less where the
// interval ends after the end day.
int maxTypedSpan(tide::IntervalEnd rule);

// Throws std::invalid_argument when `interval` is longer than kMaxIntervalDays: "the
// interval is longer than N days (from the start date to the end date)", N being
// maxTypedSpan(rule).
void checkIntervalSpan(const tide::CaseInterval& interval, tide::IntervalEnd rule);

enum class IntervalProblem { none, endBeforeStart, tooLong };

// Given the start and end dates as typed (both converted), moves the end of an inclusive
// interval to the end of its day and checks the span: at least 0 days (1 when inclusive),
// at most kMaxIntervalDays. Sets midJd, the middle instant, when there is no problem.
IntervalProblem closeDateInterval(DateInterval& interval);

}  // namespace lib
