// Secondary ports, units and datums as a user runs them, on a catalogue of a synthetic
// reference (M2 plus M4 above its chart datum LAT) and its subordinates: the high and low
// waters are the reference's moved by the offsets (ratios and differences, each kind of
// event its own), the curve passes through them, their datums follow the offsets, feet are
// 0.3048 m, a tide table is above the chart datum by default, and a subordinate without its
// reference is refused in words.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/e2e.h"
#include "../support/files.h"

using namespace testing_support;

namespace {

const std::string kSource = SUITE_SOURCE_DIR;
const std::string kCatalogue =
    " --catalogue " + kSource + "/tests/batch/fixtures/secondary_ports.json";
const std::string kSpan = " --from 2024-04-01 --to 2024-04-04";
constexpr double kFoot = 0.3048;
// The reference's chart datum LAT is 1.5 below its mean sea level (z0 3.0, LAT 1.5).
constexpr double kMslAboveLat = 1.5;

RunResult run(const TempDir& dir, const std::string& commandLine) {
  return runBuilt(dir, "helixor " + commandLine);
}

std::vector<std::vector<std::string>> csvOf(const TempDir& dir, const std::string& commandLine) {
  const RunResult r = run(dir, commandLine);
  EXPECT_EQ(r.status, 0) << commandLine << "\n" << r.err;
  return readCsv(r.out);
}

struct Event {
  long long second;  // since 1970, UTC
  double height;
  std::string type;
};

long long secondOf(const std::string& iso) {
  // YYYY-MM-DDTHH:MM:SSZ, days from the civil calendar (days_from_civil).
  int y = std::stoi(iso.substr(0, 4));
  const unsigned m = static_cast<unsigned>(std::stoi(iso.substr(5, 2)));
  const unsigned d = static_cast<unsigned>(std::stoi(iso.substr(8, 2)));
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + static_cast<long long>(doe) - 719468;
  return days * 86400 + std::stoi(iso.substr(11, 2)) * 3600 + std::stoi(iso.substr(14, 2)) * 60 +
         std::stoi(iso.substr(17, 2));
}

std::vector<Event> eventsOf(const TempDir& dir, const std::string& args) {
  std::vector<Event> all;
  const auto rows = csvOf(dir, "extremes" + kCatalogue + args);
  for (size_t i = 1; i < rows.size(); ++i)
    all.push_back({secondOf(rows[i][0]), std::stod(rows[i][1]), rows[i][2]});
  return all;
}

// The reference's events, each matched to the subordinate's of the same kind moved by that
// kind's time offset (within the second both are rounded to), and the heights as the offsets
// say: ratios of the height above LAT, differences added to it.
TEST(SecondaryPortCommands, ExtremesAreTheReferencesMovedByTheOffsets) {
  TempDir dir;
  const std::vector<Event> ref =
      eventsOf(dir, " --station test/harbour --datum chart --from 2024-03-31 --to 2024-04-05");
  struct Case {
    const char* station;
    double highMinutes, lowMinutes;
    bool ratio;
    double high, low;  // the offsets, in the station's units
    double unit;       // metres per unit of its heights
  };
  const Case cases[] = {{"Creek", 35, -20, true, 1.2, 0.8, 1},
                        {"test/quay", -50, 10, false, 1.0, -0.5, kFoot}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    const std::vector<Event> sec = eventsOf(dir, std::string(" --station ") + c.station + kSpan);
    ASSERT_GE(sec.size(), 11u);
    for (const Event& s : sec) {
      const double minutes = s.type == "high" ? c.highMinutes : c.lowMinutes;
      const Event* r = nullptr;
      for (const Event& e : ref)
        if (e.type == s.type &&
            std::llabs(e.second + static_cast<long long>(minutes * 60) - s.second) <= 1)
          r = &e;
      ASSERT_NE(r, nullptr) << "no reference event for " << s.second;
      const double by = s.type == "high" ? c.high : c.low;
      const double inUnit = r->height / c.unit;
      EXPECT_NEAR(s.height, c.ratio ? inUnit * by : inUnit + by, 1e-9);
    }
  }
}

// Heights at the subordinate's own high and low water times are its extremes: the curve
// passes through them. A grid's rows are the same curve.
TEST(SecondaryPortCommands, TheCurvePassesThroughTheOffsetExtremes) {
  TempDir dir;
  const auto rows = csvOf(dir, "extremes" + kCatalogue + " --station Creek" + kSpan);
  std::string at;
  for (size_t i = 1; i < rows.size(); ++i) at += (at.empty() ? "" : ",") + rows[i][0];
  const auto heights = csvOf(dir, "predict" + kCatalogue + " --station Creek --at " + at);
  ASSERT_EQ(heights.size(), rows.size());
  // The extremes' times are to the second: the curve is flat there to well under a mm.
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_NEAR(std::stod(heights[i][1]), std::stod(rows[i][1]), 1e-6) << rows[i][0];
  const auto grid = csvOf(
      dir, "predict" + kCatalogue + " --station Creek --step 1h" + kSpan + " --plot creek.png");
  EXPECT_TRUE(std::ifstream(dir.file("creek.png")).good());
  ASSERT_EQ(grid.size(), 74u);
  // The same instant alone: the reference's extremes found again over another span agree
  // to far below a millimetre.
  const auto one = csvOf(dir, "predict" + kCatalogue + " --station Creek --at " + grid[5][0]);
  EXPECT_NEAR(std::stod(one[1][1]), std::stod(grid[5][1]), 1e-7);
}

// The datums of a subordinate come from its own high and low waters: its ratios scale the
// reference's MHW, MLW, HAT and LAT above the chart datum.
TEST(SecondaryPortCommands, DatumsFollowTheOffsets) {
  TempDir dir;
  auto datums = [&](const std::string& station) {
    const RunResult r =
        run(dir, "datums" + kCatalogue + " --station " + station + " --format json");
    EXPECT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    std::map<std::string, double> d;
    for (const auto& row : j["datums"]) d[row["name"]] = row["computed"].get<double>();
    return std::make_pair(j, d);
  };
  const auto [refJson, ref] = datums("Harbour");
  const auto [subJson, sub] = datums("Creek");
  EXPECT_EQ(subJson["reference"], "LAT");
  EXPECT_EQ(subJson["reference_station"], "test/harbour (Harbour)");
  EXPECT_NE(subJson["method"].get<std::string>().find("ratios of heights above LAT"),
            std::string::npos);
  // The reference's datums are above its station datum, LAT 1.5 above that.
  for (const auto& [name, ratio] : {std::pair{"MHW", 1.2}, {"HAT", 1.2}, {"MLW", 0.8}}) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(sub.at(name), ratio * (ref.at(name) - 1.5), 2e-3);
  }
  // The mean level lies between them, not at the reference's.
  EXPECT_GT(sub.at("MSL"), sub.at("MLW"));
  EXPECT_LT(sub.at("MSL"), sub.at("MHW"));
}

