// The prediction commands on a current station as a user runs them: the speed along the
// flood axis is the same constants' sum plus the mean flow, in the units asked for; a
// current with both axes gives u, v, speed and direction; the events are the zeros and
// turning points of that speed; the table is in the station's zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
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
const std::string kCurrent = kSource + "/tests/batch/fixtures/database_current.json";
constexpr double kPi = 3.14159265358979323846;

RunResult run(const TempDir& dir, const std::string& commandLine) {
  return runBuilt(dir, "helixor " + commandLine);
}

std::vector<std::vector<std::string>> csvOf(const TempDir& dir, const std::string& commandLine) {
  const RunResult r = run(dir, commandLine);
  EXPECT_EQ(r.status, 0) << commandLine << "\n" << r.err;
  return readCsv(r.out);
}

}  // namespace

// The record's constants (harmonic_constituents) as a tide station of the suite's file.
std::string sameConstantsAsTide(const std::string& recordPath) {
  const nlohmann::json record = nlohmann::json::parse(readFile(recordPath));
  nlohmann::json tide = {{"name", "Same"},
                         {"latitude", record["latitude"]},
                         {"constituents", record["harmonic_constituents"]}};
  return tide.dump();
}

// Not heights in metres with the mean flow dropped: the speed along the flood axis, the
// mean flow added, positive in flood and negative in ebb, each towards its direction; for
// a record made here and for a national service's current station of the open database
// (a depth bin of Galveston Bay's entrance).
TEST(CurrentCommands, SpeedAlongTheAxisIsItsConstantsSumPlusTheMeanFlow) {
  struct Case {
    std::string record;
    double meanFlow, flood, ebb;
  };
  const Case cases[] = {
      {kCurrent, 0.3, 165, 345},
      {kSource + "/tests/fixtures/peer/currents/noaa_ACT8851_2.json", 0.01600000075995922, 277, 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    TempDir dir;
    dir.write("tide.json", sameConstantsAsTide(c.record));
    const std::string span = " --from 2024-03-09 --to 2024-03-11 --step 17m";
    const auto speeds = csvOf(dir, "predict --station " + c.record + span);
    const auto heights = csvOf(dir, "predict --station tide.json" + span);
    ASSERT_EQ(speeds.size(), heights.size());
    ASSERT_GT(speeds.size(), 100u);
    ASSERT_EQ(speeds[0], (std::vector<std::string>{"time", "speed", "direction"}));
    int flood = 0, ebb = 0;
    for (size_t i = 1; i < speeds.size(); ++i) {
      ASSERT_EQ(speeds[i].size(), 3u);
      EXPECT_EQ(speeds[i][0], heights[i][0]);
      const double s = std::stod(speeds[i][1]);
      EXPECT_EQ(s, std::stod(heights[i][1]) + c.meanFlow) << i;  // to the last bit
      EXPECT_EQ(std::stod(speeds[i][2]), s >= 0 ? c.flood : c.ebb) << i;
      (s >= 0 ? flood : ebb)++;
    }
    EXPECT_GT(flood, 10);
    EXPECT_GT(ebb, 10);
  }
  TempDir dir;
  // In another unit: 1852 / 3600 m/s to the knot.
  const std::string at = " --at 2024-03-09T01:00:00Z,2024-03-09T09:00:00Z";
  const auto kn = csvOf(dir, "predict --station " + kCurrent + at);
  const auto ms = csvOf(dir, "predict --station " + kCurrent + at + " --units m/s");
  const auto cms = csvOf(dir, "predict --station " + kCurrent + at + " --units cm/s");
  ASSERT_EQ(kn.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    const double k = std::stod(kn[i][1]);
    EXPECT_NEAR(std::stod(ms[i][1]), k * 1852 / 3600, 1e-14);
    EXPECT_NEAR(std::stod(cms[i][1]), k * 185200 / 3600, 1e-12);
    EXPECT_NEAR(std::stod(ms[i][1]), k * 0.514444, 1e-6);
  }
  const RunResult text = run(dir, "predict --station " + kCurrent + at + " --format text");
  EXPECT_NE(text.out.find("positive in flood (towards 165 degrees true)"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("the mean flow 0.3 included"), std::string::npos) << text.out;
}

// Both axes: u east and v north; the speed their length, the direction towards which they
// flow; u sin(theta) + v cos(theta) the major axis's speed alone.
TEST(CurrentCommands, BothAxesGiveEastNorthSpeedAndDirection) {
  TempDir dir;
  const std::string head =
      R"({"name": "Rotary", "latitude": 50, "kind": "current", "units": "m/s",
          "flood_direction": 60, "mean_flow": 0.1, "constituents": [)";
  dir.write("rotary.json", head + R"({"name": "M2", "amplitude": 1.0, "phase": 30,
      "minor_amplitude": 0.5, "minor_phase": 120}, {"name": "K1", "amplitude": 0.2, "phase": 10}]})");
  dir.write("major.json", head + R"({"name": "M2", "amplitude": 1.0, "phase": 30},
      {"name": "K1", "amplitude": 0.2, "phase": 10}]})");
  const std::string span = " --from 2024-06-01 --to 2024-06-02 --step 29m";
  const auto uv = csvOf(dir, "predict --station rotary.json" + span);
  const auto major = csvOf(dir, "predict --station major.json" + span);
  ASSERT_EQ(uv.size(), major.size());
  ASSERT_EQ(uv[0], (std::vector<std::string>{"time", "u", "v", "speed", "direction"}));
  const double th = 60 * kPi / 180;
  for (size_t i = 1; i < uv.size(); ++i) {
    const double u = std::stod(uv[i][1]), v = std::stod(uv[i][2]);
    EXPECT_NEAR(std::stod(uv[i][3]), std::hypot(u, v), 1e-15);
    const double d = std::stod(uv[i][4]);
    EXPECT_NEAR(std::sin(d * kPi / 180) * std::hypot(u, v), u, 1e-12);
    EXPECT_NEAR(std::cos(d * kPi / 180) * std::hypot(u, v), v, 1e-12);
    EXPECT_NEAR(u * std::sin(th) + v * std::cos(th), std::stod(major[i][1]), 1e-12) << i;
  }
}

