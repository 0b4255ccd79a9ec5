// The prediction commands as a user runs them: one constituent is the pure cosine of the
// suite's own arguments, a zone's times are the UTC ones shifted across a change of daylight
// saving, M2 + S2 has alternating high and low waters at the turning points of a 1-second
// series and its springs where the amplitudes say, a tide table's heading and day, the
// datums of a pure M2 station, the plot's size, and every refusal with its status.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/e2e.h"
#include "../support/files.h"

using namespace testing_support;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
const std::string kSource = SUITE_SOURCE_DIR;
const std::string kNewYork = kSource + "/tests/fixtures/peer/stations/noaa_8518750.json";
const std::string kHonolulu = kSource + "/tests/fixtures/peer/stations/noaa_1612340.json";
const std::string kSubordinate = kSource + "/tests/batch/fixtures/database_subordinate.json";
const std::string kCurrent = kSource + "/tests/batch/fixtures/database_current.json";

// File names in a command line are relative to dir, so a station written with dir.write is named
// plainly and an output file is found again with dir.file.
RunResult run(const TempDir& dir, const std::string& commandLine) {
  return runBuilt(dir, "helixor " + commandLine);
}

// The first row returned is the header, so sizes are one more than the number of data rows. The
// check is an EXPECT because ASSERT cannot be used in a function that returns a value; a failed
// command is recorded and whatever it printed is still parsed.
std::vector<std::vector<std::string>> csvOf(const TempDir& dir, const std::string& commandLine) {
  const RunResult r = run(dir, commandLine);
  EXPECT_EQ(r.status, 0) << commandLine << "\n" << r.err;
  return readCsv(r.out);
}

// A station of the suite's JSON with the given constituents (name, amplitude, phase).
std::string stationJson(const std::string& constituents, double z0 = 0,
                        const std::string& more = "") {
  // Both string arguments go in as raw JSON: constituents is a list of objects with commas between
  // them, and more has to begin with a comma because it follows the z0 value directly.
  return "{\"name\": \"Testport\", \"latitude\": 50, \"longitude\": -4, \"z0\": " +
         std::to_string(z0) + more + ", \"constituents\": [" + constituents + "]}";
}

// Existence is judged by opening the file for reading.
bool fileExists(const std::string& path) {
  return std::ifstream(path).good();
}

constexpr double kPi = 3.14159265358979323846;

TEST(PredictCommand, OneConstituentIsTheCosineOfTheSuitesArguments) {
  TempDir dir;
  // Z0 is 0.7 so that a height with the mean level left in would miss the expected cosine by far
  // more than the tolerance.
  dir.write("m2.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.2, \"phase\": 40}", 0.7));
  const std::string at = "2024-03-09T00:00:00Z,2024-03-09T05:17:00Z,2024-03-20T13:00:00Z";
  // Per convention: the station's --nodal, and the arguments command's same convention.
  const struct {
    const char* nodal;
    const char* argumentsOptions;
  } cases[] = {{"satellites", "--nodal satellites --latitude 50"},
               {"omit", "--nodal omit"},
               {"fixed", "--nodal fixed"}};
  // The two commands are run on the same instants and compared row by row. Only the satellites
  // convention is given a latitude, and it has to be the 50 of the station file for both to use
  // the same f and u.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nodal);
    const auto heights =
        csvOf(dir, "predict --station m2.json --nodal " + std::string(c.nodal) + " --at " + at);
    const auto args = csvOf(
        dir, "arguments --constituents M2 " + std::string(c.argumentsOptions) + " --at " + at);
    // The header and the three instants of the --at list.
    ASSERT_EQ(heights.size(), 4u);
    ASSERT_EQ(args.size(), 4u);
    ASSERT_EQ(heights[0], (std::vector<std::string>{"time", "height"}));
    for (size_t i = 1; i < 4; ++i) {
      EXPECT_EQ(heights[i][0], args[i][0]);
      // Column 5 holds the angle V0+u in degrees and column 6 the factor f. The expected height is
      // f times the amplitude 1.2 times the cosine of that angle less the phase 40, turned into
      // radians.
      const double v0u = std::stod(args[i][5]), f = std::stod(args[i][6]);
      // Above mean sea level: Z0 taken off.
      EXPECT_NEAR(std::stod(heights[i][1]), f * 1.2 * std::cos((v0u - 40) * kPi / 180), 1e-6);
    }
  }
}

// Under the formulas a constituent without a rule of u and f is named on standard error
// and in the JSON, never taken silently with f = 1, u = 0; one whose rule is another's
// (SIG1 as O1) or no correction (PI1) is not; under the satellites none is.
TEST(PredictionCommands, AConstituentWithoutANodalRuleIsNamed) {
  TempDir dir;
  // Data files of the user's own where BET1 is renamed ZZ1, a name no rule knows.
  std::filesystem::create_directory(dir.file("own"));
  for (const char* file : {"TIDE3X.DAT", "TIDE3Y.DAT", "constituents-library.txt"}) {
    std::string text = readFile(kSource + "/data/" + file);
    for (size_t at = text.find("BET1"); at != std::string::npos; at = text.find("BET1"))
      text.replace(at, 4, "ZZ1 ");
    dir.write(std::string("own/") + file, text);
  }
  dir.write("s.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1, \"phase\": 0}, "
                                  "{\"name\": \"ZZ1\", \"amplitude\": 0.01, \"phase\": 0}, "
                                  "{\"name\": \"SIG1\", \"amplitude\": 0.01, \"phase\": 0}, "
                                  "{\"name\": \"PI1\", \"amplitude\": 0.01, \"phase\": 0}"));
  const std::string range = " --from 2024-01-01 --to 2024-01-02";
  for (const char* command : {"predict --step 1h", "extremes", "datums"}) {
    SCOPED_TRACE(command);
    const std::string span = std::string(command) == "datums" ? "" : range;
    const RunResult r =
        run(dir, std::string(command) + " --data own --station s.json --format json" + span);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no nodal rule for ZZ1 under the formulas"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("SIG1"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("PI1"), std::string::npos) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["without_nodal_rule"], nlohmann::json::array({"ZZ1"}));
  }
  const RunResult sat =
      run(dir,
          "predict --step 1h --data own --station s.json --nodal satellites --format json" + range);
  ASSERT_EQ(sat.status, 0) << sat.err;
  EXPECT_EQ(sat.err.find("no nodal rule"), std::string::npos) << sat.err;
  EXPECT_TRUE(nlohmann::json::parse(sat.out)["without_nodal_rule"].empty());
}

