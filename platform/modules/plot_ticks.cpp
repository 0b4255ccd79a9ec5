/*
 * Chooses round axis steps and places calendar ticks on a time axis in Unix seconds. timeTicks
 * takes the finest step whose labels fit, walks whole local days or years across the range, and
 * converts each local time back to UTC, dropping ticks outside. The calendar work is integer
 * arithmetic on days counted from 1970-01-01, with civilOfDays and daysOfCivil as inverses. Zone
 * offsets and label widths come from the caller's functions.
 */
#include "platform/modules/plot_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pc::plots {

namespace {

constexpr double kDay = 86400.0;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The UTC instant of a local time (Unix seconds shifted by the offset), the offset taken
// where it holds.
double utcOfLocal(double local, const std::function<double(double)>& offset) {
  // The first guess looks the offset up at the wrong instant, and the second lookup corrects it
  // near a change. If the offset goes from 3600 to 7200 at UTC 10000, local 12000 first gives
  // 4800, where 3600 holds, and so 8400.
  double utc = local - offset(local);
  return local - offset(utc);
}

std::string dayMonthText(const CivilDate& d) {
  return std::to_string(d.day) + " " + kMonths[d.month - 1] + " " + std::to_string(d.year);
}
std::string monthYearText(const CivilDate& d) {
  return std::string(kMonths[d.month - 1]) + " " + std::to_string(d.year);
}

enum class Unit { hour, day, week, month, year };
struct Step {
  Unit unit;
  int count;
  double seconds;  // about, for the density
};
// Must stay in ascending order of seconds: timeTicks takes the first step that fits and falls back
// on the last.
constexpr Step kSteps[] = {
    {Unit::hour, 1, 3600},          {Unit::hour, 2, 7200},          {Unit::hour, 3, 10800},
    {Unit::hour, 6, 21600},         {Unit::hour, 12, 43200},        {Unit::day, 1, kDay},
    {Unit::day, 2, 2 * kDay},       {Unit::week, 1, 7 * kDay},      {Unit::month, 1, 30.44 * kDay},
    {Unit::month, 2, 60.9 * kDay},  {Unit::month, 3, 91.3 * kDay},  {Unit::month, 6, 182.6 * kDay},
    {Unit::year, 1, 365.25 * kDay}, {Unit::year, 2, 730.5 * kDay},  {Unit::year, 5, 1826 * kDay},
    {Unit::year, 10, 3652 * kDay},  {Unit::year, 50, 18262 * kDay}, {Unit::year, 100, 36525 * kDay},
};

// A typical label of each unit, measured to judge the spacing before real labels exist.
std::string sampleLabel(Unit unit) {
  switch (unit) {
    case Unit::hour:
      return "00:00";
    case Unit::day:
    case Unit::week:
      return "28";
    case Unit::month:
      return "May";
    case Unit::year:
      return "2000";
  }
  return "";
}

}  // namespace

