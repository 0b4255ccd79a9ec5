// Stations in the core: a station's text read in each of its formats, and the sources that
// hold stations (one file, a catalogue of many) found by id and by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/stations/station_folder.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_source.h"
#include "plain_json.h"

namespace {

// Built from the suite's data directory on the first call and kept until the program ends, so the
// tests of this file share one model and the reference stays valid for every source made with it.
const tide::ConstituentModel& model() {
  static const tide::ConstituentModel m = [] {
    tide::tidefile::DirectoryFiles files(std::string(SUITE_SOURCE_DIR) + "/data");
    return tide::readLibraryConstituentModel(files);
  }();
  return m;
}

// The id and the name are pasted into the JSON as they are, so neither may hold a quote or a
// backslash. The list's key is "constituents", which sets this form apart from the database's
// "harmonic_constituents".
std::string suiteRecord(const std::string& id, const std::string& name) {
  return R"({"id": ")" + id + R"(", "name": ")" + name +
         R"(", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 1, "phase": 10}]})";
}

// The MSL of 1.5 is what the tests expect back as z0, and M2 stands first because they look at
// constituent 0. Changing its id, name or longitude changes what several tests below expect.
const char* const kDatabaseRecord =
    R"({"id": "db/1", "name": "Harbour", "latitude": 40, "longitude": -70,
        "datums": {"MSL": 1.5}, "harmonic_constituents":
        [{"name": "M2", "amplitude": 0.5, "phase": 20}, {"name": "K1", "amplitude": 0.2,
          "phase": 30}]})";

// Gives the refusal's text, or, for a catalogue that is read, a sentence that begins like none of
// the expected messages, so that the comparison fails. An exception of another type is not caught
// here and fails the test by itself.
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
  // The database's record comes twice, bare and under a "station" key, and must be given the same
  // format both times.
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
    // Asserted, not expected: the next check takes element 0, which an empty list does not have.
    ASSERT_FALSE(s.constituents.empty()) << c.text;
    EXPECT_EQ(s.constituents[0].canonical, "M2") << c.text;
  }
}

TEST(StationSources, AStationFileIsASourceOfOne) {
  const tide::StationFileSource file(suiteRecord("x/7", "Quay"), "quay.json", model());
  ASSERT_EQ(file.size(), 1u);
  // Addresses are compared, so the lookup must give the very station the source holds and not an
  // equal copy.
  EXPECT_EQ(&file.find("x/7"), &file.at(0));
  // The text is no id here, so it is matched as a name, letter case aside: QUAY finds Quay.
  EXPECT_EQ(&file.find("QUAY"), &file.at(0));
  // An id not found gives a null pointer from findById, while find throws for a text that is
  // neither an id nor a name.
  EXPECT_EQ(file.findById("x/8"), nullptr);
  EXPECT_THROW(file.find("Pier"), tide::StationFileError);
}

TEST(StationSources, ACatalogueFindsItsStationsByIdAndName) {
  // One list mixes two formats, so each element's format is found on its own. The names Pier and
  // pier differ in letter case alone, which makes that name ambiguous for the lookups below.
  const std::string text = "[" + suiteRecord("a/1", "Pier") + "," + kDatabaseRecord + "," +
                           suiteRecord("a/3", "pier") + "]";
  const tide::StationCatalogue catalogue(text, "stations.json", model());
  ASSERT_EQ(catalogue.size(), 3u);
  EXPECT_EQ(catalogue.at(1).format, tide::StationFormat::databaseJson);
  EXPECT_EQ(catalogue.at(1).z0, 1.5);  // the database record's MSL
  EXPECT_EQ(&catalogue.find("db/1"), &catalogue.at(1));
  EXPECT_EQ(&catalogue.find("harbour"), &catalogue.at(1));
  // A search by name returns both stations, where find, which must give one, refuses.
  EXPECT_EQ(catalogue.findByName("PIER").size(), 2u);
  // Two stations of that name: the id must say which.
  EXPECT_THROW(catalogue.find("Pier"), tide::StationFileError);
  // An id settles it although two stations share the name: a/3 is the third element, index 2.
  EXPECT_EQ(&catalogue.find("a/3"), &catalogue.at(2));
  // The same catalogue as an object of stations.
  const tide::StationCatalogue wrapped(R"({"stations": )" + text + "}", "s.json", model());
  EXPECT_EQ(wrapped.size(), 3u);
}

