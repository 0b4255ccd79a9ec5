// `helixor stations` and --station by id or name as a user runs them: the shipped
// catalogue searched by a name (accents aside) and near a position (the distance a
// great circle's), filtered by kind and type, the user's catalogues asked first (a JSON
// catalogue, a folder of the database's records), a station predicted by its id or its
// name as from its file, and every refusal with its status.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/e2e.h"
#include "../support/files.h"

using namespace testing_support;

namespace {

const std::string kSource = SUITE_SOURCE_DIR;
const std::string kBrestFile =
    kSource + "/tests/fixtures/peer/stations/ticon_brest_822_fra_uhslc_fd.json";
const std::string kShipped = kSource + "/data/tide-database.catalogue";

RunResult run(const TempDir& dir, const std::string& commandLine) {
  return runBuilt(dir, "helixor " + commandLine);
}

std::vector<std::vector<std::string>> csvOf(const TempDir& dir, const std::string& commandLine) {
  const RunResult r = run(dir, commandLine);
  EXPECT_EQ(r.status, 0) << commandLine << "\n" << r.err;
  return readCsv(r.out);
}

std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows, std::size_t c) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < rows.size(); ++i) out.push_back(rows[i].at(c));
  return out;
}

// The great-circle distance by the spherical law of cosines, on its own here.
double cosinesKm(double lat1, double lon1, double lat2, double lon2) {
  const double d = 3.14159265358979323846 / 180;
  const double c = std::sin(lat1 * d) * std::sin(lat2 * d) +
                   std::cos(lat1 * d) * std::cos(lat2 * d) * std::cos((lon2 - lon1) * d);
  return 6371.0088 * std::acos(std::min(1.0, c));
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StationsCommand, ANameFoundInTheShippedCatalogueAccentsAndLetterCaseAside) {
  TempDir dir;
  for (const char* query : {"alesund", "\xC3\x85LESUND", "Alesund"}) {
    const auto rows = csvOf(dir, std::string("stations --search '") + query + "'");
    ASSERT_GE(rows.size(), 3u) << query;
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"id", "name", "kind", "type", "latitude", "longitude",
                                        "distance_km", "source", "reference"}));
    // The whole name first, then a name with it as a word.
    EXPECT_EQ(rows[1][0], "kartverket/AES") << query;
    EXPECT_EQ(rows[1][1], "\xC3\x85lesund");
    EXPECT_EQ(rows[2][0], "kartverket/NYA") << query;
    EXPECT_EQ(rows[1][7], kShipped);
  }
  // By its id.
  const auto byId = csvOf(dir, "stations --search noaa/9414290");
  ASSERT_GE(byId.size(), 2u);
  EXPECT_EQ(byId[1][0], "noaa/9414290");
  EXPECT_EQ(byId[1][1], "San Francisco (Golden Gate)");
  // Kind and type filter.
  const auto currents =
      csvOf(dir, "stations --search sandy --kind current --type subordinate --limit 0");
  ASSERT_GE(currents.size(), 3u);
  for (std::size_t i = 1; i < currents.size(); ++i) {
    EXPECT_EQ(currents[i][2], "current");
    EXPECT_EQ(currents[i][3], "subordinate");
    EXPECT_FALSE(currents[i][8].empty()) << "a subordinate names its reference";
  }
  // --limit.
  EXPECT_EQ(csvOf(dir, "stations --search sandy --limit 3").size(), 4u);
}

