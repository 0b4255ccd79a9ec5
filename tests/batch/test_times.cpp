// Times in and out: ISO 8601 and YYYY/MM/DD read in UTC, with offsets and fractions of a
// second, in the civil calendar and in zones of the tz database across their
// daylight-saving changes; durations; ISO 8601 written back.
// The instants are seconds since 1970-01-01T00:00Z computed apart (calendar.timegm).
#include <gtest/gtest.h>

#include "batch/times.h"

using namespace batch;
using std::chrono::seconds;

namespace {

Instant at(long long unixSeconds) {
  return Instant(seconds(unixSeconds));
}

std::string messageOf(std::string_view text, const TimeZone& zone = {}) {
  try {
    parseTime(text, zone);
  } catch (const TimeError& e) {
    return e.what();
  }
  return "(read without an error)";
}

}  // namespace

TEST(ParseTime, TheFormsOfAnInstant) {
  const TimeZone newYork = TimeZone::named("America/New_York");
  struct Case {
    const char* text;
    const TimeZone* zone;
    long long unix;
  };
  const TimeZone utc;
  const Case cases[] = {
      {"2024-03-09T12:00:00Z", &utc, 1709985600},
      {"2024-03-09T12:00Z", &newYork, 1709985600},  // an instant with Z ignores the zone
      {"2024-03-09T13:00:00+01:00", &utc, 1709985600},
      {"2024-03-09T07:00:00-0500", &utc, 1709985600},
      {"2024-03-09T17:30+05:30", &utc, 1709985600},
      {"2024-03-09T12:00:00", &utc, 1709985600},
      {"2024-03-09 12:00", &utc, 1709985600},
      {"2024-03-09T07:00:00", &newYork, 1709985600},  // EST, before the change
      {"2024-03-09", &utc, 1709942400},
      {"2024/03/09", &utc, 1709942400},
      {"2024/03/09", &newYork, 1709942400 + 5 * 3600},
  };
  for (const Case& c : cases) EXPECT_EQ(parseTime(c.text, *c.zone), at(c.unix)) << c.text;
}

// A fraction of a second (what most programs write, 2027-01-01T00:00:00.000Z) and an offset
// with it; any number of digits, rounded to the microsecond.
TEST(ParseTime, FractionsOfASecondWithZOrAnOffset) {
  using std::chrono::microseconds;
  const TimeZone newYork = TimeZone::named("America/New_York");
  struct Case {
    const char* text;
    const TimeZone* zone;
    long long unix;
    long long micro;
  };
  const TimeZone utc;
  const Case cases[] = {
      {"2027-01-01T00:00:00.000Z", &utc, 1798761600, 0},
      {"2027-01-01T01:00:00.000+01:00", &utc, 1798761600, 0},
      {"2024-03-09T12:00:00.250Z", &utc, 1709985600, 250000},
      {"2024-03-09T12:00:00,25Z", &utc, 1709985600, 250000},
      {"2024-03-09T13:00:00.5+01:00", &utc, 1709985600, 500000},
      {"2024-03-09T07:00:00.5-0500", &utc, 1709985600, 500000},
      {"2024-03-09T07:00:00.000001", &newYork, 1709985600, 1},
      {"2024-03-09T12:00:00.1234565Z", &utc, 1709985600, 123457},
      {"2024-03-09T11:59:59.9999996Z", &utc, 1709985600, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseTime(c.text, *c.zone), at(c.unix) + microseconds(c.micro)) << c.text;
  EXPECT_EQ(formatUtc(at(1709985600) + microseconds(250000)), "2024-03-09T12:00:00.25Z");
  EXPECT_EQ(formatUtc(at(1709985600)), "2024-03-09T12:00:00Z");
  EXPECT_EQ(julianDayOf(at(1709985600) + microseconds(500000)), 2460379.0 + 0.5 / 86400);
  // An offset of local mean time, with its seconds, is read back as it is written: Paris
  // kept 0:09:21 ahead of UT until 1911.
  const TimeZone paris = TimeZone::named("Europe/Paris");
  const Instant lmt = parseTime("1890-01-01T00:00:00Z");
  EXPECT_EQ(formatInZone(lmt, paris), "1890-01-01T00:09:21+00:09:21");
  EXPECT_EQ(parseTime(formatInZone(lmt, paris)), lmt);
  EXPECT_EQ(parseTime("1890-01-01T00:00:00-00:09:21"), lmt + std::chrono::seconds(561));
  EXPECT_THROW(parseTime("1890-01-01T00:00:00+00:09:60"), TimeError);
}

// One calendar for every date: Julian before 1582-10-15 (the instants are the proleptic
// Gregorian dates the Julian ones fall on: 1582-10-04 on 10-14, 1500-01-01 on 01-10,
// 0001-01-03 on 0001-01-01), written back in it; the ten days the reform left out, year 0
// and year 10000 are refused.
TEST(ParseTime, DatesOfTheCivilCalendarInAndOut) {
  struct Case {
    const char* text;
    long long unix;
  };
  const Case cases[] = {
      {"1582-10-15", -12219292800},        {"1582-10-04", -12219379200},
      {"1500-01-01T00:00Z", -14830992000}, {"1500/01/01", -14830992000},
      {"0001-01-03", -62135596800},        {"9999-12-31T23:59:59Z", 253402300799},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseTime(c.text), at(c.unix)) << c.text;
    const std::string out = formatUtc(at(c.unix));
    EXPECT_EQ(parseTime(out), at(c.unix)) << out;
  }
  EXPECT_EQ(formatUtc(at(-14830992000)), "1500-01-01T00:00:00Z");
  EXPECT_EQ(formatUtc(at(-12219379200)), "1582-10-04T00:00:00Z");
  EXPECT_EQ(formatInZone(at(-14830992000), TimeZone::named("UTC")), "1500-01-01T00:00:00Z");
  for (const char* text : {"1582-10-05", "1582-10-10T12:00Z", "1582/10/14"})
    EXPECT_NE(messageOf(text).find("does not exist in the civil calendar"), std::string::npos)
        << messageOf(text);
  for (const char* text : {"0000-01-01", "0000-12-31T23:00-01:00"})
    EXPECT_NE(messageOf(text).find("outside the years 1 to 9999"), std::string::npos)
        << messageOf(text);
}