TEST(StationSources, ABadCatalogueSaysWhichStation) {
  // Stations are counted from 1 in the messages, so the second element is "station 2". The first
  // case also has an empty list of constituents, but its latitude is what must be reported.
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
  // A search from the end limited to position 0 succeeds only if the message begins with the
  // expected text; what follows it, such as a parser's detail, is left free.
  for (const auto& c : cases)
    EXPECT_EQ(messageOf(c.text).rfind(c.message, 0), 0u) << messageOf(c.text);
}

TEST(StationSources, ATextIsReadAsTheSourceItHolds) {
  // The caller does not say whether a text is one station or a list: the count shows which source
  // was made. A list of one under "stations" is still a catalogue.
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

namespace {

// The files of a folder in memory, read by path.
tide::FileTextReader filesReader(const std::map<std::string, std::string>& files) {
  // The map is copied into the reader, so it still works when a folder reads a station's file long
  // after it was opened.
  return [files](const std::string& path) {
    const auto it = files.find(path);
    // A path not in the map fails as a file that cannot be opened, with the path first in the
    // message.
    if (it == files.end()) throw tide::StationFileError(path + ": cannot be opened");
    return it->second;
  };
}

// A map is walked in the order of its keys, so the paths come sorted. The test of a repeated id
// needs this: a.json is met first and b.json is the one refused.
std::vector<std::string> pathsOf(const std::map<std::string, std::string>& files) {
  std::vector<std::string> paths;
  for (const auto& [path, text] : files) paths.push_back(path);
  return paths;
}

TEST(StationFolder, TheDatabasesRecordsAndAServicesFilesAStationAFile) {
  // Seven files make four stations: two database records and two service stations. The two datums
  // files belong to the stations beside them, and meta.json is no station.
  const std::map<std::string, std::string> files = {
      {"db/a.json", kDatabaseRecord},
      // A subordinate station's record, no constituents of its own: "no list of
      // constituents" read alone, here an entry with its reference.
      {"db/b.json",
       R"({"id": "db/2", "name": "Quay", "type": "subordinate", "latitude": 41, "longitude": -71,
           "region": "RI", "country": "United States", "aliases": ["the quay"],
           "offsets": {"reference": "db/1", "time": {"high": 10, "low": 20},
                       "height": {"high": 1.1, "low": 0.9, "type": "ratio"}}})"},
      // A national service's constituents and its datums beside them.
      {"noaa/9414290/harcon.json",
       R"({"units": "meters", "HarmonicConstituents": [
           {"name": "M2", "amplitude": 0.58, "phase_GMT": 200}]})"},
      {"noaa/9414290/datums.json",
       R"({"units": "meters", "datums": [{"name": "MLLW", "value": 0.0},
           {"name": "MSL", "value": 0.97}, {"name": "LAT", "value": null}]})"},
      {"noaa/8518750.json",
       R"({"units": "feet", "HarmonicConstituents": [
           {"name": "M2", "amplitude": 2.2, "phase_GMT": 10}]})"},
      {"noaa/8518750_datums.json",
       R"({"units": "feet", "datums": [{"name": "MSL", "value": 2.5}]})"},
      {"db/meta.json", R"({"sources": ["noaa", "ticon"]})"},
  };
  const tide::StationFolder folder(pathsOf(files), filesReader(files), "db", model());
  // Only meta.json counts as skipped; a datums file joined to its station does not.
  EXPECT_EQ(folder.skippedFiles(), 1u);
  ASSERT_EQ(folder.size(), 4u);
  // Indexes are looked up by id, so the test does not depend on the order in which the folder
  // lists its stations.
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < folder.size(); ++i) at[folder.entry(i).id] = i;
  // Four keys for four entries: no two stations were given the same id.
  ASSERT_EQ(at.size(), 4u);
  const tide::StationEntry sub = folder.entry(at.at("db/2"));
  EXPECT_EQ(sub.name, "Quay");
  EXPECT_TRUE(sub.subordinate);
  EXPECT_EQ(sub.reference, "db/1");
  EXPECT_EQ(sub.region, "RI");
  EXPECT_EQ(sub.aliases, std::vector<std::string>{"the quay"});
  EXPECT_EQ(folder.entry(at.at("db/1")).longitude, -70);
  // The reference station reads as its file does.
  const tide::Station& reference = folder.at(at.at("db/1"));
  EXPECT_EQ(reference.constituents.size(), 2u);
  EXPECT_DOUBLE_EQ(reference.z0, 1.5);
  // The subordinate is read as one (refused or predicted as the reader does it), never as a
  // record without a list of constituents.
  try {
    (void)folder.at(at.at("db/2"));
  } catch (const tide::StationFileError& e) {
    // Reading the subordinate may succeed or be refused for another reason; this one message alone
    // fails the test.
    EXPECT_EQ(std::string(e.what()).find("no list of constituents"), std::string::npos) << e.what();
  }
  // The service's stations by their file's or folder's name, with their datums.
  const tide::Station& sf = folder.at(at.at("9414290"));
  EXPECT_DOUBLE_EQ(sf.constituents.at(0).amplitude, 0.58);
  // A datum of zero is a value and is kept, unlike the null LAT, which must be left out of the
  // map.
  EXPECT_DOUBLE_EQ(sf.datums.at("MLLW"), 0);
  // For a service station z0 comes from the MSL of the datums file, a second file read beside the
  // constituents.
  EXPECT_DOUBLE_EQ(sf.z0, 0.97);
  EXPECT_EQ(sf.datums.count("LAT"), 0u);
  const tide::Station& ny = folder.at(at.at("8518750"));
  // Heights stay in the file's unit: the MSL of 2.5 ft is expected as 2.5, not as 0.762 m.
  EXPECT_EQ(ny.unit, tide::HeightUnit::feet);
  EXPECT_DOUBLE_EQ(ny.z0, 2.5);
}

