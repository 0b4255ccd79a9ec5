// The station readers: the suite's JSON and CSV forms of one station, a national ocean
// service's harmonic constants, the open tide database's records (tests/fixtures/peer),
// the skipped constituents, the local phases converted to Greenwich, and bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "batch/station.h"
#include "helixor/core/constituents/library_constituents.h"
#include "tests/support/files.h"

using namespace batch;

namespace {

const std::string kRoot = SUITE_SOURCE_DIR;
const std::string kFixtures = kRoot + "/tests/batch/fixtures/";

const tide::ConstituentModel& model() {
  static const tide::ConstituentModel m = [] {
    tide::tidefile::DirectoryFiles files(kRoot + "/data");
    return tide::readLibraryConstituentModel(files);
  }();
  return m;
}

const StationConstituent* find(const Station& s, const std::string& name) {
  for (const auto& c : s.constituents)
    if (c.name == name) return &c;
  return nullptr;
}

double speedOf(const std::string& name) {
  return model().identity(*tide::findConstituent(model(), name)).speed;
}

// The angle between two phases in degrees, in [0, 180].
double phaseDistance(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

std::string messageOf(const std::string& text, const StationReadOptions& options = {}) {
  try {
    readStationText(text, "bad.json", model(), options);
  } catch (const StationFileError& e) {
    return e.what();
  }
  return "(read without an error)";
}

}  // namespace

TEST(SuiteStationFiles, JsonAndCsvFormsGiveTheSameStation) {
  const Station j = readStationFile(kFixtures + "suite_station.json", model());
  const Station c = readStationFile(kFixtures + "suite_station.csv", model());
  EXPECT_EQ(j.format, StationFormat::suiteJson);
  EXPECT_EQ(c.format, StationFormat::suiteCsv);
  for (const Station* s : {&j, &c}) {
    EXPECT_EQ(s->name, "Harbour Test");
    EXPECT_EQ(s->id, "test/1");
    EXPECT_DOUBLE_EQ(*s->latitude, 35.5);
    EXPECT_DOUBLE_EQ(*s->longitude, 139.75);
    EXPECT_EQ(s->timezone, "Asia/Tokyo");
    EXPECT_EQ(s->unit, HeightUnit::metres);
    EXPECT_EQ(s->nodal, std::optional<std::string>("formulas"));
    EXPECT_DOUBLE_EQ(s->z0, 1.1);
    EXPECT_EQ(s->datums, (std::map<std::string, double>{
                             {"LAT", -0.15}, {"MHHW", 2.0}, {"MLLW", 0.0}, {"MSL", 1.1}}));
    EXPECT_DOUBLE_EQ(s->timeMeridian, 0);
    // 3N2 is in no list of the suite: reported with its amplitude, not used.
    ASSERT_EQ(s->skipped.size(), 1u);
    EXPECT_EQ(s->skipped[0].name, "3N2");
    EXPECT_DOUBLE_EQ(s->skipped[0].amplitude, 0.004);
    ASSERT_EQ(s->constituents.size(), 6u);
    const auto* lambda = find(*s, "lambda2");
    ASSERT_NE(lambda, nullptr);
    EXPECT_EQ(lambda->canonical, "LDA2");
    EXPECT_DOUBLE_EQ(lambda->amplitude, 0.015);
    EXPECT_DOUBLE_EQ(lambda->phase, 97.0);
  }
  for (size_t i = 0; i < j.constituents.size(); ++i) {
    EXPECT_EQ(j.constituents[i].canonical, c.constituents[i].canonical);
    EXPECT_EQ(j.constituents[i].index, c.constituents[i].index);
    EXPECT_DOUBLE_EQ(j.constituents[i].amplitude, c.constituents[i].amplitude);
    EXPECT_DOUBLE_EQ(j.constituents[i].phase, c.constituents[i].phase);
  }
  EXPECT_DOUBLE_EQ(*find(c, "M2")->speed, 28.9841042);
  EXPECT_FALSE(find(c, "S2")->speed);
}

TEST(SuiteStationFiles, StrictRefusesAFileWithAnUnknownConstituent) {
  StationReadOptions strict;
  strict.strict = true;
  try {
    readStationFile(kFixtures + "suite_station.csv", model(), strict);
    FAIL() << "read";
  } catch (const StationFileError& e) {
    EXPECT_NE(std::string(e.what()).find("suite_station.csv"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("3N2"), std::string::npos) << e.what();
  }
}

// Phases referred to the standard time of 135 degrees east, computed from the Greenwich
// file's by g = G + a S / 15, read back as the Greenwich file's.
TEST(LocalPhases, ConvertedToTheGreenwichFilesPhases) {
  const Station greenwich = readStationFile(kFixtures + "suite_station.json", model());
  const Station local = readStationFile(kFixtures + "suite_station_local.json", model());
  EXPECT_DOUBLE_EQ(local.timeMeridian, 135);
  ASSERT_EQ(local.constituents.size(), greenwich.constituents.size());
  for (size_t i = 0; i < local.constituents.size(); ++i) {
    EXPECT_EQ(local.constituents[i].canonical, greenwich.constituents[i].canonical);
    EXPECT_LT(phaseDistance(local.constituents[i].phase, greenwich.constituents[i].phase), 1e-6)
        << local.constituents[i].name;
  }
}

// A series predicted from local phases with the clock reading of local standard time
// (h = sum H cos(V(t_UTC + S/15 h) - g)) equals the Greenwich one (h = sum H cos(V(t_UTC)
// - G)) with G from greenwichPhaseLag, for zones east and west and one off the hour.
TEST(LocalPhases, ALocalSeriesEqualsTheGreenwichSeries) {
  struct Term {
    const char* name;
    double amplitude, localPhase, v0;  // v0: the argument at t = 0 UTC, degrees
  };
  const Term terms[] = {{"M2", 1.2, 40, 17}, {"S2", 0.4, 300, 250}, {"K1", 0.3, 100, 80},
                        {"O1", 0.2, 5, 330}, {"M4", 0.05, 200, 12}, {"SA", 0.1, 170, 290}};
  const double rad = M_PI / 180;
  for (const double meridian : {-75.0, 135.0, 82.5, -150.0}) {
    double worst = 0;
    for (double t = 0; t < 24 * 40; t += 0.7) {  // hours from 0 h UTC
      double local = 0, greenwich = 0;
      for (const Term& term : terms) {
        const double a = speedOf(term.name);
        const double clock = t + meridian / 15;  // the local standard time's reading
        local += term.amplitude * std::cos((term.v0 + a * clock - term.localPhase) * rad);
        const double g = greenwichPhaseLag(term.localPhase, a, meridian);
        greenwich += term.amplitude * std::cos((term.v0 + a * t - g) * rad);
      }
      worst = std::max(worst, std::abs(local - greenwich));
    }
    EXPECT_LT(worst, 1e-9) << "meridian " << meridian;
  }
  // New York's zone: M2's Greenwich lag is 5 hours of M2 (144.92 degrees) later.
  EXPECT_NEAR(greenwichPhaseLag(88.67948, 28.984104, -75), 233.6, 1e-9);
  EXPECT_NEAR(greenwichPhaseLag(10, 15, 90), 280, 1e-12);
}

TEST(ServiceStationFiles, GreenwichPhasesFeetAndSkippedConstituents) {
  const Station s = readStationFile(kFixtures + "service_harcon.json", model());
  EXPECT_EQ(s.format, StationFormat::serviceJson);
  EXPECT_EQ(s.unit, HeightUnit::feet);
  EXPECT_FALSE(s.latitude);
  EXPECT_EQ(s.constituents.size(), 10u);
  EXPECT_DOUBLE_EQ(find(s, "M2")->phase, 233.6);
  EXPECT_DOUBLE_EQ(find(s, "M2")->amplitude, 2.185);
  EXPECT_EQ(find(s, "LAM2")->canonical, "LDA2");
  EXPECT_EQ(find(s, "RHO")->canonical, "RHO1");
  ASSERT_EQ(s.skipped.size(), 1u);
  EXPECT_EQ(s.skipped[0].name, "T3");
  const Station m = inMetres(s);
  EXPECT_EQ(m.unit, HeightUnit::metres);
  EXPECT_NEAR(find(m, "M2")->amplitude, 0.6659880, 1e-7);
  EXPECT_NEAR(m.skipped[0].amplitude, 0.002 * 0.3048, 1e-12);
}

// Without phase_GMT, the local phases with the zone's meridian give the same Greenwich
// phases (within the 1e-6 degrees the file's local phases are rounded to).
TEST(ServiceStationFiles, LocalPhasesWithTheirMeridian) {
  auto doc = nlohmann::json::parse(testing_support::readFile(kFixtures + "service_harcon.json"));
  for (auto& c : doc["HarmonicConstituents"]) c.erase("phase_GMT");
  const std::string text = doc.dump();
  EXPECT_NE(messageOf(text).find("no time meridian"), std::string::npos);
  StationReadOptions options;
  options.serviceTimeMeridian = -75;
  const Station local = readStationText(text, "local.json", model(), options);
  const Station greenwich = readStationFile(kFixtures + "service_harcon.json", model());
  ASSERT_EQ(local.constituents.size(), greenwich.constituents.size());
  for (size_t i = 0; i < local.constituents.size(); ++i)
    EXPECT_LT(phaseDistance(local.constituents[i].phase, greenwich.constituents[i].phase), 2e-6)
        << local.constituents[i].name;
}

// A name whose file speed is another constituent's (the IHO list's M1 at 14.4920521
// degrees per hour, where the suite's M1 is 14.4966939) is reported, not predicted as the
// suite's M1.
TEST(ServiceStationFiles, ASpeedOfAnotherConstituentIsSkipped) {
  const std::string text = R"({"units": "meters", "HarmonicConstituents": [
    {"name": "M2", "amplitude": 1, "phase_GMT": 10, "speed": 28.984104},
    {"name": "M1", "amplitude": 0.01, "phase_GMT": 20, "speed": 14.4920521}]})";
  const Station s = readStationText(text, "m1.json", model());
  ASSERT_EQ(s.constituents.size(), 1u);
  ASSERT_EQ(s.skipped.size(), 1u);
  EXPECT_EQ(s.skipped[0].name, "M1");
  EXPECT_NE(s.skipped[0].reason.find("14.4920521"), std::string::npos) << s.skipped[0].reason;
}

