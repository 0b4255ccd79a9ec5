// The date interval of a case: start and end dates typed over pre-filled 11-character
// fields with a small overwrite editor, converted to Julian days, checked against each
// other and against the 480-day limit, and asked again until they pass.
#pragma once

#include <string>

#include "lib/console.h"
#include "lib/dateprcs.h"
#include "platform/machine.h"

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
// Returns only with an accepted interval.
void enterDateInterval(Console& con, DateInterval& interval);
// Overwrite editor on the text at the cursor; returns at Enter, the length unchanged.
void editField(Console& con, std::string& text);