// The Julian day of 0 h of a date by Meeus's formula (Astronomical Algorithms, 7.1), in
// the Julian calendar before 1582 October 15 and the Gregorian from then on.
double meeusJulianDay(int y, int m, int d) {
  const bool gregorian = y > 1582 || (y == 1582 && (m > 10 || (m == 10 && d >= 15)));
  if (m <= 2) y -= 1, m += 12;
  const int a = y / 100;
  const int b = gregorian ? 2 - a + a / 4 : 0;
  return std::floor(365.25 * (y + 4716)) + std::floor(30.6001 * (m + 1)) + d + b - 1524.5;
}

// Constants of the standard formulas are predicted as the published yearly tables are used:
// h = f H cos(V0 + u + speed (t - January 1) - g), V0 + u and f those `yearly --nodal
// formulas` gives for t's UT year (V0 at its January 1, u and f at its middle), across New
// Year each year's. The outputs name the pace; another convention, a pace asked for or the
// station file's own take theirs.
TEST(PredictCommand, TheFormulasTakeTheYearlyTablesPaceByDefault) {
  TempDir dir;
  const double H[2] = {1.2, 0.3}, g[2] = {40, 250};
  dir.write("s.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.2, \"phase\": 40}, "
                                  "{\"name\": \"L2\", \"amplitude\": 0.3, \"phase\": 250}"));
  dir.write("every.csv",
            "# name: Testport\n# latitude: 50\n# pace: every\nname,amplitude,phase\nL2,0.3,250\n");
  dir.write("every.json", stationJson("{\"name\": \"L2\", \"amplitude\": 0.3, \"phase\": 250}", 0,
                                      ", \"nodal\": \"formulas\", \"pace\": \"every\""));
  const std::string at =
      "2023-06-01T03:00:00Z,2023-12-31T23:30:00Z,2024-01-01T00:00:00Z,2024-01-01T00:30:00Z,"
      "2024-11-20T17:45:00Z";
  const double atJd[] = {meeusJulianDay(2023, 6, 1) + 3 / 24.0,
                         meeusJulianDay(2024, 1, 1) - 0.5 / 24, meeusJulianDay(2024, 1, 1),
                         meeusJulianDay(2024, 1, 1) + 0.5 / 24,
                         meeusJulianDay(2024, 11, 20) + 17.75 / 24};
  const auto table = csvOf(dir,
                           "yearly --nodal formulas --from-year 2023 --to-year 2024 "
                           "--constituents M2,L2");
  ASSERT_EQ(table.size(), 5u);
  ASSERT_EQ(table[0],
            (std::vector<std::string>{"year", "name", "v0_plus_u", "u", "f", "speed", "doodson"}));
  for (const char* options : {"", " --pace yearly", " --nodal formulas"}) {
    SCOPED_TRACE(options);
    const auto heights = csvOf(dir, "predict --station s.json --at " + at + options);
    ASSERT_EQ(heights.size(), 6u);
    for (size_t i = 1; i < 6; ++i) {
      const double t = atJd[i - 1];
      const int year = t < meeusJulianDay(2024, 1, 1) ? 2023 : 2024;
      double expect = 0;
      for (size_t k = 0; k < 2; ++k) {
        const auto& row = table[1 + 2 * static_cast<size_t>(year - 2023) + k];
        ASSERT_EQ(row[0], std::to_string(year));
        const double hours = (t - meeusJulianDay(year, 1, 1)) * 24;
        const double arg = std::stod(row[2]) + std::stod(row[5]) * hours;
        expect += std::stod(row[4]) * H[k] * std::cos((arg - g[k]) * kPi / 180);
      }
      // The speed is J2000's, V0 the instant's: 3e-4 degrees apart by the end of 2023.
      EXPECT_NEAR(std::stod(heights[i][1]), expect, 2e-5) << heights[i][0];
    }
  }
  // Named in the outputs; the other conventions, --pace and the file's own pace take theirs.
  const struct {
    std::string args, nodal, pace;
  } named[] = {{"predict --station s.json --step 1h", "formulas", "yearly"},
               {"predict --station s.json --step 1h --nodal satellites", "satellites", "every"},
               {"predict --station s.json --step 1h --pace daily", "formulas", "daily"},
               {"predict --station every.json --step 1h", "formulas", "every"},
               {"predict --station every.csv --step 1h", "formulas", "every"},
               {"extremes --station s.json", "formulas", "yearly"}};
  for (const auto& c : named) {
    SCOPED_TRACE(c.args);
    const RunResult r = run(dir, c.args + " --from 2024-01-01 --to 2024-01-02 --format json");
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["nodal"], c.nodal);
    EXPECT_EQ(j["pace"], c.pace);
  }
  const RunResult text = run(dir, "predict --station s.json --at 2024-01-01 --format text");
  EXPECT_NE(text.out.find("(nodal formulas, pace yearly)"), std::string::npos) << text.out;
  // The file's pace "every": L2's u of the instant, not of the year's middle.
  const auto own = csvOf(dir, "predict --station every.json --at 2024-01-01T00:00:00Z");
  const auto yearly =
      csvOf(dir, "predict --station every.json --pace yearly --at 2024-01-01T00:00:00Z");
  const auto every =
      csvOf(dir, "predict --station every.json --pace every --at 2024-01-01T00:00:00Z");
  EXPECT_EQ(own[1][1], every[1][1]);
  EXPECT_GT(std::fabs(std::stod(own[1][1]) - std::stod(yearly[1][1])), 0.01);
}