TEST(StationsCommand, NearAPositionNearestFirstWithTheGreatCircleDistance) {
  TempDir dir;
  const double lat = 48.38, lon = -4.49;  // the roads of Brest
  const auto rows = csvOf(dir, "stations --near 48.38,-4.49 --within 60 --limit 0");
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "ticon/brest-822-fra-uhslc_fd");
  double last = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double km = std::stod(rows[i][6]);
    EXPECT_NEAR(km, cosinesKm(lat, lon, std::stod(rows[i][4]), std::stod(rows[i][5])), 0.001)
        << rows[i][0];
    EXPECT_LE(km, 60);
    EXPECT_GE(km, last);
    last = km;
  }
  // The limit takes the nearest.
  const auto two = csvOf(dir, "stations --near 48.38,-4.49 --limit 2");
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(column(two, 0), (std::vector<std::string>{rows[1][0], rows[2][0]}));
  // JSON: the same stations, the convention named.
  const RunResult j = run(dir, "stations --near 48.38,-4.49 --limit 2 --format json");
  ASSERT_EQ(j.status, 0) << j.err;
  const auto doc = nlohmann::json::parse(j.out);
  EXPECT_NE(doc["distance"].get<std::string>().find("great circle"), std::string::npos);
  ASSERT_EQ(doc["stations"].size(), 2u);
  EXPECT_EQ(doc["stations"][0]["id"], rows[1][0]);
  EXPECT_EQ(doc["stations"][0]["country"], "France");
  EXPECT_NEAR(doc["stations"][0]["distance_km"].get<double>(), std::stod(rows[1][6]), 1e-9);
  EXPECT_TRUE(doc["stations"][0]["reference"].is_null());
  // Each record's credit: Brest's from TICON-4, under CC BY 4.0.
  EXPECT_NE(doc["stations"][0]["attribution"].get<std::string>().find("TICON-4"),
            std::string::npos);
  EXPECT_EQ(doc["stations"][0]["licence"], "cc-by-4.0");
  // Text: a table and its sources.
  const RunResult t = run(dir, "stations --search brest --format text");
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_NE(t.out.find("ticon/brest-822-fra-uhslc_fd"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("  1  " + kShipped), std::string::npos) << t.out;
}

TEST(StationsCommand, TheUsersCataloguesComeFirst) {
  TempDir dir;
  // A subordinate station among the records: listed with the others.
  dir.write("mine.json", R"([{"id": "mine/1", "name": "Brest", "latitude": 48.4, "longitude": -4.5,
      "constituents": [{"name": "M2", "amplitude": 1, "phase": 0}]},
      {"id": "mine/2", "name": "Brest Quay", "type": "subordinate", "latitude": 48.39,
       "longitude": -4.49, "offsets": {"reference": "mine/1"}}])");
  const auto rows = csvOf(dir, "stations --catalogue mine.json --search brest");
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(column(rows, 0)[0], "mine/1");
  EXPECT_EQ(column(rows, 7)[0], "mine.json");
  EXPECT_EQ(column(rows, 0)[1], "ticon/brest-822-fra-uhslc_fd");
  EXPECT_EQ(column(rows, 0)[2], "mine/2");
  EXPECT_EQ(column(rows, 8)[2], "mine/1");
  // --station Brest is then the user's: M2 alone, of amplitude 1.
  const auto heights = csvOf(dir,
                             "predict --catalogue=mine.json --station Brest --from 2025-03-01 "
                             "--to 2025-03-02 --step 1h");
  ASSERT_EQ(heights.size(), 26u);
  for (std::size_t i = 1; i < heights.size(); ++i)
    EXPECT_LE(std::abs(std::stod(heights[i][1])), 1.1);
}