// "2024-03-09T00:24:52Z" moved by seconds.
std::string shifted(const std::string& iso, int seconds) {
  std::tm t{};
  strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &t);
  const time_t at = timegm(&t) + seconds;
  std::tm out{};
  gmtime_r(&at, &out);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &out);
  return b;
}

// The events: the speed at each slack is nought (to the second it is given at), max flood
// and max ebb are turning points of the speed, and the kinds follow one another as the
// current turns.
TEST(CurrentCommands, SlacksAreZerosAndMaximaAreTurningPoints) {
  TempDir dir;
  const auto events =
      csvOf(dir, "extremes --station " + kCurrent + " --from 2024-03-09 --to 2024-03-12");
  ASSERT_GT(events.size(), 20u);
  ASSERT_EQ(events[0], (std::vector<std::string>{"time", "speed", "direction", "type"}));
  std::string at;
  for (size_t i = 1; i < events.size(); ++i)
    for (int d : {-60, 0, 60}) at += (at.empty() ? "" : ",") + shifted(events[i][0], d);
  const auto speeds = csvOf(dir, "predict --station " + kCurrent + " --at " + at);
  ASSERT_EQ(speeds.size(), 1 + 3 * (events.size() - 1));
  // The largest rate of the speed: sum of f H w, f below 1.1, w in radians per second.
  const double rate = 1.1 * (2.1 * 28.98 + 0.5 * 30 + 0.8 * 15.04 + 0.4 * 13.94) * kPi / 180 / 3600;
  std::string last;
  int slacks = 0, maxima = 0;
  for (size_t i = 1; i < events.size(); ++i) {
    const auto& e = events[i];
    ASSERT_EQ(e.size(), 4u);
    const std::string& type = e[3];
    SCOPED_TRACE(e[0] + " " + type);
    if (last == "slack_before_flood") {
      EXPECT_TRUE(type == "max_flood" || type == "min_flood");
    }
    if (last == "slack_before_ebb") {
      EXPECT_TRUE(type == "max_ebb" || type == "min_ebb");
    }
    last = type;
    const double before = std::stod(speeds[3 * i - 2][1]), now = std::stod(speeds[3 * i - 1][1]),
                 after = std::stod(speeds[3 * i][1]);
    if (type == "slack_before_flood" || type == "slack_before_ebb") {
      ++slacks;
      EXPECT_EQ(e[1], "0");
      EXPECT_EQ(e[2], "");
      EXPECT_LT(std::abs(now), 0.5 * rate);
      // Ebb before a slack before flood, flood after it; the other way about for ebb.
      EXPECT_EQ(before < 0, type == "slack_before_flood");
      EXPECT_EQ(after > 0, type == "slack_before_flood");
    } else if (type == "max_flood" || type == "max_ebb") {
      ++maxima;
      const bool flood = type == "max_flood";
      EXPECT_EQ(std::stod(e[2]), flood ? 165 : 345);
      EXPECT_NEAR(std::stod(e[1]), now, 1e-6);
      EXPECT_EQ(now > 0, flood);
      // The strongest: larger in size than a minute either side.
      EXPECT_GT(std::abs(now), std::abs(before));
      EXPECT_GT(std::abs(now), std::abs(after));
    }
  }
  EXPECT_GE(slacks, 10);
  EXPECT_GE(maxima, 10);
}