// The same text is the same instant in predict and in arguments: dates before the reform in
// the Julian calendar in both, a fraction of a second and an offset kept; the dates the
// calendar lacks and year 0 refused by both.
TEST(PredictCommand, ReadsItsTimesAsArgumentsReadsThem) {
  TempDir dir;
  dir.write("m2.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.2, \"phase\": 40}", 0.7));
  const struct {
    const char* text;
    double jd;
    const char* written;  // by predict
  } times[] = {
      {"1500/01/01", meeusJulianDay(1500, 1, 1), "1500-01-01T00:00:00Z"},
      {"1582-10-04T12:00:00Z", meeusJulianDay(1582, 10, 4) + 0.5, "1582-10-04T12:00:00Z"},
      {"1582-10-15", meeusJulianDay(1582, 10, 15), "1582-10-15T00:00:00Z"},
      {"0800-02-29", meeusJulianDay(800, 2, 29), "0800-02-29T00:00:00Z"},
      {"2027-01-01T00:00:00.000Z", meeusJulianDay(2027, 1, 1), "2027-01-01T00:00:00Z"},
      {"2027-01-01T01:30:00.500+01:00", meeusJulianDay(2027, 1, 1) + (1800.5 / 86400),
       "2027-01-01T00:30:00.5Z"},
  };
  std::string at;
  for (const auto& t : times) at += std::string(at.empty() ? "" : ",") + t.text;
  const auto args = csvOf(dir, "arguments --constituents M2 --nodal omit --at " + at);
  ASSERT_EQ(args.size(), std::size(times) + 1);
  for (size_t i = 0; i < std::size(times); ++i) {
    SCOPED_TRACE(times[i].text);
    // One instant a run: the prediction's own span is that instant.
    const auto heights =
        csvOf(dir, "predict --station m2.json --nodal omit --at " + std::string(times[i].text));
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(std::stod(args[i + 1][1]), times[i].jd, 1e-9);
    EXPECT_EQ(heights[1][0], times[i].written);
    const double v0u = std::stod(args[i + 1][5]), f = std::stod(args[i + 1][6]);
    EXPECT_NEAR(std::stod(heights[1][1]), f * 1.2 * std::cos((v0u - 40) * kPi / 180), 1e-6);
  }
  for (const char* command : {"predict --station m2.json --at ", "arguments --nodal omit --at "}) {
    const struct {
      const char* text;
      const char* message;
    } bad[] = {{"1582-10-10", "does not exist in the civil calendar"},
               {"1582/10/05", "does not exist in the civil calendar"},
               {"0000-01-01", "1 to 9999"},
               {"0001-01-01T00:00:00+01:00", "must lie in the years 1 to 9999"}};
    for (const auto& b : bad) {
      SCOPED_TRACE(std::string(command) + b.text);
      const RunResult r = run(dir, command + std::string(b.text));
      EXPECT_EQ(r.status, 64);
      EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
}

// The years 1 to 9999, the whole span checked before anything is computed: the last
// month and the last 19 years are tables, one more is refused in words (not a failure to
// read a time of the year 10000).
TEST(PredictionCommands, SpansToTheEndOfTheYear9999AndNoFurther) {
  TempDir dir;
  dir.write("m2.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.0, \"phase\": 0}"));
  const auto month = csvOf(dir, "tide-table --station m2.json --month 9999-12");
  ASSERT_GT(month.size(), 100u);  // about four a day
  EXPECT_EQ(month[1][0].substr(0, 7), "9999-12");
  EXPECT_EQ(month.back()[0], "9999-12-31");
  const auto first = csvOf(dir, "tide-table --station m2.json --month 0001-01");
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(first[1][0].substr(0, 7), "0001-01");
  const struct {
    std::string args;
    std::string message;
  } bad[] = {
      {"datums --station m2.json --from-year 9990", "--from-year: a span of 19 years from 9990"},
      {"datums --station m2.json --from-year 9982", "its first year runs from 1 to 9981"},
      {"datums --station m2.json --from-year 0", "not a year from 1 to 9999"},
      {"tide-table --station m2.json --month 9999-12 --tz America/New_York",
       "must lie in the years 1 to 9999"},
      {"tide-table --station m2.json --month 0001-01 --tz Europe/Paris",
       "must lie in the years 1 to 9999"},
      {"tide-table --station m2.json --year 10000", "not a year from 1 to 9999"},
      {"extremes --station m2.json --from 9999-12-31 --to 9999-12-31T23:00-02:00",
       "must lie in the years 1 to 9999"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.args);
    const RunResult r = run(dir, b.args + " --output out.csv");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("is not a time"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir.file("out.csv")));
  }
  // The last first year of datums is a table of the 19 years 9981 to 9999.
  const RunResult last = run(dir, "datums --station m2.json --from-year 9981 --format json");
  ASSERT_EQ(last.status, 0) << last.err;
  const nlohmann::json j = nlohmann::json::parse(last.out);
  EXPECT_EQ(j["to_year"], 9999);
}

// An instant's height does not depend on the other instants asked for: 2024-01-01 alone and
// beside instants as far as 3024 and 9999 gives the same digits, and the far ones are still
// f H cos(V0 + u - g) of the arguments command to 1e-6 of H.
TEST(PredictCommand, AnInstantsHeightIsTheSameWhateverElseIsAsked) {
  TempDir dir;
  dir.write("m2.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.2, \"phase\": 40}"));
  const std::string first = "2024-01-01T00:00:00Z";
  const std::string command = "predict --station m2.json --nodal satellites --at ";
  const auto alone = csvOf(dir, command + first);
  ASSERT_EQ(alone.size(), 2u);
  for (const std::string far : {"3024-01-01T00:00:00Z", "9999-01-01T07:00:00Z"}) {
    SCOPED_TRACE(far);
    const auto heights = csvOf(dir, command + first + "," + far);
    const auto args =
        csvOf(dir, "arguments --constituents M2 --nodal satellites --latitude 50 --at " + far);
    ASSERT_EQ(heights.size(), 3u);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(heights[1], alone[1]);
    EXPECT_EQ(heights[2][0], far);
    const double v0u = std::stod(args[1][5]), f = std::stod(args[1][6]);
    EXPECT_NEAR(std::stod(heights[2][1]), f * 1.2 * std::cos((v0u - 40) * kPi / 180), 1.2e-6);
  }
}

