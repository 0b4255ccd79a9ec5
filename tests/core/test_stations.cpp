// Stations in the core: a station's text read in each of its formats, and the sources that
// hold stations (one file, a catalogue of many) found by id and by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_source.h"
#include "plain_json.h"

namespace {

const tide::ConstituentModel& model() {
  static const tide::ConstituentModel m = [] {
    tide::tidefile::DirectoryFiles files(std::string(SUITE_SOURCE_DIR) + "/data");
    return tide::readLibraryConstituentModel(files);
  }();
  return m;
}

std::string suiteRecord(const std::string& id, const std::string& name) {
  return R"({"id": ")" + id + R"(", "name": ")" + name +
         R"(", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 1, "phase": 10}]})";
}

const char* const kDatabaseRecord =
    R"({"id": "db/1", "name": "Harbour", "latitude": 40, "longitude": -70,
        "datums": {"MSL": 1.5}, "harmonic_constituents":
        [{"name": "M2", "amplitude": 0.5, "phase": 20}, {"name": "K1", "amplitude": 0.2,
          "phase": 30}]})";

std::string messageOf(const std::string& text) {
  try {
    tide::StationCatalogue catalogue(text, "stations.json", model());
  } catch (const tide::StationFileError& e) {
    return e.what();
  }
  return "(read without an error)";
}

}  // namespace

TEST(StationFormats, EachFormatIsFoundFromTheText) {
  const struct {
    std::string text;
    tide::StationFormat format;
  } cases[] = {
      {suiteRecord("a", "A"), tide::StationFormat::suiteJson},
      {"# name: A\n# latitude: 50\nname,amplitude,phase\nM2,1,10\n", tide::StationFormat::suiteCsv},
      {R"({"units": "meters", "HarmonicConstituents": [{"name": "M2", "amplitude": 1,
          "phase_GMT": 10}]})",
       tide::StationFormat::serviceJson},
      {kDatabaseRecord, tide::StationFormat::databaseJson},
      {std::string(R"({"station": )") + kDatabaseRecord + "}", tide::StationFormat::databaseJson},
  };
  for (const auto& c : cases) {
    const tide::Station s = tide::readStationText(c.text, "text", model());
    EXPECT_EQ(s.format, c.format) << c.text;
    ASSERT_FALSE(s.constituents.empty()) << c.text;
    EXPECT_EQ(s.constituents[0].canonical, "M2") << c.text;
  }
}

TEST(StationSources, AStationFileIsASourceOfOne) {
  const tide::StationFileSource file(suiteRecord("x/7", "Quay"), "quay.json", model());
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(&file.find("x/7"), &file.at(0));
  EXPECT_EQ(&file.find("QUAY"), &file.at(0));
  EXPECT_EQ(file.findById("x/8"), nullptr);
  EXPECT_THROW(file.find("Pier"), tide::StationFileError);
}

TEST(StationSources, ACatalogueFindsItsStationsByIdAndName) {
  const std::string text = "[" + suiteRecord("a/1", "Pier") + "," + kDatabaseRecord + "," +
                           suiteRecord("a/3", "pier") + "]";
  const tide::StationCatalogue catalogue(text, "stations.json", model());
  ASSERT_EQ(catalogue.size(), 3u);
  EXPECT_EQ(catalogue.at(1).format, tide::StationFormat::databaseJson);
  EXPECT_EQ(catalogue.at(1).z0, 1.5);  // the database record's MSL
  EXPECT_EQ(&catalogue.find("db/1"), &catalogue.at(1));
  EXPECT_EQ(&catalogue.find("harbour"), &catalogue.at(1));
  EXPECT_EQ(catalogue.findByName("PIER").size(), 2u);
  // Two stations of that name: the id must say which.
  EXPECT_THROW(catalogue.find("Pier"), tide::StationFileError);
  EXPECT_EQ(&catalogue.find("a/3"), &catalogue.at(2));
  // The same catalogue as an object of stations.
  const tide::StationCatalogue wrapped(R"({"stations": )" + text + "}", "s.json", model());
  EXPECT_EQ(wrapped.size(), 3u);
}