// A current table: in the station's zone, its conventions in the heading.
TEST(CurrentCommands, TableInTheStationsZoneWithItsConventions) {
  TempDir dir;
  const RunResult text =
      run(dir, "tide-table --station " + kCurrent + " --month 2024-03 --format text");
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* said : {"Current table: Test Passage", "Speeds in kn",
                           "positive in flood (towards 165 degrees true)",
                           "negative in ebb (towards 345 degrees true)", "America/Los_Angeles",
                           "slack before flood", "max ebb"})
    EXPECT_NE(text.out.find(said), std::string::npos) << said << "\n" << text.out;
  const auto rows = csvOf(dir, "tide-table --station " + kCurrent + " --month 2024-03");
  ASSERT_GT(rows.size(), 200u);
  ASSERT_EQ(rows[0], (std::vector<std::string>{"date", "time", "speed", "direction", "type"}));
  // Local time: UTC-8 before the change to daylight saving on March 10, UTC-7 after.
  EXPECT_NE(rows[1][1].find("-08:00"), std::string::npos) << rows[1][1];
  EXPECT_NE(rows.back()[1].find("-07:00"), std::string::npos) << rows.back()[1];
  EXPECT_EQ(rows[1][0], "2024-03-01");
}

// A velocity record of known ellipses (written by predict from a station whose flood axis
// points east, so its major and minor axes are u and v) is analysed back to them, and the
// current station file the analysis writes predicts the record again.
TEST(CurrentCommands, VelocityRecordAnalysedIntoEllipsesAndPredictedBack) {
  TempDir dir;
  struct Truth {
    const char* name;
    double a, b, inclination, phase;  // semi-major, semi-minor, degrees, degrees
  };
  const Truth truth[] = {{"M2", 1.1, 0.35, 30, 70},
                         {"S2", 0.4, -0.12, 140, 200},
                         {"K1", 0.25, 0.0, 75, 300},
                         {"O1", 0.15, 0.04, 10, 20}};
  // The ellipse x = a cos(phi - g), y = b sin(phi - g) turned by the inclination, as
  // phasors of cos(phi - G): U = e^{-ig} (a cos(th) + i b sin(th)), V = e^{-ig} (a sin(th)
  // - i b cos(th)).
  std::string constituents;
  for (const Truth& t : truth) {
    const double th = t.inclination * kPi / 180, g = t.phase * kPi / 180;
    const double ur = t.a * std::cos(th), ui = t.b * std::sin(th);
    const double vr = t.a * std::sin(th), vi = -t.b * std::cos(th);
    // e^{-ig} (x + i y): amplitude hypot(x, y), lag g - atan2(y, x).
    auto lag = [&](double x, double y) {
      return std::fmod(std::fmod((g - std::atan2(y, x)) * 180 / kPi, 360) + 360, 360);
    };
    constituents += std::string(constituents.empty() ? "" : ",") + "{\"name\": \"" + t.name +
                    "\", \"amplitude\": " + std::to_string(std::hypot(ur, ui)) +
                    ", \"phase\": " + std::to_string(lag(ur, ui)) +
                    ", \"minor_amplitude\": " + std::to_string(std::hypot(vr, vi)) +
                    ", \"minor_phase\": " + std::to_string(lag(vr, vi)) + "}";
  }
  dir.write("truth.json", R"({"name": "Truth", "latitude": 48, "kind": "current", "units": "m/s",
      "nodal": "formulas", "pace": "every", "flood_direction": 90, "mean_flow": 0.05,
      "mean_flow_across": -0.02,
      "constituents": [)" + constituents +
                              "]}");
  const std::string span = " --from 2024-01-01 --to 2024-02-15 --step 1h";
  const RunResult record = run(dir, "predict --station truth.json" + span);
  ASSERT_EQ(record.status, 0) << record.err;
  dir.write("record.csv", record.out);
  const std::string analyse =
      "analyse --observations record.csv --u-column u --v-column v --latitude 48 --nodal formulas "
      "--constituents M2,S2,K1,O1";
  const auto ellipses = csvOf(dir, analyse);
  ASSERT_EQ(ellipses.size(), 5u);
  EXPECT_EQ(ellipses[0][0], "name");
  EXPECT_EQ(ellipses[0][2], "semi_major");
  for (size_t k = 0; k < 4; ++k) {
    const auto& row = ellipses[k + 1];
    SCOPED_TRACE(row[0]);
    EXPECT_EQ(row[0], truth[k].name);
    // The record is written to 16 digits and has no noise: the fit is the truth.
    EXPECT_NEAR(std::stod(row[2]), truth[k].a, 1e-6);
    EXPECT_NEAR(std::stod(row[3]), truth[k].b, 1e-6);
    EXPECT_NEAR(std::stod(row[4]), truth[k].inclination, 1e-4);
    EXPECT_NEAR(std::stod(row[5]), truth[k].phase, 1e-4);
  }
  // The current station file, read back by predict: the same velocities.
  const RunResult station = run(dir, analyse + " --format json --name Analysed --output fit.json");
  ASSERT_EQ(station.status, 0) << station.err;
  const auto again = csvOf(dir, "predict --station fit.json" + span);
  const auto first = readCsv(record.out);
  ASSERT_EQ(again.size(), first.size());
  ASSERT_EQ(again[0], first[0]);
  for (size_t i = 1; i < first.size(); i += 7) {
    EXPECT_EQ(again[i][0], first[i][0]);
    EXPECT_NEAR(std::stod(again[i][1]), std::stod(first[i][1]), 1e-6) << i;
    EXPECT_NEAR(std::stod(again[i][2]), std::stod(first[i][2]), 1e-6) << i;
  }
  // Both columns or neither; not beside a height column.
  const RunResult half = run(dir, "analyse --observations record.csv --u-column u --latitude 48");
  EXPECT_EQ(half.status, 64);
  EXPECT_NE(half.err.find("--v-column"), std::string::npos) << half.err;
  const RunResult feet = run(
      dir, "analyse --observations record.csv --u-column u --v-column v --latitude 48 --units ft");
  EXPECT_EQ(feet.status, 64);
  EXPECT_NE(feet.err.find("kn, m/s or cm/s"), std::string::npos) << feet.err;
}