TEST(PredictCommand, ZoneTimesAreTheUtcOnesShiftedAcrossDaylightSaving) {
  TempDir dir;
  // New York's clocks go forward on 2024-03-10 at 02:00 local (07:00 UTC).
  const auto local = csvOf(dir, "predict --station " + kNewYork +
                                    " --from 2024-03-09 --to 2024-03-11 --step 1h "
                                    "--tz America/New_York");
  // The same span written in UTC: local midnight on 9 March is 05:00Z at offset -5, and local
  // midnight on 11 March is 04:00Z at offset -4.
  const auto utc = csvOf(dir, "predict --station " + kNewYork +
                                  " --from 2024-03-09T05:00:00Z --to 2024-03-11T04:00:00Z "
                                  "--step 1h");
  ASSERT_EQ(local.size(), 49u);  // 47 hours of the local days, both ends
  ASSERT_EQ(utc.size(), local.size());
  int before = 0, after = 0;
  for (size_t i = 1; i < utc.size(); ++i) {
    // Heights are compared as text, since the zone may change how a time is written but not the
    // height at that instant.
    EXPECT_EQ(local[i][1], utc[i][1]) << local[i][0];
    // The same instant: the UTC clock plus the offset in force.
    const std::string& t = local[i][0];
    const int utcHour = std::stoi(utc[i][0].substr(11, 2));
    const int hour = std::stoi(t.substr(11, 2));
    // Comparing strings is enough here: ISO times of one layout, all in UTC, sort in time order.
    const bool dst = utc[i][0] >= "2024-03-10T07:00:00Z";
    // The date and time to the second take 19 characters, so what follows is the offset.
    EXPECT_EQ(t.substr(19), dst ? "-04:00" : "-05:00") << t;
    // The 24 is added because % of a negative number is negative in C++. At the first row the
    // hours are 0 and 5, giving (0 - 5 + 24) % 24 = 19, which stands for -5; 20 stands for -4.
    EXPECT_EQ((hour - utcHour + 24) % 24, dst ? 20 : 19) << t;
    (dst ? after : before)++;
  }
  // Hourly instants from 05:00Z on the 9th to 06:00Z on the 10th make 26; those from 07:00Z to
  // 04:00Z on the 11th make 22. Together they are the 48 data rows.
  EXPECT_EQ(before, 26);
  EXPECT_EQ(after, 22);
  // The hour the clocks skip does not exist there.
  const RunResult skipped =
      run(dir, "predict --station " + kNewYork + " --at 2024-03-10T02:30 --tz America/New_York");
  EXPECT_EQ(skipped.status, 64);
  EXPECT_NE(skipped.err.find("does not exist in America/New_York"), std::string::npos)
      << skipped.err;
}

TEST(ExtremesCommand, M2AndS2AlternateAtTheTurningPointsWithSpringsAndNeaps) {
  TempDir dir;
  // S2 is kept smaller than M2 so that the sum still crosses zero between turning points at neaps:
  // highs stay above 0 and lows below. The type check by sign further down depends on this.
  dir.write("m2s2.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.0, \"phase\": 0},"
                                     "{\"name\": \"S2\", \"amplitude\": 0.4, \"phase\": 0}",
                                     0, ", \"nodal\": \"omit\""));
  const auto rows = csvOf(dir, "extremes --station m2s2.json --from 2024-01-01 --to 2024-02-01");
  ASSERT_EQ(rows[0], (std::vector<std::string>{"time", "height", "type"}));
  // 31 days of a semidiurnal tide: about 4 turning points per 24.84 hours.
  ASSERT_NEAR(static_cast<double>(rows.size() - 1), 31 * 24 / 12.4206 * 2, 2.5);
  // lowestHigh starts above any height this station can reach, so the first high water replaces
  // it.
  double highest = 0, lowestHigh = 10;
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i][0].size(), 20u) << rows[i][0];  // 2024-01-01T06:12:34Z
    // Two highs or two lows in a row would mean a turning point missed or reported twice. Row 1
    // has no earlier data row to be compared with.
    if (i > 1) {
      EXPECT_NE(rows[i][2], rows[i - 1][2]) << rows[i][0];
      EXPECT_LT(rows[i - 1][0], rows[i][0]);
    }
    const double h = std::stod(rows[i][1]);
    EXPECT_EQ(rows[i][2], h > 0 ? "high" : "low") << rows[i][0];
    // Springs return about every 14.8 days, so the 31 days hold both a spring and a neap for these
    // two extremes to catch.
    if (h > 0) highest = std::max(highest, h), lowestHigh = std::min(lowestHigh, h);
  }
  // Springs M2 + S2, neaps M2 - S2 (M2's f within 4 % of 1, S2's 1).
  EXPECT_NEAR(highest, 1.4, 0.045);
  EXPECT_NEAR(lowestHigh, 0.6, 0.045);

  // The first high water is the highest point of a 1-second series around it.
  size_t k = rows[1][2] == "high" ? 1 : 2;
  const std::string t = rows[k][0];
  const int s = std::stoi(t.substr(17, 2)), m = std::stoi(t.substr(14, 2)),
            hr = std::stoi(t.substr(11, 2));
  // The window runs one minute to each side of the high water: 06:12:34 gives 06:11:34 to
  // 06:13:34. The minute is held within 0 to 59 so that the hour and date never need a carry; at
  // minute 0 or 59 the high water is then at one end of the window, which still contains it.
  char from[32], to[32];
  std::snprintf(from, sizeof from, "%sT%02d:%02d:%02dZ", t.substr(0, 10).c_str(), hr,
                m - 1 < 0 ? 0 : m - 1, s);
  std::snprintf(to, sizeof to, "%sT%02d:%02d:%02dZ", t.substr(0, 10).c_str(), hr,
                m + 1 > 59 ? 59 : m + 1, s);
  const auto series = csvOf(
      dir, std::string("predict --station m2s2.json --step 1s --from ") + from + " --to " + to);
  size_t best = 1;
  // The strict comparison keeps the earliest of equal heights.
  for (size_t i = 1; i < series.size(); ++i)
    if (std::stod(series[i][1]) > std::stod(series[best][1])) best = i;
  EXPECT_EQ(series[best][0], t);
  EXPECT_NEAR(std::stod(series[best][1]), std::stod(rows[k][1]), 1e-9);
}

