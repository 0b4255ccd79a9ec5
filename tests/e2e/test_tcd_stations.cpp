// The batch commands on the stations of a harmonics file in TCD format: --catalogue FILE.tcd
// and the installed files (HFILE_PATH, xtide-data) found by a station's tcd id or name, the
// same outputs as the same constants in a station file, and the stations the prediction
// cannot stand for yet refused in words.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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
      {"tide-table --station 'Old Man Shoal, Nantucket Shoals, Massachusetts Current' --month "
       "2025-03",
       2, "subordinate current station (offsets from tcd/ACT1616_1)"},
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