// The local clock readings either side of the changes of 2024 and the instants they are:
// New York goes from EST (-5) to EDT (-4) at 2024-03-10T07:00Z and back at
// 2024-11-03T06:00Z; London from GMT to BST at 2024-03-31T01:00Z and back at
// 2024-10-27T01:00Z.
TEST(ParseTime, LocalTimesAcrossDaylightSavingChanges) {
  const TimeZone newYork = TimeZone::named("America/New_York");
  const TimeZone london = TimeZone::named("Europe/London");
  struct Case {
    const TimeZone* zone;
    const char* local;
    long long unix;
  };
  const Case cases[] = {
      {&newYork, "2024-03-10T01:59:59", 1710053999}, {&newYork, "2024-03-10T03:00:00", 1710054000},
      {&newYork, "2024-11-03T00:59:59", 1730609999}, {&newYork, "2024-11-03T02:00:00", 1730617200},
      {&london, "2024-03-31T00:59:59", 1711846799},  {&london, "2024-03-31T02:00:00", 1711846800},
      {&london, "2024-10-27T00:59:59", 1729987199},  {&london, "2024-10-27T02:00:00", 1729994400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseTime(c.local, *c.zone), at(c.unix)) << c.local;
    // Written back in the zone with its offset, the same reading; that text read again in
    // UTC (it carries its offset), the same instant.
    const std::string out = formatInZone(at(c.unix), *c.zone);
    EXPECT_EQ(out.substr(0, 19), c.local);
    EXPECT_EQ(parseTime(out), at(c.unix)) << out;
  }
  EXPECT_EQ(formatInZone(at(1710053999), newYork), "2024-03-10T01:59:59-05:00");
  EXPECT_EQ(formatInZone(at(1710054000), newYork), "2024-03-10T03:00:00-04:00");
  EXPECT_EQ(formatInZone(at(1711846800), london), "2024-03-31T02:00:00+01:00");
  EXPECT_EQ(formatUtc(at(1710054000)), "2024-03-10T07:00:00Z");
}

