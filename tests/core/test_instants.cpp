// The one conversion between std::chrono instants and Julian days: the epoch against the
// calendar, J2000 at its instant, and the round trips at the millisecond and the second.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "helixor/core/time/calendar.h"
#include "helixor/core/time/instants.h"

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