TEST(StationSources, ABadCatalogueSaysWhichStation) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"[" + suiteRecord("a", "A") + R"(, {"name": "B", "latitude": 91, "constituents": []}])",
       "stations.json: station 2: latitude 91 is outside -90 to 90"},
      {"[" + suiteRecord("a", "A") + "," + suiteRecord("a", "B") + "]",
       "stations.json: station 2: the id \"a\" of station 1 again"},
      {R"({"name": "A"})", "stations.json: not a list of stations"},
      {"[1,", "stations.json: not a JSON catalogue of stations"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(messageOf(c.text).rfind(c.message, 0), 0u) << messageOf(c.text);
}

TEST(StationSources, ATextIsReadAsTheSourceItHolds) {
  const struct {
    std::string text;
    size_t stations;
  } cases[] = {
      {suiteRecord("a/1", "Pier"), 1},
      {kDatabaseRecord, 1},
      {"# name: A\n# latitude: 50\nname,amplitude,phase\nM2,1,10\n", 1},
      {"[" + suiteRecord("a/1", "Pier") + "," + kDatabaseRecord + "]", 2},
      {R"({"stations": [)" + suiteRecord("a/1", "Pier") + "]}", 1},
  };
  for (const auto& c : cases) {
    const auto source = tide::readStationSource(c.text, "s", model());
    EXPECT_EQ(source->size(), c.stations) << c.text;
    EXPECT_EQ(source->at(0).constituents.at(0).canonical, "M2") << c.text;
  }
  // A bad station file is refused as the station reader refuses it.
  EXPECT_THROW(tide::readStationSource("{\"name\": 1", "s", model()), tide::StationFileError);
}

// The plain JSON reading of station files gives nlohmann's value of every JSON file of the
// suite's data and tests, and of texts at the edges of its numbers and strings; a text
// outside its subset (valid JSON or not) it leaves to nlohmann's parser.
TEST(StationFormats, PlainJsonIsTheValueNlohmannReads) {
  size_t files = 0;
  for (const char* root : {"/data", "/tests"})
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(SUITE_SOURCE_DIR) + root)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      const auto plain = tide::stations::plainJson(text);
      nlohmann::json expected;
      try {
        expected = nlohmann::json::parse(text);
      } catch (const nlohmann::json::exception&) {
        EXPECT_FALSE(plain) << entry.path() << " is not JSON";
        continue;
      }
      if (!plain) continue;  // outside the subset: read by nlohmann's parser
      ++files;
      EXPECT_EQ(*plain, expected) << entry.path();
      EXPECT_EQ(plain->dump(), expected.dump()) << entry.path();
    }
  EXPECT_GT(files, 10u);
  const char* same[] = {
      "{}",
      "[]",
      " [1, -1, 0, -0, 1.5, -0.0, 1e3, 1E-3, 2.5e+2]\n",
      "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
      "[4.9e-324, 1.7976931348623157e308, 0.1, 123456789012345678901234567890]",
      R"({"a": "x\"y\\z\/\b\f\n\r\t", "b": [true, false, null], "a": 2})",
      R"({"nested": {"deeper": [[{"k": []}]]}})",
  };
  for (const char* text : same) {
    SCOPED_TRACE(text);
    const auto plain = tide::stations::plainJson(text);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->dump(), nlohmann::json::parse(text).dump());
  }
  const char* left[] = {
      "",           " ",     "[1,]",    "{\"a\" 1}",  "[01]",     "[1.]",          "[.5]",
      "[1e]",       "[-]",   "[+1]",    "[1e999]",    "[1e-400]", "[\"\\u00e9\"]", "[\"\xc3\xa9\"]",
      "[\"a\tb\"]", "[nul]", "[1] [2]", "{\"a\":1,}", "[NaN]",
  };
  for (const char* text : left) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(tide::stations::plainJson(text));
  }
}