double niceStep(double span, int wanted) {
  // Written as a negation so that a NaN span also gets the step 1.
  if (!(span > 0) || wanted < 1) return 1;
  // The result is the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that is not below raw. A
  // span of 23 with 10 wanted gives raw 2.3 and step 2.5; a span of 730 gives raw 73 and step 100.
  const double raw = span / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

CivilDate civilOfDays(long long days) {
  // Days from 0000-03-01, in 400-year eras of 146097 days.
  const long long z = days + 719468;
  // Division truncates toward zero, so negative days are shifted first to round down: z = -1
  // belongs to era -1, not 0.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  // Years are counted from March, which puts the leap day last and keeps the month lengths
  // regular. Day 0 gives yoe 369, doy 306 and mp 10, which is 1 January; January and February then
  // take the next year number, 1970.
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

long long daysOfCivil(long long year, int month, int day) {
  // January and February count with the year that began the March before, matching civilOfDays.
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yoe = year - era * 400;
  const long long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string clockText(double localSeconds) {
  long long minutes = static_cast<long long>(std::floor(localSeconds / 60.0 + 0.5));
  // The double remainder keeps times before midnight of day 0 in range: -60 s is minute -1 and
  // reads 23:59. Rounding can also wrap forward, as 86399 s reads 00:00.
  long long ofDay = ((minutes % 1440) + 1440) % 1440;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(ofDay / 60),
                static_cast<int>(ofDay % 60));
  return text;
}

std::vector<TimeTick> timeTicks(double from, double to, double pixels,
                                const std::function<double(double)>& offset,
                                const std::function<double(const std::string&)>& labelWidth,
                                std::vector<double>& minor) {
  minor.clear();
  std::vector<TimeTick> ticks;
  if (!(to > from) || !(pixels > 0)) return ticks;
  const double span = to - from;
  const Step* step = &kSteps[std::size(kSteps) - 1];
  // A label needs its own width plus 14 pixels, and at least 40 in all. Ten days over 600 pixels
  // give 30 pixels per 12 hours, too few, but 60 per day, enough for a label up to 46 wide.
  for (const Step& s : kSteps) {
    const double spacing = pixels * s.seconds / span;
    if (spacing >= std::max(labelWidth(sampleLabel(s.unit)) + 14, 40.0)) {
      step = &s;
      break;
    }
  }
  // Each end takes its own offset, since the clocks may change within the range.
  const double localFrom = from + offset(from), localTo = to + offset(to);
  const long long firstDay = static_cast<long long>(std::floor(localFrom / kDay));
  const long long lastDay = static_cast<long long>(std::floor(localTo / kDay));
  const double pixelsPerDay = pixels * kDay / span;
  std::string lastBelow;
  auto add = [&](double local, std::string label, std::string below) {
    const double utc = utcOfLocal(local, offset);
    // The walks start and end on whole days or years, so they offer times outside the range; one
    // second of slack keeps ticks that fall on its edges.
    if (utc < from - 1 || utc > to + 1) return;
    // The date under a tick only where it changes (and under the first tick).
    if (below == lastBelow)
      below.clear();
    else
      lastBelow = below;
    ticks.push_back({utc, std::move(label), std::move(below)});
  };
  if (step->unit == Unit::hour) {
    for (long long day = firstDay; day <= lastDay; ++day) {
      const CivilDate date = civilOfDays(day);
      for (int hour = 0; hour < 24; hour += step->count)
        add(static_cast<double>(day) * kDay + hour * 3600.0, clockText(hour * 3600.0),
            dayMonthText(date));
      // Hourly marks need at least 12 pixels each. Minor marks are not cut to the range as ticks
      // are.
      if (step->count > 1 && pixelsPerDay / 24 >= 12)
        for (int hour = 0; hour < 24; ++hour)
          minor.push_back(utcOfLocal(static_cast<double>(day) * kDay + hour * 3600.0, offset));
    }
  } else if (step->unit == Unit::day || step->unit == Unit::week) {
    for (long long day = firstDay; day <= lastDay; ++day) {
      const CivilDate date = civilOfDays(day);
      // Two-day steps label odd dates but skip 31, which would stand one day before the 1st. For
      // weeks, day 4 (5 January 1970) gives 7 % 7 = 0.
      const bool tick = step->unit == Unit::day
                            ? (step->count == 1 || (date.day % 2 == 1 && date.day != 31))
                            : ((day + 3) % 7 == 0);  // Mondays (1970-01-01 was a Thursday)
      if (tick) add(static_cast<double>(day) * kDay, std::to_string(date.day), monthYearText(date));
      if (step->count > 1 || step->unit == Unit::week)
        if (pixelsPerDay >= 3) minor.push_back(utcOfLocal(static_cast<double>(day) * kDay, offset));
    }
  } else {
    const CivilDate first = civilOfDays(firstDay), last = civilOfDays(lastDay);
    for (long long year = first.year; year <= last.year; ++year)
      for (int month = 1; month <= 12; ++month) {
        const double local = static_cast<double>(daysOfCivil(year, month, 1)) * kDay;
        if (step->unit == Unit::month) {
          // Counting from January keeps ticks on fixed months: a step of 3 labels Jan, Apr, Jul
          // and Oct. Year ticks likewise fall on multiples of the step, such as 1950 and 2000 for
          // 50.
          if ((month - 1) % step->count == 0) add(local, kMonths[month - 1], std::to_string(year));
        } else if (month == 1 && year % step->count == 0) {
          add(local, std::to_string(year), "");
        }
        // Month steps mark the months that have no tick; year steps mark months only when one
        // spans at least 6 pixels.
        if (step->unit == Unit::month || pixels * 30.44 * kDay / span >= 6)
          if (!(step->unit == Unit::month && (month - 1) % step->count == 0))
            minor.push_back(utcOfLocal(local, offset));
      }
  }
  return ticks;
}

}  // namespace pc::plots