TEST(SecondaryPortCommands, OutputsNameTheReferenceAndTheMethod) {
  TempDir dir;
  const RunResult text =
      run(dir, "tide-table" + kCatalogue + " --station Creek --month 2024-04 --format text");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Heights in m above LAT (chart datum)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Secondary port: offsets from test/harbour (Harbour): high water +35 "
                          "min x1.2, low water -20 min x0.8, ratios of heights above LAT"),
            std::string::npos)
      << text.out;
  const RunResult json =
      run(dir, "extremes" + kCatalogue + " --station test/quay --format json" + kSpan);
  ASSERT_EQ(json.status, 0) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["units"], "ft");
  EXPECT_EQ(j["datum"], "LAT");
  EXPECT_EQ(j["reference_station"], "test/harbour (Harbour)");
  EXPECT_NE(j["method"].get<std::string>().find("high water -50 min +1 ft"), std::string::npos);
}

// --units converts at 0.3048 m to the foot and names the unit; a reference station in
// metres in feet, a subordinate in feet in metres.
TEST(SecondaryPortCommands, UnitsConvertAtTheInternationalFoot) {
  TempDir dir;
  const std::string at = " --at 2024-04-01T03:00:00Z,2024-04-02T11:30:00Z";
  for (const std::string station : {"Harbour", "Quay"}) {
    SCOPED_TRACE(station);
    const auto m = csvOf(dir, "predict" + kCatalogue + " --station " + station + at + " --units m");
    const auto ft =
        csvOf(dir, "predict" + kCatalogue + " --station " + station + at + " --units ft");
    ASSERT_EQ(m.size(), 3u);
    for (size_t i = 1; i < m.size(); ++i)
      EXPECT_NEAR(std::stod(ft[i][1]) * kFoot, std::stod(m[i][1]), 1e-9);
  }
  const RunResult text =
      run(dir, "predict" + kCatalogue + " --station Harbour --units ft --format text" + at);
  EXPECT_NE(text.out.find("heights in ft above mean sea level"), std::string::npos) << text.out;
  const RunResult datums =
      run(dir, "datums" + kCatalogue + " --station Harbour --units ft --format json");
  EXPECT_EQ(nlohmann::json::parse(datums.out)["units"], "ft");
  const RunResult bad = run(dir, "predict" + kCatalogue + " --station Harbour --units yd" + at);
  EXPECT_EQ(bad.status, 64);
  EXPECT_NE(bad.err.find("--units must be m or ft"), std::string::npos) << bad.err;
}

