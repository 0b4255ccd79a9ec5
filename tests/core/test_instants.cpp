// The one conversion between std::chrono instants and Julian days: the epoch against the
// calendar, J2000 at its instant, and the round trips at the millisecond and the second;
// durations and UTC offsets as text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "helixor/core/time/calendar.h"
#include "helixor/core/time/instants.h"
#include "helixor/core/time/time_text.h"

using namespace std::chrono;

TEST(Instants, TheEpochAndJ2000AreWhereTheCalendarPutsThem) {
  EXPECT_EQ(tide::kUnixEpochJulianDay, tide::julianDay({1970, 1, 1}));
  const sys_days j2000Day = year_month_day(year(2000), month(1), day(1));
  EXPECT_EQ(tide::julianDayOf(j2000Day), tide::julianDay({2000, 1, 1}));
  EXPECT_EQ(tide::julianDayOf(tide::Instant(j2000Day + hours(12))), 2451545.0);
  EXPECT_EQ(tide::dayOfJulianDay(2451544.5), j2000Day);
  EXPECT_EQ(tide::unixSecondsOfJulianDay(2451545.0), 946728000.0);
  EXPECT_EQ(tide::secondOfJulianDay(2451545.0), sys_seconds(j2000Day + hours(12)));
  // Before the epoch too: 1582-10-15 (the civil calendar's first Gregorian day).
  const sys_days reform = year_month_day(year(1582), month(10), day(15));
  EXPECT_EQ(tide::julianDayOf(reform), 2299160.5);
}

TEST(Instants, RoundTripsToTheMillisecondAndTheSecond) {
  struct Case {
    int64_t milliseconds;  // from the epoch
  };
  const Case cases[] = {{0},
                        {1},
                        {-1},
                        {999},
                        {86'399'999},
                        {951'782'400'123},
                        {-12'219'292'800'001},
                        {253'402'300'799'999}};  // 9999-12-31T23:59:59.999Z
  for (const Case& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    const sys_time<milliseconds> t{milliseconds(c.milliseconds)};
    const double jd = tide::julianDayOf(tide::Instant(t));
    EXPECT_EQ(tide::millisecondOfJulianDay(jd), t);
    EXPECT_EQ(tide::secondOfJulianDay(jd), round<seconds>(t));
    EXPECT_NEAR(jd, tide::kUnixEpochJulianDay + static_cast<double>(c.milliseconds) / 86'400'000.0,
                1e-9);
  }
}

// Durations as the front ends read them (a step of a grid), their length in seconds, and
// the refusals that quote the text.
TEST(DurationText, UnitsInFallingOrderAndRefusals) {
  const struct {
    const char* text;
    int64_t seconds;
  } read[] = {{"30s", 30},     {"6m", 360},       {"1h", 3600},        {"1d", 86400},
              {"1h30m", 5400}, {"2d12h", 216000}, {"1d1h1m1s", 90061}, {"007m", 420}};
  for (const auto& c : read) EXPECT_EQ(tide::readDurationSeconds(c.text), c.seconds) << c.text;
  for (const char* text :
       {"", "0m", "0h0m", "6", "m", "6x", "-6m", "30m1h", "1h1h", "6 m", "1.5h", "99999999999s"}) {
    try {
      tide::readDurationSeconds(text);
      ADD_FAILURE() << text;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos)
          << e.what();
    }
  }
}

// ISO 8601 offsets east of UTC, seconds shown only where there are some.
TEST(OffsetText, HoursMinutesAndSeconds) {
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {{0, "+00:00"},       {19800, "+05:30"},    {-10800, "-03:00"},
               {2670, "+00:44:30"}, {-2670, "-00:44:30"}, {50400, "+14:00"}};
  for (const auto& c : cases) EXPECT_EQ(tide::offsetTextOf(c.seconds), c.text) << c.seconds;
}
