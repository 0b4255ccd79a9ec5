// The date interval of a case: start and end dates typed over pre-filled 11-character
// fields with a small overwrite editor, converted to Julian days, checked against each
// other and against the 480-day limit, and asked again until they pass.
#pragma once

#include <string>

#include "lib/console.h"
#include "lib/dateprcs.h"
#include "platform/machine.h"

namespace lib {

struct DateInterval {
  DateRecord startDate;
  DateRecord endDate;
  double midJd = 0;
  bool endInclusive = false;  // the interval ends after the typed end day
  DateTextForm textForm = DateTextForm::split;
};

// " YYYY/MM/DD" of a system date.
std::string todayDateText(pc::SystemDate today);

void initDateInterval(DateInterval& interval, pc::SystemDate today);
// The longest interval, in days from the start to the end instant.
inline constexpr double kMaxIntervalDays = 480;

enum class IntervalProblem { none, endBeforeStart, tooLong };

// Given the start and end dates as typed (both converted), moves the end of an inclusive
// interval to the end of its day and checks the span: at least 0 days (1 when inclusive),
// at most kMaxIntervalDays. Sets midJd, the middle instant, when there is no problem.
IntervalProblem closeDateInterval(DateInterval& interval);

// Returns only with an accepted interval.
void enterDateInterval(Console& con, DateInterval& interval);
// Overwrite editor on the text at the cursor; returns at Enter, the length unchanged.
void editField(Console& con, std::string& text);

}  // namespace lib