// Every record of the peer fixtures: each constituent used or skipped, none lost; the
// position, zone and datums as the record has them; Z0 its MSL.
TEST(DatabaseStationFiles, EveryPeerRecordReadWithNothingLost) {
  size_t files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(kRoot + "/tests/fixtures/peer/stations")) {
    ++files;
    const std::string path = entry.path().string();
    const auto doc = nlohmann::json::parse(testing_support::readFile(path));
    const auto& record = doc["station"];
    const Station s = readStationFile(path, model());
    SCOPED_TRACE(path);
    EXPECT_EQ(s.format, StationFormat::databaseJson);
    EXPECT_EQ(s.name, record["name"].get<std::string>());
    EXPECT_EQ(s.id, record["id"].get<std::string>());
    EXPECT_DOUBLE_EQ(*s.latitude, record["latitude"].get<double>());
    EXPECT_DOUBLE_EQ(*s.longitude, record["longitude"].get<double>());
    EXPECT_EQ(s.timezone, record["timezone"].get<std::string>());
    EXPECT_DOUBLE_EQ(s.z0, record["datums"]["MSL"].get<double>());
    EXPECT_EQ(s.datums.size(), record["datums"].size());
    const auto& list = record["harmonic_constituents"];
    ASSERT_EQ(s.constituents.size() + s.skipped.size(), list.size());
    std::set<std::string> names;
    for (const auto& c : s.constituents) names.insert(c.name);
    for (const auto& c : s.skipped) names.insert(c.name);
    for (const auto& c : list) EXPECT_TRUE(names.count(c["name"].get<std::string>()));
    // What the peer gives no tide for is used here or skipped with its amplitude; the
    // Kartverket service's own names (_KV) are skipped.
    for (const auto& unknown : doc["derived"]["unknown_to_peer"]) {
      const std::string name = unknown["name"];
      const auto it = std::find_if(s.skipped.begin(), s.skipped.end(),
                                   [&](const SkippedConstituent& k) { return k.name == name; });
      if (name.ends_with("_KV")) {
        EXPECT_NE(it, s.skipped.end()) << name;
      }
      if (it != s.skipped.end()) {
        EXPECT_DOUBLE_EQ(it->amplitude, unknown["amplitude"].get<double>());
      } else {
        EXPECT_NE(find(s, name), nullptr) << name;
      }
    }
    // The main constituents are never skipped.
    for (const char* main : {"M2", "S2", "K1", "O1"}) EXPECT_NE(find(s, main), nullptr) << main;
  }
  EXPECT_EQ(files, 37u);
}