TEST(TideTableCommand, HeadingAndADayAsTheExtremesOfThatLocalDay) {
  TempDir dir;
  const RunResult table =
      run(dir, "tide-table --station " + kNewYork + " --month 2024-03 --datum MLLW --format text");
  ASSERT_EQ(table.status, 0) << table.err;
  // Position 0 means that the heading is the very first thing printed.
  EXPECT_EQ(table.out.find("Tide table: New York (The Battery)\n"), 0u) << table.out;
  EXPECT_NE(table.out.find("Heights in m above MLLW; times in America/New_York"),
            std::string::npos);
  // The day of the change to daylight saving, from the extremes of that local day.
  const auto day = csvOf(dir, "extremes --station " + kNewYork +
                                  " --from 2024-03-10 --to 2024-03-11 --datum MLLW "
                                  "--tz America/New_York");
  ASSERT_GE(day.size(), 4u);
  std::string expected = "2024-03-10 ";
  for (size_t i = 1; i < day.size(); ++i) {
    // To the nearest minute.
    int h = std::stoi(day[i][0].substr(11, 2)), m = std::stoi(day[i][0].substr(14, 2));
    // The minute is raised only when the seconds are 30 or more, because && skips ++m otherwise. A
    // minute that reaches 60 carries into the hour: 06:59:45 becomes 07:00.
    if (std::stoi(day[i][0].substr(17, 2)) >= 30 && ++m == 60) m = 0, ++h;
    char cell[64];
    // "Low " has a trailing blank to be as wide as "High", which keeps the columns of the table in
    // line.
    std::snprintf(cell, sizeof cell, "  %02d:%02d %s %6.2f", h, m,
                  day[i][2] == "high" ? "High" : "Low ", std::stod(day[i][1]));
    expected += cell;
  }
  // The line ends on both sides make this a match of the whole line, so an extra extreme on that
  // day would fail.
  EXPECT_NE(table.out.find("\n" + expected + "\n"), std::string::npos) << expected << "\n"
                                                                       << table.out;
  // As rows: every extreme of the month, the local date and time of each.
  const auto rows = csvOf(dir, "tide-table --station " + kNewYork + " --month 2024-03");
  ASSERT_EQ(rows[0], (std::vector<std::string>{"date", "time", "height", "type"}));
  // A month of 31 days has about 120 high and low waters; the bound leaves some room below that.
  EXPECT_GT(rows.size(), 110u);
  EXPECT_EQ(rows[1][0], "2024-03-01");
  // The time column holds a full local time with its offset. The month starts in standard time and
  // ends in daylight time, so the first and last rows have different offsets.
  EXPECT_EQ(rows[1][1].substr(19), "-05:00");
  EXPECT_EQ(rows.back()[1].substr(19), "-04:00");
}

TEST(DatumsCommand, PureM2StationAgainstItsAmplitudeAndPublishedDatums) {
  TempDir dir;
  dir.write("m2.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.0, \"phase\": 120}", 2.0,
                                   ", \"datums\": {\"MHW\": 2.95, \"MSL\": 2.0}"));
  const auto rows = csvOf(dir, "datums --station m2.json --nodal formulas");
  // The header and eight datums.
  ASSERT_EQ(rows.size(), 9u);
  ASSERT_EQ(rows[0], (std::vector<std::string>{"datum", "computed", "published"}));
  std::map<std::string, double> d;
  // Reading a name that is not in the map gives 0, and the expected values below are all above
  // 0.9, so a datum missing from the output fails its check.
  for (size_t i = 1; i < rows.size(); ++i) d[rows[i][0]] = std::stod(rows[i][1]);
  // M2's f = 1.0004 - 0.0373 cos N over the node's cycle: its mean 1.0004, its extremes
  // 1.0377 and 0.9631.
  EXPECT_NEAR(d["MHW"], 2.0 + 1.0004, 0.002);
  EXPECT_NEAR(d["MLW"], 2.0 - 1.0004, 0.002);
  // With M2 alone the two high waters of a day are practically equal, so the mean of the higher
  // ones is the mean of all; the same goes for the lows.
  EXPECT_NEAR(d["MHHW"], d["MHW"], 0.002);
  EXPECT_NEAR(d["MLLW"], d["MLW"], 0.002);
  // MTL lies midway between MHW and MLW: (3.0004 + 0.9996) / 2 = 2.
  EXPECT_NEAR(d["MTL"], 2.0, 1e-6);
  EXPECT_NEAR(d["MSL"], 2.0, 1e-4);
  // The highest tide comes with the largest f, 2.0 + 1.0377 = 3.0377. The lowest comes with the
  // same f and not the smallest, 2.0 - 1.0377 = 0.9623.
  EXPECT_NEAR(d["HAT"], 2.0 + 1.0377, 0.002);
  EXPECT_NEAR(d["LAT"], 2.0 - 1.0377, 0.002);
  EXPECT_EQ(rows[2][0], "MHW");
  EXPECT_EQ(rows[2][2], "2.95");
  EXPECT_EQ(rows[1][2], "");  // MHHW: not published
}

