// The batch commands on the stations of a harmonics file in TCD format: --catalogue FILE.tcd
// and the installed files (HFILE_PATH, xtide-data) found by a station's tcd id or name, the
// same outputs as the same constants in a station file, and the stations the prediction
// cannot stand for yet refused in words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/e2e.h"
#include "../support/files.h"

using namespace testing_support;

namespace {

const std::string kSource = SUITE_SOURCE_DIR;
const std::string kFixtures = kSource + "/tests/fixtures/tcd";
const std::string kTcd = kFixtures + "/stations.tcd";
const std::string kRange = " --from 2025-03-01 --to 2025-03-08";

// The command line run in dir with the environment's HFILE_PATH set to hfilePath (the
// installed files looked in first) and no configuration file of its own.
RunResult run(const TempDir& dir, const std::string& commandLine,
              const std::string& hfilePath = "/nonexistent") {
  const CommandResult r =
      runCommand("cd " + dir.path() + " && HFILE_PATH='" + hfilePath + "' " + SUITE_BINARY_DIR +
                 "/helixor " + commandLine + " 2>" + dir.file("err"));
  return RunResult{r.status, r.out, readFile(dir.file("err"))};
}

}  // namespace

TEST(TcdStations, TheSameOutputsAsTheSameConstantsInAStationFile) {
  TempDir dir;
  const struct {
    const char* station;
    const char* file;
  } cases[] = {
      {"tcd/9414290", "san-francisco.json"},
      {"'San Francisco, San Francisco Bay, California (in metres)'", "san-francisco-metres.json"}};
  for (const auto& c : cases) {
    for (const std::string& command : {"extremes" + kRange, "predict --step 1h" + kRange}) {
      SCOPED_TRACE(command + " " + c.station);
      const RunResult fromTcd =
          run(dir, command + " --catalogue " + kTcd + " --station " + c.station);
      const RunResult fromFile = run(dir, command + " --station " + kFixtures + "/" + c.file);
      ASSERT_EQ(fromTcd.status, 0) << fromTcd.err;
      ASSERT_EQ(fromFile.status, 0) << fromFile.err;
      EXPECT_EQ(fromTcd.out, fromFile.out);
    }
  }
}

// The datum the file's heights are above is MLLW, the mean of 19 years' lower low waters,
// and its datum offset the mean level above it: what 19 years of prediction give back.
TEST(TcdStations, TheDatumsOfTheFileAreThoseOfItsConstants) {
  TempDir dir;
  const RunResult csv =
      run(dir, "datums --from-year 1983 --catalogue " + kTcd + " --station tcd/9414290");
  ASSERT_EQ(csv.status, 0) << csv.err;
  int checked = 0;
  std::istringstream lines(csv.out);
  for (std::string line; std::getline(lines, line);) {
    const auto comma = line.find(',');
    const std::string name = line.substr(0, comma);
    if (name != "MLLW" && name != "MSL") continue;
    const auto second = line.find(',', comma + 1);
    const double computed = std::stod(line.substr(comma + 1, second - comma - 1));
    const double published = std::stod(line.substr(second + 1));
    EXPECT_EQ(published, name == "MLLW" ? 0 : 3.12) << line;
    EXPECT_NEAR(computed, published, 0.05) << line;  // feet
    ++checked;
  }
  EXPECT_EQ(checked, 2) << csv.out;
}