TEST(DatabaseStationFiles, KartverketsOwnNamesReportedAndRefusedWhenStrict) {
  const std::string path = kRoot + "/tests/fixtures/peer/stations/kartverket_HFT.json";
  const Station s = readStationFile(path, model());
  std::set<std::string> skipped;
  for (const auto& k : s.skipped) skipped.insert(k.name);
  EXPECT_EQ(skipped, (std::set<std::string>{"SA_KV", "ALP1", "S1_KV", "OQ2_KV"}));
  // beta1 is one of the suite's constituents.
  ASSERT_NE(find(s, "BET1"), nullptr);
  EXPECT_NEAR(speedOf("BET1"), 14.4145567, 1e-6);
  StationReadOptions strict;
  strict.strict = true;
  try {
    readStationFile(path, model(), strict);
    FAIL() << "read";
  } catch (const StationFileError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("kartverket_HFT.json"), std::string::npos) << m;
    EXPECT_NE(m.find("SA_KV"), std::string::npos) << m;
  }
}

// A position is optional beyond the latitude the nodal factors need: a suite station without
// a longitude is read in both forms and holds none; one given is still checked.
TEST(SuiteStationFiles, TheLongitudeIsOptional) {
  for (const char* text :
       {R"({"name": "X", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 1,
            "phase": 12}]})",
        "# name: X\n# latitude: 50\nname,amplitude,phase\nM2,1,12\n"}) {
    const Station s = readStationText(text, "x", model());
    EXPECT_FALSE(s.longitude.has_value()) << text;
    ASSERT_TRUE(s.latitude.has_value()) << text;
    EXPECT_EQ(*s.latitude, 50);
    ASSERT_EQ(s.constituents.size(), 1u);
    EXPECT_EQ(s.constituents[0].amplitude, 1);
  }
  EXPECT_NE(messageOf(R"({"name": "X", "latitude": 50, "longitude": 400, "constituents": []})")
                .find("longitude 400 is outside -360 to 360"),
            std::string::npos);
}