TEST(StationFolder, RefusesTheSameIdTwiceAndDatumsOfOtherUnits) {
  const std::map<std::string, std::string> twice = {{"a.json", kDatabaseRecord},
                                                    {"b.json", kDatabaseRecord}};
  try {
    tide::StationFolder folder(pathsOf(twice), filesReader(twice), "db", model());
    ADD_FAILURE() << "read two stations of one id";
  } catch (const tide::StationFileError& e) {
    // The whole text is compared: the folder's description, the later file, the id, then the file
    // that had it first.
    EXPECT_STREQ(e.what(), "db: b.json: the id \"db/1\" of a.json again");
  }
  const std::map<std::string, std::string> units = {
      {"s/1.json",
       R"({"units": "meters", "HarmonicConstituents": [{"name": "M2", "amplitude": 1, "phase_GMT": 0}]})"},
      {"s/1_datums.json", R"({"units": "feet", "datums": [{"name": "MSL", "value": 2}]})"}};
  // Opened outside the try block because differing units do not stop the folder from opening; they
  // are refused when the station is asked for.
  const tide::StationFolder folder(pathsOf(units), filesReader(units), "s", model());
  ASSERT_EQ(folder.size(), 1u);
  try {
    (void)folder.at(0);
    ADD_FAILURE() << "datums in feet taken for a station in metres";
  } catch (const tide::StationFileError& e) {
    // The message begins with the datums file, not with the station's own file or the folder's
    // description.
    EXPECT_STREQ(e.what(), "s/1_datums.json: units: the datums are in ft, the constituents in m");
  }
}

}  // namespace