TEST(TcdStations, InstalledFilesAreLookedInForAStationThatIsNoFile) {
  TempDir dir;
  // HFILE_PATH names the fixture: its stations by id and by name, letter case aside.
  for (const char* station : {"tcd/9414290", "'SAN FRANCISCO, San Francisco Bay, California'"}) {
    const RunResult r = run(dir, std::string("extremes --station ") + station + kRange, kTcd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              run(dir, "extremes --station " + kFixtures + "/san-francisco.json" + kRange).out);
  }
  // A file of that name is the file: a station file in the folder named as a TCD id would be.
  dir.write("Brest", "not a station");
  const RunResult file = run(dir, "extremes --station Brest" + kRange, kTcd);
  EXPECT_EQ(file.status, 2);
  EXPECT_EQ(file.err.find("TCD"), std::string::npos) << file.err;
  // Neither a file nor a station of the files: refused, the files looked in named.
  const RunResult none = run(dir, "extremes --station Nowhere" + kRange, kTcd);
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("Nowhere: cannot be opened (no such file), and no station of "),
            std::string::npos)
      << none.err;
  EXPECT_NE(none.err.find(kTcd), std::string::npos) << none.err;
}

TEST(TcdStations, DebiansInstalledFileFoundByDefault) {
  if (!std::ifstream("/usr/share/xtide/harmonics-dwf-20191229-free.tcd"))
    GTEST_SKIP() << "xtide-data is not installed";
  TempDir dir;
  const RunResult r =
      run(dir, "tide-table --station tcd/9414290 --month 2025-03 --format text", "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("San Francisco, San Francisco Bay, California"), std::string::npos) << r.out;
}

// Strict reading refuses the station with constituents the suite lacks (Anchorage's
// compound constituents of the national service), not the file that holds it.
TEST(TcdStations, StrictReadingRefusesTheStationNotTheFile) {
  if (!std::ifstream("/usr/share/xtide/harmonics-dwf-20191229-free.tcd"))
    GTEST_SKIP() << "xtide-data is not installed";
  TempDir dir;
  const RunResult sf = run(dir, "extremes --strict --station tcd/9414290" + kRange, "");
  EXPECT_EQ(sf.status, 0) << sf.err;
  const RunResult anchorage = run(dir, "extremes --strict --station tcd/9455920" + kRange, "");
  EXPECT_EQ(anchorage.status, 2);
  EXPECT_NE(anchorage.err.find("tcd/9455920: constituents the prediction would skip (strict): "
                               "OQ2-HORN"),
            std::string::npos)
      << anchorage.err;
  // Without it, each skipped constituent is told and the prediction goes on.
  const RunResult told = run(dir, "extremes --station tcd/9455920" + kRange, "");
  EXPECT_EQ(told.status, 0) << told.err;
  EXPECT_NE(told.err.find("skipped KJ2-IHO"), std::string::npos) << told.err;
}

TEST(TcdStations, WhatThePredictionCannotStandForYetIsRefusedInWords) {
  TempDir dir;
  // A JSON file named as a TCD file is read as one, and refused.
  dir.write("not-tcd.tcd", readFile(kFixtures + "/san-francisco.json"));
  const struct {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"predict --step 1h --station 'Old Man Shoal, Nantucket Shoals, Massachusetts Current'" +
           kRange,
       2, "a subordinate current station (offsets from tcd/ACT1616_1"},
      {"extremes --catalogue " + dir.file("not-tcd.tcd") + " --station tcd/9414290" + kRange, 2,
       "not a harmonics file in TCD format"},
      {"extremes --catalogue " + kFixtures + "/none.tcd --station tcd/9414290" + kRange, 2,
       "none.tcd: cannot be opened"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = run(dir, c.args + " --output out.csv", kTcd);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::ifstream(dir.file("out.csv")));
  }
  // The output is never the TCD file the run reads.
  const RunResult same = run(dir, "extremes --catalogue " + kTcd + " --station tcd/9414290" +
                                      kRange + " --output " + kTcd);
  EXPECT_NE(same.status, 0);
  EXPECT_EQ(readFile(kTcd).substr(0, 10), "[VERSION] ");
}

// A TCD file's subordinate station is predicted from its reference in the same file, its
// heights above the reference's chart datum (the file's datum, MLLW).
TEST(TcdStations, ASubordinateIsPredictedFromItsReference) {
  TempDir dir;
  const RunResult r = run(dir, "extremes --format json --station tcd/9414750" + kRange, kTcd);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"reference_station\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("tcd/9414290"), std::string::npos) << r.out;
}