// The plot of a current: written beside the output, a PNG.
TEST(CurrentCommands, PlotOfTheSpeedIsDrawnBesideTheOutput) {
  TempDir dir;
  const RunResult r = run(dir, "predict --station " + kCurrent +
                                   " --from 2024-03-09 --to 2024-03-10 --step 10m --plot c.png "
                                   "--output c.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string png = readFile(dir.file("c.png"));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(readCsv(readFile(dir.file("c.csv"))).size(), 146u);  // header and 145 rows
}

namespace {

// Seconds since 1970 of an ISO time in UTC (2024-03-09T01:02:03Z).
long long secondsOf(const std::string& iso) {
  std::tm t{};
  strptime(iso.c_str(), "%Y-%m-%dT%H:%M:%SZ", &t);
  return static_cast<long long>(timegm(&t));
}

// A subordinate current station of the open database's form, its reference a file.
std::string subordinateRecord(const std::string& reference) {
  return R"({"id": "test/narrows", "name": "Test Narrows", "kind": "current",
    "type": "subordinate", "latitude": 47.7, "longitude": -122.4,
    "timezone": "America/Los_Angeles", "harmonic_constituents": [],
    "current": {"flood_direction": 150, "ebb_direction": 320,
      "offsets": {"reference": ")" +
         reference + R"(", "slack_before_flood": 30, "slack_before_ebb": -15,
        "flood_time": 45, "ebb_time": 10, "flood_speed_ratio": 0.8,
        "ebb_speed_ratio": 1.25}}})";
}

}  // namespace