TEST(BadStationFiles, ClearMessagesNamingTheRecordAndField) {
  const std::string head = R"({"name": "X", "latitude": 50, "longitude": 1, )";
  struct Case {
    std::string text;
    std::vector<std::string> said;  // each in the message
  };
  const Case cases[] = {
      {head + R"("constituents": [{"name": "M2", "phase": 1}]})",
       {"bad.json", "constituent 1 (M2)", "no \"amplitude\""}},
      {head + R"("constituents": [{"name": "M2", "amplitude": 1, "phase": 1},
        {"name": "S2", "amplitude": "0.4", "phase": 1}]})",
       {"constituent 2 (S2)", "\"amplitude\" is not a number"}},
      {head + R"("constituents": [{"name": "M2", "amplitude": 1e999, "phase": 1}]})",
       {"a number out of range", "1e999"}},
      {head + R"("constituents": [{"name": "M2", "amplitude": 1, "phase": 400}]})",
       {"constituent 1 (M2)", "not a phase lag in degrees"}},
      {head + R"("constituents": [{"name": "M2", "amplitude": -1, "phase": 4}]})",
       {"constituent 1 (M2)", "amplitude is negative"}},
      {head + R"("constituents": [{"amplitude": 1, "phase": 4}]})",
       {"constituent 1", "no \"name\""}},
      {head + R"("constituents": [{"name": "M2", "amplitude": 1, "phase": 1},
        {"name": "m2", "amplitude": 1, "phase": 2}]})",
       {"constituent 2 (m2)", "the same constituent (M2) as constituent 1 (M2)"}},
      {head + R"("constituents": []})", {"no constituents"}},
      {head + R"("constituents": [{"name": "XYZ9", "amplitude": 1, "phase": 1}]})",
       {"none of its 1 constituents is known"}},
      {head + "\n\"constituents\": [{\"name\": \"M2\",, }]}", {"line 2, column", "not valid JSON"}},
      {head + R"("units": "furlongs", "constituents": []})", {"units", "furlongs"}},
      {head + R"("nodal": "best", "constituents": []})", {"nodal convention \"best\""}},
      {head + R"("phase_reference": "local", "constituents": []})", {"no \"time_meridian\""}},
      {R"({"name": "X", "latitude": 95, "longitude": 1, "constituents": []})",
       {"latitude 95 is outside -90 to 90"}},
      {R"({"name": "X", "longitude": 1, "constituents": []})", {"no \"latitude\""}},
      {R"({"HarmonicConstituents": [{"name": "M2", "amplitude": 1, "phase_GMT": 1}]})",
       {"no \"units\""}},
      {R"({"units": "feet", "HarmonicConstituents": [{"name": "M2", "amplitude": 1}]})",
       {"constituent 1 (M2)", "no \"phase_GMT\""}},
      {R"({"name": "X", "stations": []})", {"no list of constituents"}},
      {"", {"empty"}},
      // The CSV form, by line.
      {"# name: X\n# latitude: 50\n# longitude: 1\nname,amplitude,phase\nM2,1.0\n",
       {"bad.json: line 5", "2 fields where the columns are 3"}},
      {"# name: X\n# latitude: 50\n# longitude: 1\nname,amplitude,phase\nM2,1.0,12\nS2,abc,3\n",
       {"line 6 (S2)", "amplitude \"abc\" is not a finite number"}},
      {"# name: X\n# latitude: 50\n# longitude: 1\nname,amplitude,phase\nM2,,12\n",
       {"line 5 (M2)", "no amplitude"}},
      {"# name: X\n# latitude: 50\n# longitude: 1\nname,amplitude,phase\nM2,nan,12\n",
       {"line 5 (M2)", "not a finite number"}},
      {"# name: X\n# latitute: 50\n", {"line 2", "unknown header key \"latitute\""}},
      {"# name: X\n# latitude: 50\nname,amplitude\n", {"line 3", "column names"}},
      {"# name: X\n# longitude: 1\nname,amplitude,phase\nM2,1,1\n",
       {"no \"# latitude:\" header line"}},
  };
  for (const Case& c : cases) {
    const std::string m = messageOf(c.text);
    for (const auto& s : c.said) EXPECT_NE(m.find(s), std::string::npos) << c.text << "\n" << m;
  }
  try {
    readStationFile("/nonexistent/station.json", model());
    FAIL() << "read";
  } catch (const StationFileError& e) {
    EXPECT_EQ(std::string(e.what()), "/nonexistent/station.json: cannot be opened");
  }
}