// The text tables: a height that rounds to zero is written "0.000", never "-0.000"; Z0 in
// the datums' heading to the table's decimals, not as the file's float; a zone's heading
// says daylight saving only where its clocks change within the year.
TEST(TextTables, ZeroWithoutASignZ0ToTheTablesDecimalsAndTheZonesClocks) {
  TempDir dir;
  // M2 of 0.1 mm: every height, high and low water and datum rounds to zero, half of them
  // from below.
  dir.write("tiny.json", stationJson("{\"name\": \"M2\", \"amplitude\": 0.0001, \"phase\": 0}", 0,
                                     ", \"nodal\": \"omit\", \"timezone\": \"Europe/Paris\""));
  const struct {
    std::string args, zero;
  } cases[] = {
      {"predict --station tiny.json --from 2024-01-01 --to 2024-01-02 --step 1h", "0.000"},
      {"extremes --station tiny.json --from 2024-01-01 --to 2024-01-03", "0.000"},
      {"tide-table --station tiny.json --month 2024-01", "0.00"},
      {"datums --station tiny.json --from-year 2000", "0.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = run(dir, c.args + " --format text");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("-0.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" " + c.zero), std::string::npos) << r.out;
  }
  // A Z0 the file gives as a float's decimal expansion.
  dir.write("z0.json",
            "{\"name\": \"Z\", \"latitude\": 21.3, \"longitude\": -157.9, \"z0\": "
            "4.204999923706055, \"constituents\": [{\"name\": \"M2\", \"amplitude\": 0.2, "
            "\"phase\": 0}]}");
  const RunResult datums = run(dir, "datums --station z0.json --format text");
  ASSERT_EQ(datums.status, 0) << datums.err;
  EXPECT_NE(datums.out.find("(mean sea level Z0 = 4.205 above it)"), std::string::npos)
      << datums.out;
  EXPECT_EQ(datums.out.find("4.2049"), std::string::npos) << datums.out;
  // Honolulu keeps UTC-10:00 all year; Paris changes its clocks, and says so in a July
  // table too, whose month has one offset.
  const struct {
    std::string zone, month;
    bool saving;
  } zones[] = {{"Pacific/Honolulu", "2024-07", false},
               {"Europe/Paris", "2024-07", true},
               {"Europe/Paris", "2024-01", true},
               {"Asia/Tokyo", "2024-03", false}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.zone + " " + z.month);
    const RunResult t = run(
        dir, "tide-table --station tiny.json --format text --month " + z.month + " --tz " + z.zone);
    ASSERT_EQ(t.status, 0) << t.err;
    const std::string heading = t.out.substr(0, t.out.find("\n\n"));
    EXPECT_EQ(heading.find("daylight saving included") != std::string::npos, z.saving) << heading;
    if (!z.saving) {
      EXPECT_NE(heading.find(z.zone == "Asia/Tokyo" ? "UTC+09:00" : "UTC-10:00"), std::string::npos)
          << heading;
    }
  }
}

// A result that is not finite is never written: every command ends as table, arguments and
// compare do for such a value (status 1, "error 6 (overflow): ... not a finite number"),
// with nothing written, instead of "inf", JSON's invalid nan, null or lost high waters.
// "YYYY-MM-DDTHH:MM:SS" of seconds from 1970-01-01T00:00Z, the proleptic Gregorian calendar
// (Hinnant's civil_from_days), for the expected times of a grid.
std::string utcText(int64_t seconds) {
  int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) rest += 86400, --days;
  const int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2);
  char b[160];
  std::snprintf(b, sizeof b, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d),
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60));
  return b;
}

// A long grid's CSV rows: each time is the grid's instant in UTC (across leap days and the
// turn of the century, with a fraction of a second kept), each height the shortest text
// that reads back as the same double, and the same number the JSON output gives there.
TEST(PredictCommand, CsvRowsOfALongGridAreItsInstantsAndShortestHeights) {
  TempDir dir;
  const struct Case {
    const char* from;
    const char* to;
    const char* step;
    int64_t firstSecond, stepSeconds;  // from 1970
    const char* fraction;
  } cases[] = {
      {"1999-06-01T00:00:00Z", "2003-06-01T00:00:00Z", "6m", 928195200, 360, ""},
      {"2024-02-28T23:59:59.250Z", "2024-03-02T00:00:00Z", "7s", 1709164799, 7, ".25"},
      {"2023-12-30T12:00:00.001Z", "2025-01-02T00:00:00Z", "1d", 1703937600, 86400, ".001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const std::string grid =
        std::string(" --from ") + c.from + " --to " + c.to + " --step " + c.step;
    const RunResult r = run(dir, "predict --station " + kNewYork + grid);
    ASSERT_EQ(r.status, 0) << r.err;
    const RunResult j = run(dir, "predict --station " + kNewYork + grid + " --format json");
    ASSERT_EQ(j.status, 0) << j.err;
    const nlohmann::json heights = nlohmann::json::parse(j.out)["heights"];
    const auto rows = readCsv(r.out);
    ASSERT_EQ(rows.size(), heights.size() + 1);
    ASSERT_EQ(rows[0], (std::vector<std::string>{"time", "height"}));
    for (size_t i = 1; i < rows.size(); ++i) {
      const std::string expected =
          utcText(c.firstSecond + static_cast<int64_t>(i - 1) * c.stepSeconds) + c.fraction + "Z";
      ASSERT_EQ(rows[i][0], expected) << "row " << i;
      const std::string& text = rows[i][1];
      double v = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      ASSERT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
      char shortest[64];
      const auto e = std::to_chars(shortest, shortest + sizeof shortest, v).ptr;
      ASSERT_EQ(text, std::string(shortest, e)) << "row " << i;
      ASSERT_EQ(v, heights[i - 1]["height"].get<double>()) << "row " << i;
    }
  }
  // Before 1582-10-15 the dates are the Julian calendar's, 1582-10-04 followed by 10-15.
  const auto rows = csvOf(dir, "predict --station " + kNewYork +
                                   " --from 1582-10-04T00:00:00Z --to 1582-10-15T12:00:00Z "
                                   "--step 12h");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1][0], "1582-10-04T00:00:00Z");
  EXPECT_EQ(rows[2][0], "1582-10-04T12:00:00Z");
  EXPECT_EQ(rows[3][0], "1582-10-15T00:00:00Z");
  EXPECT_EQ(rows[4][0], "1582-10-15T12:00:00Z");
}

