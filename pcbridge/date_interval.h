// The dialogue's date interval: start and end dates typed over pre-filled 11-character
// fields with a small overwrite editor, converted to Julian days, checked by the interval
// rule (pcbridge/date_interval_rule.h), and asked again until they pass.
#pragma once

#include <string>

#include "lib/console.h"
#include "pcbridge/date_interval_rule.h"
#include "pcbridge/dateprcs.h"
#include "platform/machine.h"

namespace lib {

// " YYYY/MM/DD" of a system date.
std::string todayDateText(pc::SystemDate today);

void initDateInterval(DateInterval& interval, pc::SystemDate today);
// Returns only with an accepted interval.
void enterDateInterval(Console& con, DateInterval& interval);
// Overwrite editor on the text at the cursor; returns at Enter, the length unchanged.
void editField(Console& con, std::string& text);

}  // namespace lib