// A TCD file's current station is predicted: speeds along its flood axis, in knots.
TEST(TcdStations, ACurrentStationGivesItsSpeeds) {
  TempDir dir;
  const RunResult r = run(dir, "predict --step 1h --station tcd/ACT3401_1" + kRange, kTcd);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "time,speed,direction") << r.out;
}

// The file's two subordinate current stations: their reference's events, each moved by its
// offset, the speeds times the flood or ebb ratio, in their own directions. The offsets are
// those tcd-utils' restore_tide_db writes of the file (floodbegins, ebbbegins, max and min
// timeadd, levelmultiply and direction).
TEST(TcdStations, SubordinateCurrentsAreTheirReferencesEventsWithTheirOffsets) {
  TempDir dir;
  const struct {
    const char *station, *reference;
    double floodBegins, ebbBegins, maxFlood, maxEbb, floodRatio, ebbRatio;
    const char *floodDirection, *ebbDirection;
  } cases[] = {
      {"tcd/ACT1591_1", "tcd/ACT1616_1", 83, 77, 63, 74, 0.9, 0.9, "80", "225"},
      {"tcd/ACT3396_1", "tcd/ACT3401_1", -26, -2, 8, -17, 0.4, 0.2, "0", "180"},
  };
  auto seconds = [](const std::string& iso) {
    std::tm t{};
    strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &t);
    return static_cast<long long>(timegm(&t));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.station);
    const std::string catalogue = " --catalogue " + kTcd + " --station ";
    const RunResult ref =
        run(dir, "extremes" + catalogue + c.reference + " --from 2025-02-28 --to 2025-03-09");
    const RunResult sub = run(dir, "extremes" + catalogue + c.station + kRange);
    ASSERT_EQ(ref.status, 0) << ref.err;
    ASSERT_EQ(sub.status, 0) << sub.err;
    struct Event {
      long long at;
      double speed;
      std::string direction, type;
    };
    std::vector<Event> expected;
    const auto rows = testing_support::readCsv(ref.out);
    for (size_t i = 1; i < rows.size(); ++i) {
      const std::string& type = rows[i][3];
      double minutes = (c.floodBegins + c.ebbBegins) / 2, ratio = 0;
      if (type == "slack_before_flood") minutes = c.floodBegins;
      if (type == "slack_before_ebb") minutes = c.ebbBegins;
      if (type == "max_flood") minutes = c.maxFlood;
      if (type == "max_ebb") minutes = c.maxEbb;
      if (type == "max_flood" || type == "min_flood") ratio = c.floodRatio;
      if (type == "max_ebb" || type == "min_ebb") ratio = c.ebbRatio;
      const long long at = seconds(rows[i][0]) + std::llround(minutes * 60);
      if (at <= seconds("2025-03-01T00:00:00Z") + 1 || at >= seconds("2025-03-08T00:00:00Z") - 1)
        continue;
      const double speed = std::stod(rows[i][1]) * ratio;
      expected.push_back({at, speed,
                          ratio == 0   ? ""
                          : speed >= 0 ? c.floodDirection
                                       : c.ebbDirection,
                          type});
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    const auto got = testing_support::readCsv(sub.out);
    ASSERT_GT(expected.size(), 40u);
    ASSERT_EQ(got.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(got[i + 1][0]);
      EXPECT_EQ(got[i + 1][3], expected[i].type);
      EXPECT_LE(std::llabs(seconds(got[i + 1][0]) - expected[i].at), 1);
      EXPECT_NEAR(std::stod(got[i + 1][1]), expected[i].speed, 1e-9);
      EXPECT_EQ(got[i + 1][2], expected[i].direction);
    }
    const RunResult text = run(dir, "tide-table" + catalogue + c.station +
                                        " --month 2025-03 "
                                        "--format text");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(
        text.out.find(std::string("Subordinate current station: offsets from ") + c.reference),
        std::string::npos)
        << text.out;
  }
}