// The clock readings that the spring change skips are refused, and so are those the autumn
// change repeats: the message says so and how to settle it (an offset).
TEST(ParseTime, SkippedAndRepeatedLocalTimesAreRefused) {
  const TimeZone newYork = TimeZone::named("America/New_York");
  const TimeZone london = TimeZone::named("Europe/London");
  const std::string gap = messageOf("2024-03-10T02:30", newYork);
  EXPECT_NE(gap.find("does not exist in America/New_York"), std::string::npos) << gap;
  EXPECT_NE(gap.find("2024-03-10T02:00:00 to 2024-03-10T03:00:00"), std::string::npos) << gap;
  EXPECT_NE(messageOf("2024-03-31T01:30", london).find("does not exist"), std::string::npos);
  const std::string twice = messageOf("2024-11-03T01:30", newYork);
  EXPECT_NE(twice.find("happens twice"), std::string::npos) << twice;
  EXPECT_NE(twice.find("-04:00 and -05:00"), std::string::npos) << twice;
  EXPECT_NE(messageOf("2024-10-27T01:30", london).find("happens twice"), std::string::npos);
  // With the offset written, the repeated hour is either instant.
  EXPECT_EQ(parseTime("2024-11-03T01:30-04:00", newYork), at(1730611800));
  EXPECT_EQ(parseTime("2024-11-03T01:30-05:00", newYork), at(1730615400));
}

// A series at a fixed step given in local time is the UTC series shifted by the offset:
// every 20 minutes over two days around each change, the local text read back in the
// zone gives the instant, except in the repeated hour, where its offset is needed.
TEST(ParseTime, ASeriesInAZoneIsTheUtcSeriesShifted) {
  for (const auto& [zoneName, change] :
       {std::pair{"America/New_York", 1710054000LL}, std::pair{"America/New_York", 1730613600LL},
        std::pair{"Europe/London", 1711846800LL}, std::pair{"Europe/London", 1729990800LL}}) {
    const TimeZone zone = TimeZone::named(zoneName);
    const bool autumn = zone.offsetAt(at(change - 1)) > zone.offsetAt(at(change));
    for (long long t = change - 86400; t <= change + 86400; t += 1200) {
      const std::string out = formatInZone(at(t), zone);
      const long long offset = zone.offsetAt(at(t)).count();
      EXPECT_EQ(parseTime(out.substr(0, 19) + "Z"), at(t + offset)) << out;
      EXPECT_EQ(parseTime(out), at(t)) << out;
      // In autumn the hour before the change is read again in the hour after it.
      const bool repeated = autumn && t >= change - 3600 && t < change + 3600;
      if (repeated)
        EXPECT_NE(messageOf(out.substr(0, 19), zone).find("twice"), std::string::npos) << out;
      else
        EXPECT_EQ(parseTime(out.substr(0, 19), zone), at(t)) << out;
    }
    // The offset changes at the instant of the change and there only.
    EXPECT_NE(zone.offsetAt(at(change - 1)), zone.offsetAt(at(change)));
    EXPECT_EQ(zone.offsetAt(at(change)), zone.offsetAt(at(change + 86400)));
  }
}

TEST(ParseTime, BadTimesAndZones) {
  const char* bad[] = {"2024-02-30",
                       "2024-13-01",
                       "2024-03-09T24:00",
                       "2024-03-09T12:00:00.Z",
                       "2024-03-09T12:00.5Z",
                       "tomorrow",
                       "2024/03/09T12:00",
                       "2024-03-09T12",
                       "2024-03-09T12:00+25:00",
                       "2024-3-9",
                       "2024-03-09T12:00:00Zjunk",
                       ""};
  for (const char* text : bad)
    EXPECT_NE(messageOf(text).find(std::string("\"") + text + "\""), std::string::npos) << text;
  EXPECT_NE(messageOf("2024-02-30").find("not a date of the calendar"), std::string::npos);
  try {
    TimeZone::named("Mars/Olympus_Mons");
    FAIL() << "found";
  } catch (const TimeError& e) {
    EXPECT_NE(std::string(e.what()).find("unknown time zone \"Mars/Olympus_Mons\""),
              std::string::npos);
  }
  EXPECT_TRUE(TimeZone::named("UTC").isUtc());
  EXPECT_EQ(TimeZone::named("Asia/Kolkata").offsetAt(at(1709985600)), seconds(19800));
}

TEST(ParseDuration, UnitsAndRefusals) {
  EXPECT_EQ(parseDuration("30s"), seconds(30));
  EXPECT_EQ(parseDuration("6m"), seconds(360));
  EXPECT_EQ(parseDuration("1h"), seconds(3600));
  EXPECT_EQ(parseDuration("1d"), seconds(86400));
  EXPECT_EQ(parseDuration("1h30m"), seconds(5400));
  EXPECT_EQ(parseDuration("2d12h"), seconds(216000));
  for (const char* text : {"", "0m", "6", "m", "6x", "-6m", "30m1h", "1h1h", "6 m", "1.5h"}) {
    try {
      parseDuration(text);
      ADD_FAILURE() << text;
    } catch (const TimeError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos);
    }
  }
}
