// The observations' CSV: the times in every form the analysis takes, missing values counted,
// and every bad row refused with its line number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "batch/observations.h"

namespace {

using batch::ObservationsError;
using batch::ObservationsOptions;
using batch::readObservationsText;

// The Julian day starts at noon, hence the half at midnight.
constexpr double kJd2024 = 2460310.5;  // 2024-01-01T00:00Z

// Gives the message of the refusal, or an empty string when the text is read. A search for words
// in it then finds nothing, so a check that expects a refusal fails.
std::string errorOf(const std::string& text, const ObservationsOptions& options = {}) {
  try {
    readObservationsText(text, "obs.csv", options);
  } catch (const ObservationsError& e) {
    return e.what();
  }
  return "";
}

TEST(Observations, TimesInEveryFormAndTheirZones) {
  struct Case {
    const char* time;
    const char* tz;
    double hoursAfter2024;
  } cases[] = {
      {"2024-01-01T00:00:00Z", "", 0},
      {"2024-01-01T01:00:00+01:00", "", 0},
      {"2024-01-01T00:30", "", 0.5},  // naive: UTC
      {"2024-01-01 03:00:00", "", 3},
      {"2024-01-01T00:00:00", "America/New_York", 5},        // EST
      {"2024-07-01T00:00:00", "America/New_York", 4},        // EDT, from 2024-07-01
      {"2024-01-01T00:00:00-03:00", "America/New_York", 3},  // the offset settles it
  };
  for (const Case& c : cases) {
    ObservationsOptions o;
    // An empty tz leaves the option's default zone, under which the naive times above are taken as
    // UTC.
    if (*c.tz) o.zone = batch::TimeZone::named(c.tz);
    const auto r = readObservationsText(std::string("time,height\n") + c.time + ",1.5\n", "x", o);
    ASSERT_EQ(r.julianDays.size(), 1u) << c.time;
    // 2024 is a leap year, so July 1 comes 31 + 29 + 31 + 30 + 31 + 30 = 182 days after January 1.
    const double base = std::string(c.time).rfind("2024-07", 0) == 0 ? kJd2024 + 182 : kJd2024;
    // A double near 2460310 has steps of about 4.7e-10 days, or 1.1e-8 hours, so the tolerance of
    // 1e-7 hours allows for a few of them.
    EXPECT_NEAR((r.julianDays[0] - base) * 24, c.hoursAfter2024, 1e-7) << c.time << " " << c.tz;
    EXPECT_EQ(r.heights[0], 1.5);
  }
}

TEST(Observations, NamedColumnsQuotesMissingValuesAndUnevenSteps) {
  ObservationsOptions o;
  o.timeColumn = "when";
  o.heightColumn = "level (m)";
  o.missing = "-999";
  const std::string text =
      "station,when,\"level (m)\"\n"
      "\"Bay, North\",2024-01-01T00:00Z,0.5\n"
      "\n"
      "x,2024-01-01T00:07Z,-999\n"
      "x,2024-01-01T00:07Z,NaN\n"
      "x,2024-01-01T01:00Z,\n"
      "x,2024-01-01T05:13Z,-1.25\r\n";
  const auto r = readObservationsText(text, "obs.csv", o);
  // Missing values keep their places as NaN, so heights and times stay index for index.
  ASSERT_EQ(r.heights.size(), 5u);
  EXPECT_EQ(r.missing, 3u);
  EXPECT_EQ(r.missingLines, (std::vector<size_t>{4, 5, 6}));
  EXPECT_EQ(r.heights[0], 0.5);
  EXPECT_TRUE(std::isnan(r.heights[1]) && std::isnan(r.heights[2]) && std::isnan(r.heights[3]));
  EXPECT_EQ(r.heights[4], -1.25);
  // 05:13 is 5 * 60 + 13 = 313 minutes after midnight.
  EXPECT_NEAR((r.julianDays[4] - kJd2024) * 1440, 313, 1e-6);
}

TEST(Observations, BadRowsAreListedWithTheirLineNumbers) {
  const std::string text =
      "time,height\n"               // 1
      "2024-01-01T00:00Z,1\n"       // 2
      "2024-01-01T01:00Z,abc\n"     // 3: not a number
      "2024-02-30T00:00Z,1\n"       // 4: no such day
      "2024-01-01T03:00Z\n"         // 5: a field short
      "2024-01-01T04:00Z,1,2\n"     // 6: a field more
      "2024-01-01T05:00Z,\"1\n"     // 7: an open quote
      "2024-01-01T06:00Z,1e999\n";  // 8: not finite
  const std::string e = errorOf(text);
  EXPECT_NE(e.find("obs.csv: 6 rows cannot be read (the first 5)"), std::string::npos) << e;
  for (const char* line :
       {"line 3: height \"abc\"", "line 4:", "line 5: 1 fields", "line 6: 3", "line 7: a quote"})
    EXPECT_NE(e.find(line), std::string::npos) << line << "\n" << e;
  EXPECT_EQ(e.find("line 8"), std::string::npos) << "only the first five are listed";
  EXPECT_NE(errorOf("time,height\n2024-01-01T00:00Z,1e999\n").find("line 2: height \"1e999\""),
            std::string::npos);
}

TEST(Observations, RefusesTimesGoingBackMissingColumnsAndEmptyRecords) {
  EXPECT_NE(errorOf("time,height\n2024-01-01T02:00Z,1\n2024-01-01T03:00Z,1\n"
                    "2024-01-01T02:59Z,1\n")
                .find("line 4: the time 2024-01-01T02:59Z is before the row above it"),
            std::string::npos);
  EXPECT_NE(errorOf("t,h\n2024-01-01T00:00Z,1\n").find("no column \"time\" (--time-column)"),
            std::string::npos);
  ObservationsOptions o;
  // With the time column found, the refusal moves on to the height column.
  o.timeColumn = "t";
  EXPECT_NE(errorOf("t,h\n2024-01-01T00:00Z,1\n", o).find("no column \"height\""),
            std::string::npos);
  // A header with nothing but a blank line after it and a wholly empty text are told apart.
  EXPECT_NE(errorOf("time,height\n\n").find("no rows"), std::string::npos);
  EXPECT_NE(errorOf("").find("no header"), std::string::npos);
  // A marker only where one is given: "-999" is otherwise a height.
  EXPECT_EQ(readObservationsText("time,height\n2024-01-01T00:00Z,-999\n", "x", {}).heights[0],
            -999);
}

// A numeric marker is a number, whatever its spelling; a marker that is not a number is text.
TEST(Observations, MissingMarkersCompareAsNumbers) {
  // The pairs -999 with -999.5 and -999 with -99.9 share leading characters but differ as numbers,
  // so matching by prefix or by loose rounding would fail here.
  struct Case {
    const char* marker;
    const char* height;
    bool missing;
  } cases[] = {
      {"-999", "-999", true},     {"-999", "-999.0", true}, {"-999", "-9.99e2", true},
      {"-999", "-999.000", true}, {"-999.0", "-999", true}, {"9999", "+9999", true},
      {"-999", "-999.5", false},  {"-999", "-99.9", false}, {"NA", "NA", true},
      {"99.99", "99.990", true},  {"-999", "999", false},
  };
  for (const Case& c : cases) {
    ObservationsOptions o;
    o.missing = c.marker;
    const std::string text =
        std::string("time,height\n2024-01-01T00:00Z,1\n2024-01-01T01:00Z,") + c.height + "\n";
    // The marked row is the second one, after an ordinary height, so its result is at index 1.
    const auto r = readObservationsText(text, "obs.csv", o);
    ASSERT_EQ(r.heights.size(), 2u) << c.marker << " " << c.height;
    EXPECT_EQ(r.missing, c.missing ? 1u : 0u) << c.marker << " " << c.height;
    EXPECT_EQ(std::isnan(r.heights[1]), c.missing) << c.marker << " " << c.height;
    // A height that is not the marker must come through with its own value, not merely as
    // something other than NaN.
    if (!c.missing) {
      EXPECT_EQ(r.heights[1], std::stod(c.height));
    }
  }
  // A text marker is matched as written.
  ObservationsOptions o;
  // The lower-case "na" is neither this marker nor a number, so it is refused rather than counted
  // as missing.
  o.missing = "NA";
  EXPECT_NE(errorOf("time,height\n2024-01-01T00:00Z,na\n", o)
                .find("height \"na\" is not a number nor the missing-value marker \"NA\""),
            std::string::npos);
}

// A byte-order mark that an editor or a spreadsheet put before the header is not part of the
// first column's name.
TEST(Observations, AByteOrderMarkBeforeTheHeaderIsSkipped) {
  // The mark stands before a plain name, before a quoted name, whose quote must still open a
  // field, and before the height column.
  for (const char* header : {"time,height", "\"time\",height", "height,time"}) {
    const std::string text =
        std::string("\xEF\xBB\xBF") + header +
        (std::string(header).rfind("height", 0) == 0 ? "\n1.5,2024-01-01T00:00Z\n"
                                                     : "\n2024-01-01T00:00Z,1.5\n");
    const auto r = readObservationsText(text, "obs.csv", {});
    ASSERT_EQ(r.heights.size(), 1u) << header;
    EXPECT_EQ(r.heights[0], 1.5);
    EXPECT_DOUBLE_EQ(r.julianDays[0], kJd2024);
  }
  // Only at the start: the same bytes elsewhere stay in the name.
  EXPECT_NE(errorOf("time,\xEF\xBB\xBFheight\n2024-01-01T00:00Z,1\n").find("no column \"height\""),
            std::string::npos);
}

TEST(Observations, WhatIsNoFileIsRefusedInWordsBeforeItIsRead) {
  // The third path gives its length of 13 because a plain literal would end at the NUL and leave
  // /tmp, the directory case above it.
  const struct {
    std::string path, message;
  } cases[] = {
      {"/dev/zero", "/dev/zero: is not a regular file (a device, FIFO or socket)"},
      {"/tmp", "/tmp: is a directory, not a file"},
      {std::string("/tmp\0/obs.csv", 13), "/tmp\\x00/obs.csv: holds a NUL byte in its name"},
  };
  for (const auto& c : cases) {
    try {
      // Reading /dev/zero would never reach an end, so the refusal has to come before the first
      // read.
      batch::readObservationsFile(c.path, {});
      ADD_FAILURE() << c.path << " was read";
    } catch (const ObservationsError& e) {
      // The whole message is compared, which also fixes how the NUL is shown: as the four
      // characters \x00.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