TEST(PredictionCommands, ResultsThatAreNotFiniteAreRefusedWithNothingWritten) {
  TempDir dir;
  // M2 and S2 of 1.5e308: at springs their sum passes the largest double.
  dir.write("huge.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.5e308, \"phase\": 0},"
                                     "{\"name\": \"S2\", \"amplitude\": 1.5e308, \"phase\": 0}",
                                     0, ", \"nodal\": \"omit\""));
  // M2 of 1e308 about a mean 1.5e308 above the station datum (and MLLW): the high waters
  // above it overflow.
  dir.write("high.json",
            "{\"name\": \"High\", \"latitude\": 50, \"longitude\": 0, \"nodal\": \"omit\", "
            "\"z0\": 1.5e308, \"datums\": {\"MLLW\": 0}, \"constituents\": [{\"name\": \"M2\", "
            "\"amplitude\": 1e308, \"phase\": 0}]}");
  // A level record: nothing to fit, so no SNR and no phase interval.
  std::string flat = "time,height\n";
  for (int h = 0; h < 24 * 40; ++h) {
    char line[64];
    std::snprintf(line, sizeof line, "2024-%02d-%02dT%02d:00:00Z,1.0\n", 1 + h / 24 / 31,
                  1 + h / 24 % 31, h % 24);
    flat += line;
  }
  dir.write("flat.csv", flat);
  const std::string spring = " --from 2024-01-01 --to 2024-01-15";
  const std::string cases[] = {
      "predict --station huge.json --step 1h" + spring,
      "predict --station huge.json --step 1h --format json" + spring,
      "predict --station huge.json --step 1h --format text" + spring,
      "predict --station huge.json --at 2024-01-06T22:00:00Z",
      "extremes --station huge.json" + spring,
      "extremes --station high.json --datum MLLW --format json" + spring,
      "tide-table --station high.json --datum MLLW --month 2024-01 --format text",
      "datums --station high.json",
      "datums --station high.json --format json",
      "analyse --observations flat.csv --latitude 50 --longitude 0 --constituents M2,S2 "
      "--format json",
      "analyse --observations flat.csv --latitude 50 --constituents M2,S2",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    const RunResult r = run(dir, c + " --output out.txt");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("error 6 (overflow): "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not a finite number"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir.file("out.txt")));
    const RunResult out = run(dir, c);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.out, "");
  }
}

TEST(PredictCommand, PlotIsAPictureOfTheAskedSize) {
  TempDir dir;
  const RunResult r = run(dir, "predict --station " + kNewYork +
                                   " --from 2024-03-01 --to 2024-03-08 --step 10m "
                                   "--tz America/New_York --plot curve.png --plot-size 900x350 "
                                   "--output heights.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = readFile(dir.file("curve.png"));
  ASSERT_GT(png.size(), 24u);
  ASSERT_EQ(png.substr(1, 3), "PNG");
  // Reads a 4-byte big-endian number. The casts are needed where char is signed: 900 is the bytes
  // 00 00 03 84, and 84 would otherwise be negative and spoil the bytes above it.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // A PNG has 8 bytes of signature, then the length and type of its first chunk, so the width
  // starts at byte 16 and the height at byte 20. The size check above covers both.
  EXPECT_EQ(be32(16), 900u);
  EXPECT_EQ(be32(20), 350u);
  // Seven days of 144 ten-minute steps, plus the closing instant and the header: 1010 rows. The
  // week ends before the clocks change, so each day has its full 24 hours.
  EXPECT_EQ(readCsv(readFile(dir.file("heights.csv"))).size(), 7u * 144 + 2);
  const RunResult svg = run(dir, "predict --station " + kNewYork +
                                     " --from 2024-03-01 --to 2024-03-02 --step 1h --plot c.svg");
  ASSERT_EQ(svg.status, 0) << svg.err;
  EXPECT_NE(readFile(dir.file("c.svg")).find("<svg"), std::string::npos);
}

TEST(PredictionCommands, SkippedConstituentsAreReportedOrRefusedWithStrict) {
  TempDir dir;
  // XQ7 stands beside a known constituent, so the run has something left to predict from once it
  // is skipped.
  dir.write("odd.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.0, \"phase\": 0},"
                                    "{\"name\": \"XQ7\", \"amplitude\": 0.05, \"phase\": 10}"));
  const RunResult told = run(dir, "predict --station odd.json --at 2024-01-01T00:00:00Z");
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_NE(told.err.find("skipped XQ7 (amplitude 0.05 m)"), std::string::npos) << told.err;
  // The header and the one height asked for: the skipped constituent is told on standard error and
  // does not mix with the rows.
  EXPECT_EQ(readCsv(told.out).size(), 2u);
  const RunResult refused = run(dir,
                                "extremes --station odd.json --strict --from 2024-01-01 "
                                "--to 2024-01-02 --output out.csv");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("XQ7"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("strict"), std::string::npos) << refused.err;
  // Under --strict the refusal has to come before the output file is created.
  EXPECT_FALSE(fileExists(dir.file("out.csv")));
}

