// The plots module's axes: round value steps, and time ticks in a time zone (hours, days,
// weeks, months, years) dense enough to read and sparse enough for their labels.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pc::plots {

// A step of 1, 2, 2.5 or 5 times a power of ten that divides span into about wanted parts.
double niceStep(double span, int wanted);

// Civil date of a count of days since 1970-01-01 and back (proleptic Gregorian).
struct CivilDate {
  long long year;
  int month, day;  // 1-12, 1-31
};
CivilDate civilOfDays(long long days);
long long daysOfCivil(long long year, int month, int day);

struct TimeTick {
  double time;        // Unix seconds (UTC)
  std::string label;  // the tick's own label (hour, day, month or year)
  std::string below;  // the date around it, under the label where it changes; may be empty
};

// Ticks from from to to (Unix seconds) in the zone of offset (seconds east of UTC at a UTC
// instant), the finest step whose labels, labelWidth pixels wide each, fit pixels
// (and no closer than 40 pixels). minor
// receives the day lines (or hour lines) worth drawing between the ticks.
std::vector<TimeTick> timeTicks(double from, double to, double pixels,
                                const std::function<double(double)>& offset,
                                const std::function<double(const std::string&)>& labelWidth,
                                std::vector<double>& minor);

// "hh:mm" of a local time given as Unix seconds shifted by the offset.
std::string clockText(double localSeconds);

}  // namespace pc::plots