TEST(StationsCommand, AFolderOfTheDatabasesRecordsIsACatalogue) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("db/ticon"));
  // A reference station's record as the database gives it, and a subordinate's, which lists
  // no constituents of its own.
  const auto fixture = nlohmann::json::parse(fileText(kBrestFile));
  dir.write("db/ticon/brest.json", fixture["station"].dump());
  dir.write("db/ticon/conquet.json",
            R"({"id": "db/conquet", "name": "Le Conquet", "kind": "tide", "type": "subordinate",
                "latitude": 48.36, "longitude": -4.77,
                "offsets": {"reference": "ticon/brest-822-fra-uhslc_fd",
                            "time": {"high": -5, "low": -5},
                            "height": {"high": 0.95, "low": 0.95, "type": "ratio"}}})");
  dir.write("db/README.md", "not a station");
  // The suite's own CSV station file among them.
  dir.write("db/mine.csv", fileText(kSource + "/tests/batch/fixtures/suite_station.csv"));
  const auto rows = csvOf(dir, "stations --catalogue db --search conquet");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[1][0], "db/conquet");
  EXPECT_EQ(rows[1][3], "subordinate");
  EXPECT_EQ(rows[1][7], "db");
  EXPECT_EQ(rows[1][8], "ticon/brest-822-fra-uhslc_fd");
  const auto mine = csvOf(dir, "stations --catalogue db --search test/1");
  ASSERT_GE(mine.size(), 2u);
  EXPECT_EQ(mine[1][0], "test/1");
  EXPECT_EQ(mine[1][1], "Harbour Test");
  // The reference's record credits its source.
  const RunResult j = run(dir, "stations --catalogue db --search brest --limit 1 --format json");
  ASSERT_EQ(j.status, 0) << j.err;
  const auto doc = nlohmann::json::parse(j.out);
  EXPECT_EQ(doc["stations"][0]["source"], "db");
  EXPECT_EQ(doc["stations"][0]["attribution"], fixture["station"]["attribution"]);
  EXPECT_EQ(doc["stations"][0]["licence"], "cc-by-4.0");
  // Its reference predicts from the folder as from the file.
  const std::string span = " --from 2025-03-01 --to 2025-03-02 --step 1h";
  const RunResult fromFolder =
      run(dir, "predict --catalogue db --station ticon/brest-822-fra-uhslc_fd" + span);
  const RunResult fromFile = run(dir, "predict --station " + kBrestFile + span);
  ASSERT_EQ(fromFolder.status, 0) << fromFolder.err;
  EXPECT_EQ(fromFolder.out, fromFile.out);
}

TEST(StationsCommand, AStationByItsIdOrNamePredictsAsFromItsFile) {
  TempDir dir;
  const std::string span = " --from 2025-03-01 --to 2025-03-03 --step 30m";
  const auto fromFile = csvOf(dir, "predict --station " + kBrestFile + span);
  for (const char* station : {"Brest", "brest", "ticon/brest-822-fra-uhslc_fd"}) {
    const auto named = csvOf(dir, std::string("predict --station ") + station + span);
    ASSERT_EQ(named.size(), fromFile.size()) << station;
    // The catalogue keeps the database's 32-bit constants to seven digits.
    for (std::size_t i = 1; i < named.size(); ++i) {
      EXPECT_EQ(named[i][0], fromFile[i][0]);
      EXPECT_NEAR(std::stod(named[i][1]), std::stod(fromFile[i][1]), 1e-5) << station;
    }
  }
  // A tide table from a name, the station's name in its heading.
  const RunResult table = run(dir, "tide-table --station Brest --month 2025-03 --format text");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out.rfind("Tide table: Brest\n", 0), 0u) << table.out;
}

TEST(StationsCommand, RefusalsInWordsWithTheirStatus) {
  TempDir dir;
  const struct {
    std::string commandLine;
    int status;
    std::vector<std::string> says;
  } cases[] = {
      // A name several stations have: the candidates and their ids.
      {"predict --station 'Sandy Point' --at 2025-03-01",
       64,
       {"11 stations are named \"Sandy Point\"", "noaa/9446804  Sandy Point (Steilacoom",
        "noaa/8414692"}},
      {"predict --station Atlantis --at 2025-03-01",
       2,
       {"Atlantis: cannot be opened (no such file), and no station of " + kShipped,
        "has that id or name"}},
      {"stations --near 91,0", 64, {"latitude"}},
      {"stations --near 48", 64, {"--near takes LAT,LON"}},
      {"stations --within 5", 64, {"--within needs --near"}},
      {"stations --near 0,0 --within -1", 64, {"--within"}},
      {"stations --limit -1", 64, {"--limit"}},
      {"stations --limit 1.5", 64, {"--limit"}},
      {"stations --kind wind", 64, {"--kind must be tide or current"}},
      {"stations --type secondary", 64, {"--type must be reference or subordinate"}},
      {"stations --catalogue", 64, {"--catalogue needs a value"}},
      {"stations --search --", 64, {"no letter or digit"}},
      {"stations --catalogue missing.json --search x", 2, {"missing.json: cannot be opened"}},
  };
  for (const auto& c : cases) {
    const RunResult r = run(dir, c.commandLine);
    EXPECT_EQ(r.status, c.status) << c.commandLine << "\n" << r.err;
    for (const std::string& s : c.says)
      EXPECT_NE(r.err.find(s), std::string::npos) << c.commandLine << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.commandLine;
  }
}

}  // namespace