TEST(PredictionCommands, BadInputIsRefusedWithNothingWritten) {
  TempDir dir;
  dir.write("m2.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.0, \"phase\": 0}", 0,
                                   ", \"datums\": {\"MLLW\": -1.1, \"MHHW\": 1.1}"));
  dir.write("noamp.json", stationJson("{\"name\": \"M2\", \"phase\": 0}"));
  dir.write("bad.csv", "name,amplitude,phase\nM2,one,0\n");
  std::string unreachable = readFile(kSubordinate);
  unreachable.replace(unreachable.find("noaa/1612340"), 12, "noaa/0000001");
  dir.write("unreachable.json", unreachable);
  dir.write("badpace.csv",
            "# name: P\n# latitude: 50\n# pace: Weekly\nname,amplitude,phase\nM2,1,0\n");
  dir.write("badpace.json", stationJson("{\"name\": \"M2\", \"amplitude\": 1.0, \"phase\": 0}", 0,
                                        ", \"pace\": \"weekly\""));
  const std::string range = " --from 2024-01-01 --to 2024-01-02";
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"predict --station noamp.json --step 1h" + range, 2, "amplitude"},
      {"predict --station bad.csv --step 1h" + range, 2, "bad.csv"},
      {"predict --station missing.json --step 1h" + range, 2, "cannot be opened"},
      {"predict --station m2.json --step 0m" + range, 64, "positive duration"},
      {"predict --station m2.json --step 1h --from 2024-01-02 --to 2024-01-01", 64,
       "--to is before --from"},
      {"extremes --station m2.json --from 2024-01-02 --to 2024-01-01", 64, "--to is before --from"},
      {"predict --station m2.json --step 1h --tz Mars/Olympus" + range, 64,
       "unknown time zone \"Mars/Olympus\""},
      {"tide-table --station m2.json --month 2024-03 --tz Mars/Olympus", 64, "unknown time zone"},
      {"predict --station m2.json --step 1h --datum LAT" + range, 64,
       "--datum LAT is not a datum of m2.json (it gives MHHW, MLLW)"},
      {"predict --station m2.json --step 1s --from 2024-01-01 --to 2024-02-01 --plot p.png", 64,
       "at most 2,000,000 points"},
      {"predict --station m2.json --step 1h --nodal tables" + range, 64, "--nodal must be"},
      {"predict --station m2.json --step 1h --pace hourly" + range, 64, "--pace must be"},
      {"predict --station badpace.json --step 1h" + range, 2, "pace \"weekly\" is none of"},
      {"predict --station badpace.csv --step 1h" + range, 2, "pace \"Weekly\" is none of"},
      {"predict --station m2.json --step 1h --at 2024-01-01" + range, 64, "give either --at"},
      {"tide-table --station m2.json --month 2024-13", 64, "not a month"},
      {"tide-table --station m2.json --month 2024-03 --year 2024", 64, "give either"},
      {"datums --station m2.json --from-year 20x0", 64, "not a year"},
      // Intervals and ranges the record lists beside its datums are no levels.
      {"predict --station " + kHonolulu + " --step 1h --datum HWI" + range, 64,
       "--datum HWI is the mean high water interval, a time, not a level"},
      {"predict --station " + kHonolulu + " --step 1h --datum LWI" + range, 64, "not a level"},
      {"extremes --station " + kHonolulu + " --datum GT" + range, 64, "GT is the great diurnal"},
      {"extremes --station " + kHonolulu + " --datum MN" + range, 64, "not a level"},
      {"tide-table --station " + kHonolulu + " --month 2024-03 --datum DHQ", 64, "not a level"},
      {"tide-table --station " + kHonolulu + " --month 2024-03 --datum DLQ", 64, "not a level"},
      // A subordinate station whose reference cannot be found (in no catalogue: the shipped
      // one has noaa/1612340) is refused, never predicted from the constituents its record
      // repeats; a current station has no datums.
      {"predict --station unreachable.json --step 1h" + range, 2,
       "its reference station noaa/0000001 cannot be found"},
      {"extremes --station unreachable.json" + range, 2, "reference station noaa/0000001"},
      {"tide-table --station unreachable.json --month 2024-03", 2, "cannot be found"},
      {"datums --station unreachable.json", 2, "subordinate station test/haleiwa (Haleiwa)"},
      {"datums --station " + kCurrent, 2, "current station"},
      // A current's speeds have no datum, and its units are a speed's.
      {"predict --station " + kCurrent + " --step 1h --datum MLLW" + range, 64, "no datum"},
      {"extremes --station " + kCurrent + " --units ft" + range, 64, "a unit of heights"},
      {"predict --station " + kCurrent + " --step 1h --units furlongs" + range, 64,
       "--units must be m or ft (heights), kn, m/s or cm/s"},
      {"predict --station m2.json --step 1h --units kn" + range, 64, "is a tide station"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = run(dir, c.args + " --output out.csv");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir.file("out.csv")));
    EXPECT_FALSE(fileExists(dir.file("p.png")));
  }
}

TEST(PredictionCommands, JsonHoldsTheRowsOfTheCsv) {
  TempDir dir;
  const std::string station = " --station " + kNewYork;
  const struct {
    std::string args, list;
    bool nested;  // the tide table's rows are per day
  } cases[] = {
      {"predict" + station + " --from 2024-03-09 --to 2024-03-12 --step 7m --tz America/New_York",
       "heights", false},
      {"extremes" + station + " --from 2024-03-01 --to 2024-04-01", "extremes", false},
      {"tide-table" + station + " --month 2024-03", "days", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // The same arguments without --format give CSV, so the two outputs differ in nothing but the
    // format.
    const auto csv = csvOf(dir, c.args);
    const RunResult r = run(dir, c.args + " --format json");
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["station"], "New York (The Battery)");
    size_t rows = 0;
    std::vector<std::string> times;
    for (const auto& item : j[c.list]) {
      if (!c.nested) {
        // The times are gathered in output order, flat or nested, so that one loop can compare
        // them with the CSV.
        times.push_back(item["time"]);
        ++rows;
        continue;
      }
      for (const auto& e : item["extremes"]) {
        // Each extreme has to be filed under its own local day: the first ten characters of its
        // time are the date.
        EXPECT_EQ(std::string(e["time"]).substr(0, 10), item["date"]);
        times.push_back(e["time"]);
        ++rows;
      }
    }
    ASSERT_EQ(rows + 1, csv.size());
    // The tide table's CSV has the date before the time, which moves the time to column 1.
    const size_t timeColumn = c.nested ? 1 : 0;
    for (size_t i = 0; i < rows; ++i) EXPECT_EQ(times[i], csv[i + 1][timeColumn]);
  }
  const nlohmann::json datums =
      nlohmann::json::parse(run(dir, "datums" + station + " --format json").out);
  ASSERT_EQ(datums["datums"].size(), 8u);
  // The list has a fixed order, with MLLW at index 5; the published value below is read from the
  // same entry.
  EXPECT_EQ(datums["datums"][5]["name"], "MLLW");
  EXPECT_NEAR(double(datums["datums"][5]["published"]), 1.002, 0.001);
}

TEST(PredictionCommands, HelpStatesTheDefaultConventionAndTheRippleRule) {
  TempDir dir;
  const RunResult predict = run(dir, "predict --help");
  EXPECT_EQ(predict.status, 0);
  EXPECT_NE(predict.out.find("the station file's \"nodal\", else formulas"), std::string::npos);
  const RunResult extremes = run(dir, "extremes --help");
  EXPECT_NE(extremes.out.find("Ripple rule"), std::string::npos);
  const RunResult all = run(dir, "--help");
  // The blanks around each name keep it from matching inside a longer word or an option.
  for (const char* c : {" predict ", " extremes ", " tide-table ", " datums "})
    EXPECT_NE(all.out.find(c), std::string::npos) << c;
}

}  // namespace