namespace {

TEST(StationFolder, AJsonCatalogueListsEveryRecordAndParsesOneWhenAskedFor) {
  const std::string text = std::string("[") + kDatabaseRecord + "," +
                           R"({"id": "db/2", "name": "Quay", "type": "subordinate",
                               "offsets": {"reference": "db/1"}},
                              {"id": "db/3", "name": "Race", "kind": "current",
                               "harmonic_constituents": [{"name": "M2", "amplitude": 1, "phase": 0}]}])";
  // The second record has neither a position nor constituents and is still listed, since an entry
  // needs no constants.
  const auto list = tide::StationFolder::ofList(text, "list.json", model());
  ASSERT_EQ(list->size(), 3u);
  EXPECT_TRUE(list->entry(1).subordinate);
  EXPECT_EQ(list->entry(1).reference, "db/1");
  EXPECT_EQ(list->entry(2).kind, tide::StationKind::current);
  EXPECT_EQ(list->at(0).constituents.size(), 2u);
  // An array or an object with "stations" is a catalogue, leading space allowed; a single record,
  // also an object, is not.
  EXPECT_TRUE(tide::isCatalogueText(text));
  EXPECT_TRUE(tide::isCatalogueText(R"( {"stations": []})"));
  EXPECT_FALSE(tide::isCatalogueText(kDatabaseRecord));
  // A record that is no station, and an id twice, refused with their place.
  const struct {
    std::string text;
    const char* message;
  } bad[] = {
      {R"([{"name": "x", "latitude": 1}])", "list.json: station 1: not a station record"},
      {std::string("[") + kDatabaseRecord + "," + kDatabaseRecord + "]",
       "list.json: station 2: the id \"db/1\" of station 1 again"},
      {"{\"stations\": 3}", "list.json: not a list of stations"},
  };
  for (const auto& c : bad) {
    try {
      // The result is dropped: the refusal must come while the list is made, before a station is
      // asked for.
      tide::StationFolder::ofList(c.text, "list.json", model());
      ADD_FAILURE() << c.message;
    } catch (const tide::StationFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace

// The plain JSON reading of station files gives nlohmann's value of every JSON file of the
// suite's data and tests, and of texts at the edges of its numbers and strings; a text
// outside its subset (valid JSON or not) it leaves to nlohmann's parser.
TEST(StationFormats, PlainJsonIsTheValueNlohmannReads) {
  // Counts only the files whose values were compared, not those left to nlohmann's parser.
  size_t files = 0;
  for (const char* root : {"/data", "/tests"})
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(SUITE_SOURCE_DIR) + root)) {
      if (entry.path().extension() != ".json") continue;
      // Binary mode keeps the bytes as they are on disk, with no line ends converted.
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      const auto plain = tide::stations::plainJson(text);
      nlohmann::json expected;
      try {
        expected = nlohmann::json::parse(text);
      } catch (const nlohmann::json::exception&) {
        // Where nlohmann's parser refuses a text, the plain reading must give nothing too, or a
        // damaged file would be accepted.
        EXPECT_FALSE(plain) << entry.path() << " is not JSON";
        continue;
      }
      if (!plain) continue;  // outside the subset: read by nlohmann's parser
      ++files;
      EXPECT_EQ(*plain, expected) << entry.path();
      // Equality alone is too weak: nlohmann takes 1 and 1.0 as equal, while their dumps, "1" and
      // "1.0", show that one was read as an integer and the other as a float.
      EXPECT_EQ(plain->dump(), expected.dump()) << entry.path();
    }
  // Without this the test would pass with nothing compared, if the folders held no JSON or the
  // plain reading declined every file.
  EXPECT_GT(files, 10u);
  // Edges of the number types: 18446744073709551615 is the largest unsigned 64-bit integer and the
  // next one up becomes a double, as does the one below -9223372036854775808. Of the key "a" given
  // twice the last value, 2, is kept.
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
  // Malformed texts stand beside valid ones: an accented letter, escaped or as raw UTF-8, and
  // 1e-400 are correct JSON, yet the plain reading must decline them rather than give a value of
  // its own.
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