TEST(BadStationFiles, WhatIsNoFileIsRefusedInWordsBeforeItIsRead) {
  testing_support::TempDir dir;
  dir.write("m2.json",
            R"({"name": "X", "latitude": 50, "longitude": 0, "constituents": [{"name": "M2", )"
            R"("amplitude": 1, "phase": 0}]})");
  const struct {
    std::string path, message;
  } cases[] = {
      // A directory is not an empty station file.
      {dir.path(), dir.path() + ": is a directory, not a file"},
      {"/dev/zero", "/dev/zero: is not a regular file (a device, FIFO or socket)"},
      // The name up to the NUL is a station file: the whole name is none.
      {dir.file("m2.json") + std::string(1, '\0') + ".bak",
       dir.file("m2.json") + "\\x00.bak: holds a NUL byte in its name"},
  };
  for (const auto& c : cases) {
    try {
      readStationFile(c.path, model());
      ADD_FAILURE() << c.path << " was read";
    } catch (const StationFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(readStationFile(dir.file("m2.json"), model()).constituents.size(), 1u);
}

// A station the prediction cannot stand for is refused in words, never predicted as
// something else: a subordinate station whose height offsets are of no known kind, and a
// current station without what its speeds need (its flood direction) or in the CSV form,
// which cannot hold its axes. What the record says of them is read and kept.
TEST(UnpredictableStations, UnknownOffsetsAndCurrentStationsRefusedSayingWhy) {
  const std::string head = R"({"name": "X", "latitude": 50, "longitude": 1, )";
  const std::string m2 = R"("constituents": [{"name": "M2", "amplitude": 1, "phase": 1}]})";
  const std::string dbM2 =
      R"("harmonic_constituents": [{"name": "M2", "amplitude": 1, "phase": 1}]})";
  struct Case {
    std::string text;
    std::vector<std::string> said;  // each in the message
  };
  const Case cases[] = {
      {head + R"("offsets": {"reference": "Honolulu", "height": {"high": 2, "type": "log"}}, )" +
           dbM2,
       {"bad.json: offsets: height offsets of type \"log\": neither ratios"}},
      // A current station's speeds are along its flood direction: one without it is refused.
      {head + R"("kind": "current", "units": "kn", )" + m2,
       {"bad.json", "flood_direction", "direction of its flood"}},
      {head + R"("kind": "wind", )" + m2, {"kind", "\"wind\" is neither tide nor current"}},
      {"# name: X\n# latitude: 50\n# longitude: 1\n# kind: current\nname,amplitude,phase\n",
       {"bad.json: line 4: kind: a current station", "JSON form"}},
      {head + R"("type": "secondary", )" + dbM2, {"type", "neither reference nor subordinate"}},
  };
  for (const Case& c : cases) {
    const std::string m = messageOf(c.text);
    for (const auto& s : c.said) EXPECT_NE(m.find(s), std::string::npos) << c.text << "\n" << m;
  }
  // A reference station of either form, with its kind and type said, is read.
  for (const std::string& text :
       {head + R"("kind": "tide", "type": "reference", "offsets": null, )" + m2,
        head + R"("kind": "tide", "type": "reference", )" + dbM2}) {
    const Station s = readStationText(text, "good.json", model());
    EXPECT_EQ(s.kind, StationKind::tide);
    EXPECT_FALSE(s.offsets);
    EXPECT_EQ(s.constituents.size(), 1u);
  }
}

// A subordinate station is read with its offsets and chart datum, in any of the forms, and
// without constituents of its own: those an open tide database's record repeats are its
// reference's, and the prediction takes them from the reference.
TEST(SubordinateStations, ReadWithTheirOffsetsAndNoConstituentsOfTheirOwn) {
  const Station db = readStationText(
      testing_support::readFile(kFixtures + "database_subordinate.json"), "sub.json", model());
  ASSERT_TRUE(db.offsets);
  EXPECT_EQ(db.offsets->reference, "noaa/1612340");
  EXPECT_EQ(db.offsets->highTime, -62);
  EXPECT_EQ(db.offsets->lowTime, -125);
  EXPECT_DOUBLE_EQ(*db.offsets->highHeight, 0.8);
  EXPECT_EQ(db.offsets->heightType, "ratio");
  EXPECT_EQ(db.chartDatum, "MLLW");
  EXPECT_TRUE(db.constituents.empty());
  // The suite's own file names its reference and offsets and needs no constituents.
  const Station suite = readStationText(
      R"({"name": "Creek", "latitude": 50, "type": "subordinate", "chart_datum": "LAT",
          "offsets": {"reference": "Harbour", "time": {"high": 10, "low": 5},
                      "height": {"high": 0.3, "low": -0.1, "type": "fixed"}}})",
      "creek.json", model());
  ASSERT_TRUE(suite.offsets);
  EXPECT_EQ(suite.offsets->reference, "Harbour");
  EXPECT_EQ(suite.offsets->heightType, "fixed");
  EXPECT_EQ(tide::heightOffsetsAreRatios(*suite.offsets), false);
  EXPECT_EQ(suite.chartDatum, "LAT");
  // In feet its differences are converted with its heights, its ratios are not.
  const Station metres = inMetres([&] {
    Station s = suite;
    s.unit = HeightUnit::feet;
    return s;
  }());
  EXPECT_DOUBLE_EQ(*metres.offsets->highHeight, 0.3 * kMetresPerFoot);
  EXPECT_DOUBLE_EQ(*inMetres([&] {
                      Station s = db;
                      s.unit = HeightUnit::feet;
                      return s;
                    }())
                        .offsets->highHeight,
                   0.8);
  // The CSV form says it is subordinate in its header.
  const Station csv = readStationText(
      "# name: X\n# latitude: 50\n# type: subordinate\n# chart_datum: MLLW\nname,amplitude,phase\n",
      "sub.csv", model());
  EXPECT_TRUE(csv.offsets);
  EXPECT_EQ(csv.chartDatum, "MLLW");
}

// The nodal convention of a station file is read by the core's one reader of the names,
// any letter case and the argument table's keys, and held by its own name.
TEST(SuiteStationFiles, TheNodalConventionInAnyCaseHeldByItsName) {
  struct Case {
    const char* written;
    const char* held;
  };
  const Case cases[] = {{"Formulas", "formulas"},
                        {"SATELLITES", "satellites"},
                        {"latitude-factors", "satellites"},
                        {"Omit", "omit"},
                        {"fixed-factors", "fixed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    const std::string json = std::string(R"({"name": "X", "latitude": 50, "nodal": ")") +
                             c.written +
                             R"(", "constituents": [{"name": "M2", "amplitude": 1, "phase": 12}]})";
    const std::string csv = std::string("# name: X\n# latitude: 50\n# nodal: ") + c.written +
                            "\nname,amplitude,phase\nM2,1,12\n";
    for (const std::string& text : {json, csv}) {
      const Station s = readStationText(text, "x", model());
      EXPECT_EQ(s.nodal, std::optional<std::string>(c.held)) << text;
    }
  }
}