// A subordinate current station: its reference's events, each moved by its own offset (30
// minutes for the slack before flood, -15 before ebb, 45 for the strongest flood, 10 for
// the strongest ebb, the mean of the slacks' for a weakest one), the speeds times the flood
// or ebb ratio, in the subordinate's own directions; the outputs name the reference.
TEST(CurrentCommands, SubordinateStationsEventsAreItsReferencesMovedByItsOffsets) {
  TempDir dir;
  dir.write("narrows.json", subordinateRecord(kCurrent));
  const std::string from = "2024-03-09T00:00:00Z", to = "2024-03-12T00:00:00Z";
  const auto reference =
      csvOf(dir, "extremes --station " + kCurrent + " --from 2024-03-08 --to 2024-03-13");
  ASSERT_GT(reference.size(), 30u);
  struct Event {
    long long at;
    double speed;
    std::string direction, type;
  };
  std::vector<Event> expected;
  for (size_t i = 1; i < reference.size(); ++i) {
    const auto& e = reference[i];
    const std::string& type = e[3];
    const double speed = std::stod(e[1]);
    double minutes = 0, ratio = 1;
    if (type == "slack_before_flood") minutes = 30, ratio = 0;
    if (type == "slack_before_ebb") minutes = -15, ratio = 0;
    if (type == "max_flood") minutes = 45, ratio = 0.8;
    if (type == "max_ebb") minutes = 10, ratio = 1.25;
    if (type == "min_flood") minutes = 7.5, ratio = 0.8;
    if (type == "min_ebb") minutes = 7.5, ratio = 1.25;
    const long long at = secondsOf(e[0]) + static_cast<long long>(minutes * 60);
    if (at <= secondsOf(from) + 1 || at >= secondsOf(to) - 1) continue;
    expected.push_back({at, speed * ratio, ratio == 0 ? "" : speed >= 0 ? "150" : "320", type});
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Event& a, const Event& b) { return a.at < b.at; });
  const auto sub = csvOf(dir, "extremes --station narrows.json --from " + from + " --to " + to);
  ASSERT_EQ(sub[0], (std::vector<std::string>{"time", "speed", "direction", "type"}));
  ASSERT_EQ(sub.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& got = sub[i + 1];
    SCOPED_TRACE(got[0] + " " + got[3]);
    EXPECT_EQ(got[3], expected[i].type);
    EXPECT_LE(std::llabs(secondsOf(got[0]) - expected[i].at), 1);  // times to the second
    EXPECT_NEAR(std::stod(got[1]), expected[i].speed, 1e-9);
    EXPECT_EQ(got[2], expected[i].direction);
  }
  // The outputs name the reference and the method.
  const RunResult text =
      run(dir, "extremes --station narrows.json --from " + from + " --to " + to + " --format text");
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* said :
       {"Test Narrows", "Subordinate current station: offsets from test/passage (Test Passage)",
        "slack before flood +30 min", "max flood +45 min x0.8", "slack before ebb -15 min",
        "max ebb +10 min x1.25", "towards 150 degrees true", "towards 320 degrees true"})
    EXPECT_NE(text.out.find(said), std::string::npos) << said << "\n" << text.out;
  const RunResult json =
      run(dir, "tide-table --station narrows.json --month 2024-03 --format json");
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json table = nlohmann::json::parse(json.out);
  EXPECT_EQ(table["reference_station"], "test/passage (Test Passage)");
  EXPECT_EQ(table["flood_direction"], 150);
  EXPECT_NE(table["method"].get<std::string>().find("max ebb +10 min x1.25"), std::string::npos);
  EXPECT_EQ(table["days"][0]["date"], "2024-03-01");
}

// What a subordinate current station cannot give is refused in words, nothing written: a
// reference that cannot be found, one that is a tide station, speeds between its events.
TEST(CurrentCommands, SubordinateStationsRefusalsInWords) {
  TempDir dir;
  dir.write("lost.json", subordinateRecord("nowhere/none"));
  dir.write("tide.json", sameConstantsAsTide(kCurrent));
  dir.write("on-tide.json", subordinateRecord(dir.file("tide.json")));
  dir.write("narrows.json", subordinateRecord(kCurrent));
  const std::string span = " --from 2024-03-09 --to 2024-03-10";
  const struct {
    std::string args;
    std::vector<const char*> said;
  } cases[] = {
      {"extremes --station lost.json" + span,
       {"its reference station nowhere/none cannot be found"}},
      {"tide-table --station on-tide.json --month 2024-03", {"is not a current station"}},
      {"predict --station narrows.json" + span,
       {"a subordinate current station", "no speeds between them", "predict its reference"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = run(dir, c.args + " --output out.csv");
    EXPECT_EQ(r.status, 2) << r.err;
    for (const char* said : c.said) EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_FALSE(std::ifstream(dir.file("out.csv")));
  }
}