// A tide table is above the station's chart datum by default, about mean sea level where the
// station names none; --datum chart and --datum msl name them elsewhere.
TEST(SecondaryPortCommands, TideTablesAreAboveTheChartDatumByDefault) {
  TempDir dir;
  const auto table = csvOf(dir, "tide-table" + kCatalogue + " --station Harbour --month 2024-04");
  const auto msl =
      csvOf(dir, "tide-table" + kCatalogue + " --station Harbour --month 2024-04 --datum msl");
  ASSERT_EQ(table.size(), msl.size());
  ASSERT_GT(table.size(), 100u);
  for (size_t i = 1; i < table.size(); ++i)
    EXPECT_NEAR(std::stod(table[i][2]), std::stod(msl[i][2]) + kMslAboveLat, 1e-9);
  const auto chart =
      csvOf(dir, "extremes" + kCatalogue + " --station Harbour --datum chart" + kSpan);
  const auto plain = csvOf(dir, "extremes" + kCatalogue + " --station Harbour" + kSpan);
  ASSERT_EQ(chart.size(), plain.size());
  EXPECT_NEAR(std::stod(chart[1][1]), std::stod(plain[1][1]) + kMslAboveLat, 1e-9);
  // Plain names no chart datum: its table is about mean sea level, and --datum chart is refused.
  const RunResult noChart =
      run(dir, "tide-table" + kCatalogue + " --station Plain --month 2024-04 --format text");
  EXPECT_NE(noChart.out.find("Heights in m above mean sea level"), std::string::npos)
      << noChart.out;
  const RunResult refused =
      run(dir, "extremes" + kCatalogue + " --station Plain --datum chart" + kSpan);
  EXPECT_EQ(refused.status, 64);
  EXPECT_NE(refused.err.find("names no chart datum"), std::string::npos) << refused.err;
}

TEST(SecondaryPortCommands, RefusedInWordsWithNothingWritten) {
  TempDir dir;
  const struct {
    std::string args;
    int status;
    std::string said;
  } cases[] = {
      {"extremes" + kCatalogue + " --station Lost" + kSpan, 2,
       "the subordinate station test/lost (Lost): its reference station test/nowhere cannot be "
       "found"},
      {"tide-table" + kCatalogue + " --station Lost --month 2024-04", 2, "test/nowhere"},
      {"predict" + kCatalogue + " --station Creek --step 1h --datum MSL" + kSpan, 64,
       "a subordinate station, are above its chart datum (LAT) only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = run(dir, c.args + " --output out.csv");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(std::ifstream(dir.file("out.csv")).good());
  }
}

}  // namespace
