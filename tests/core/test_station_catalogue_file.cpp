// The suite's catalogue file: its index read alone when it is opened and searched, a
// station's record read and parsed when the station is asked for, a damaged file refused
// with its line; and the shipped catalogue of the open tide database.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/stations/station_catalogue_file.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_search.h"

namespace {

const tide::ConstituentModel& model() {
  static const tide::ConstituentModel m = [] {
    tide::tidefile::DirectoryFiles files(std::string(SUITE_SOURCE_DIR) + "/data");
    return tide::readLibraryConstituentModel(files);
  }();
  return m;
}

struct Row {
  std::string index;   // the index line's first 11 fields
  std::string record;  // the record's JSON
};

// A catalogue file of the rows, its offsets counted here.
std::string catalogueOf(const std::vector<Row>& rows, const std::string& credits = "") {
  std::string index, records;
  for (const Row& r : rows) {
    index += r.index + "\t" + std::to_string(records.size()) + "\t" +
             std::to_string(r.record.size()) + "\n";
    records += r.record + "\n";
  }
  return "# helixor station catalogue 1\n# a test\n" + credits + "@index " +
         std::to_string(rows.size()) + "\n" + index + "@records " + std::to_string(records.size()) +
         "\n" + records;
}

const std::vector<Row> kRows = {
    {"t/1\tBrest\tBrest\tBrittany\tFrance\tbrest\t48.383\t-4.5\ttide\treference\t",
     R"({"id":"t/1","name":"Brest","latitude":48.383,"longitude":-4.5,"credit":0,)"
     R"("datums":{"MSL":4.2},"harmonics":[["M2",2.05,137.5],["S2",0.75,177.25]]})"},
    {"t/2\tLe Conquet\t\t\tFrance\t\t48.36\t-4.77\ttide\tsubordinate\tt/1",
     R"({"id":"t/2","name":"Le Conquet","type":"subordinate","credit":0,)"
     R"("offsets":{"reference":"t/1","time":{"high":-5,"low":-5},"height":{"high":0.95,"low":0.95,"type":"ratio"}}})"},
    {"c/1\tRaz de Sein\t\t\tFrance\t\t48.03\t-4.75\tcurrent\treference\t",
     R"({"id":"c/1","name":"Raz de Sein","kind":"current","credit":0,"harmonics":[["M2",1.5,10]]})"},
};
const std::string kCredit =
    R"(@credit 0 {"attribution":"A test","license":{"type":"MIT","commercial_use":true}})"
    "\n";

// A file in memory read through a ByteRangeReader that counts what is read.
struct CountingFile {
  std::string text;
  std::size_t reads = 0, bytes = 0;
  std::uint64_t highest = 0;  // the end of the farthest range read
  tide::ByteRangeReader reader() {
    return [this](std::uint64_t offset, std::size_t length) {
      ++reads;
      if (offset >= text.size()) return std::string();
      std::string part = text.substr(offset, length);
      bytes += part.size();
      highest = std::max<std::uint64_t>(highest, offset + part.size());
      return part;
    };
  }
};

TEST(StationCatalogueFile, ReadsItsIndexAloneAndAStationWhenAskedFor) {
  CountingFile file{catalogueOf(kRows, kCredit)};
  const tide::StationCatalogueFile catalogue(file.reader(), "test.catalogue", model());
  ASSERT_EQ(catalogue.size(), 3u);
  // The index, each field in its place.
  const tide::StationEntry sub = catalogue.entry(1);
  EXPECT_EQ(sub.id, "t/2");
  EXPECT_EQ(sub.name, "Le Conquet");
  EXPECT_EQ(sub.country, "France");
  EXPECT_TRUE(sub.subordinate);
  EXPECT_EQ(sub.reference, "t/1");
  EXPECT_EQ(catalogue.entry(2).kind, tide::StationKind::current);
  EXPECT_EQ(catalogue.entry(0).aliases, std::vector<std::string>{"brest"});
  EXPECT_EQ(*catalogue.entry(0).latitude, 48.383);
  // A search reads nothing of the records (here the file is read in one block, its records
  // with it; a large file's are not: StationCatalogueFile.OpensALargeFileByItsHead).
  const std::size_t readsAfterOpening = file.reads, bytesAfterOpening = file.bytes;
  tide::StationQuery q;
  q.text = "conquet";
  const auto found = tide::searchStations({&catalogue}, q);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].entry.id, "t/2");
  EXPECT_EQ(file.reads, readsAfterOpening);
  EXPECT_EQ(catalogue.indexOfId("c/1"), 2u);
  EXPECT_FALSE(catalogue.indexOfId("c/2"));
  // A station asked for: its record alone is read, once.
  const tide::Station& brest = catalogue.at(0);
  EXPECT_EQ(file.reads, readsAfterOpening + 1);
  EXPECT_EQ(file.bytes - bytesAfterOpening, kRows[0].record.size());
  EXPECT_EQ(brest.name, "Brest");
  EXPECT_EQ(brest.id, "t/1");
  EXPECT_EQ(brest.format, tide::StationFormat::databaseJson);
  ASSERT_EQ(brest.constituents.size(), 2u);
  EXPECT_EQ(brest.constituents[1].canonical, "S2");
  EXPECT_DOUBLE_EQ(brest.constituents[1].amplitude, 0.75);
  EXPECT_DOUBLE_EQ(brest.constituents[1].phase, 177.25);
  EXPECT_DOUBLE_EQ(brest.z0, 4.2);
  EXPECT_EQ(&catalogue.at(0), &brest);
  EXPECT_EQ(file.reads, readsAfterOpening + 1);
  // The record as the database's form, its credit with it.
  const auto record = nlohmann::json::parse(catalogue.recordText(0));
  EXPECT_EQ(record["attribution"], "A test");
  EXPECT_EQ(record["license"]["type"], "MIT");
  EXPECT_EQ(record["harmonic_constituents"][0]["name"], "M2");
  EXPECT_FALSE(record.contains("credit"));
  const tide::StationCredit credit = catalogue.credit(0);
  EXPECT_EQ(credit.attribution, "A test");
  EXPECT_EQ(credit.licence, "MIT");
  // The same constants as the record in the database's own form read as a station file.
  const tide::Station same = tide::readStationText(
      R"({"id":"t/1","name":"Brest","latitude":48.383,"longitude":-4.5,"datums":{"MSL":4.2},
          "harmonic_constituents":[{"name":"M2","amplitude":2.05,"phase":137.5},
                                   {"name":"S2","amplitude":0.75,"phase":177.25}]})",
      "brest.json", model());
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(brest.constituents[i].index, same.constituents[i].index);
    EXPECT_EQ(brest.constituents[i].amplitude, same.constituents[i].amplitude);
    EXPECT_EQ(brest.constituents[i].phase, same.constituents[i].phase);
  }
}

TEST(StationCatalogueFile, OpensALargeFileByItsHead) {
  // Records past the first block of 1 MiB are not read when the file is opened.
  std::vector<Row> rows = kRows;
  const std::string pad(2 << 20, ' ');
  rows[0].record.insert(rows[0].record.size() - 1, pad);
  CountingFile file{catalogueOf(rows, kCredit)};
  const tide::StationCatalogueFile catalogue(file.reader(), "big.catalogue", model());
  EXPECT_EQ(catalogue.size(), 3u);
  EXPECT_LE(file.highest, std::uint64_t{1} << 20);
  EXPECT_EQ(catalogue.at(0).constituents.size(), 2u);
}

TEST(StationCatalogueFile, RefusesADamagedFileNamingItsLine) {
  const std::string good = catalogueOf(kRows, kCredit);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const auto at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"[]", "no \"@records\" line"},
      {replaced("catalogue 1", "catalogue 2"), "line 1: a catalogue of a format other than 1"},
      {replaced("# helixor", "# other"), "not a helixor station catalogue"},
      {replaced("\t48.36\t", "\tnorth\t"), "line 6: latitude \"north\" is no latitude"},
      {replaced("\t48.383\t", "\t95\t"), "line 5: latitude \"95\" is no latitude"},
      {replaced("\tcurrent\t", "\tcurrents\t"), "line 7: kind \"currents\""},
      {replaced("\tsubordinate\t", "\tsecondary\t"), "type \"secondary\""},
      {replaced("t/2\tLe", "t/1\tLe"), "line 6: the id \"t/1\" again"},
      {replaced("@index 3", "@index 4"), "3 stations in the index, which says 4"},
      {replaced("\tbrest\t48", "\t48"), "line 5: 12 fields, not 13"},
  };
  for (const auto& c : cases) {
    CountingFile file{c.text};
    try {
      // Refused when it is opened, or when its index is first read whole.
      tide::StationCatalogueFile catalogue(file.reader(), "bad.catalogue", model());
      (void)catalogue.entry(0);
      ADD_FAILURE() << "read: " << c.says;
    } catch (const tide::StationFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("bad.catalogue: ", 0), 0u) << e.what();
    }
  }
  // Ids out of order are found all the same, and given twice refused.
  std::vector<Row> reversed(kRows.rbegin(), kRows.rend());
  CountingFile unsorted{catalogueOf(reversed, kCredit)};
  const tide::StationCatalogueFile byMap(unsorted.reader(), "unsorted.catalogue", model());
  EXPECT_EQ(byMap.indexOfId("t/1"), 2u);
  EXPECT_EQ(byMap.indexOfId("c/1"), 0u);
  EXPECT_FALSE(byMap.indexOfId("t/3"));
  std::vector<Row> twice = {kRows[1], kRows[0], kRows[1]};
  CountingFile again{catalogueOf(twice, kCredit)};
  EXPECT_THROW(tide::StationCatalogueFile(again.reader(), "again.catalogue", model()),
               tide::StationFileError);
  // A record that is not the one its index line names, or cut short, refused when asked for.
  std::string swapped = good;
  const auto first = swapped.find(R"({"id":"t/1")");
  swapped.replace(first, 11, R"({"id":"t/9")");
  CountingFile file{swapped};
  const tide::StationCatalogueFile catalogue(file.reader(), "swapped.catalogue", model());
  try {
    catalogue.at(0);
    ADD_FAILURE() << "read the record of another station";
  } catch (const tide::StationFileError& e) {
    EXPECT_NE(std::string(e.what()).find("swapped.catalogue: t/1: the record at its place is of "
                                         "another station"),
              std::string::npos)
        << e.what();
  }
  CountingFile cut{good.substr(0, good.size() - 20)};
  const tide::StationCatalogueFile short_(cut.reader(), "cut.catalogue", model());
  EXPECT_THROW(short_.at(2), tide::StationFileError);
}

// The shipped catalogue, read as a front end reads it.
std::string shippedPath() {
  return std::string(SUITE_SOURCE_DIR) + "/data/tide-database.catalogue";
}
tide::ByteRangeReader fileReader(const std::string& path) {
  return [path](std::uint64_t offset, std::size_t length) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string part(length, '\0');
    in.read(part.data(), static_cast<std::streamsize>(length));
    part.resize(static_cast<std::size_t>(in.gcount()));
    return part;
  };
}

TEST(ShippedCatalogue, EveryStationOfTheDatabaseWithinItsSize) {
  std::ifstream in(shippedPath(), std::ios::binary | std::ios::ate);
  ASSERT_TRUE(in) << shippedPath();
  EXPECT_LE(static_cast<long long>(in.tellg()), 15'000'000);
  const tide::StationCatalogueFile catalogue(fileReader(shippedPath()), "shipped", model());
  // The package's accepted stations: 3,894 tide references, 2,241 tide subordinates, 881
  // current references and 1,705 current subordinates.
  std::size_t counts[2][2] = {};
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const tide::StationEntry& e = catalogue.entryRef(i);
    ++counts[e.kind == tide::StationKind::current][e.subordinate];
    if (e.subordinate) {
      EXPECT_TRUE(catalogue.indexOfId(e.reference)) << e.id << " " << e.reference;
    }
  }
  EXPECT_EQ(counts[0][0], 3894u);
  EXPECT_EQ(counts[0][1], 2241u);
  EXPECT_EQ(counts[1][0], 881u);
  EXPECT_EQ(counts[1][1], 1705u);
}

TEST(ShippedCatalogue, AStationHasTheConstantsOfTheDatabasesRecord) {
  // The record the peer tool took from the same package version, read as a station file.
  const std::string fixture = std::string(SUITE_SOURCE_DIR) +
                              "/tests/fixtures/peer/stations/ticon_brest_822_fra_uhslc_fd.json";
  std::ifstream in(fixture);
  std::stringstream text;
  text << in.rdbuf();
  const tide::Station fromFile = tide::readStationText(text.str(), fixture, model());
  const tide::StationCatalogueFile catalogue(fileReader(shippedPath()), "shipped", model());
  const auto i = catalogue.indexOfId("ticon/brest-822-fra-uhslc_fd");
  ASSERT_TRUE(i);
  const tide::Station& s = catalogue.at(*i);
  EXPECT_EQ(s.name, fromFile.name);
  EXPECT_EQ(s.timezone, fromFile.timezone);
  ASSERT_EQ(s.constituents.size(), fromFile.constituents.size());
  for (std::size_t k = 0; k < s.constituents.size(); ++k) {
    EXPECT_EQ(s.constituents[k].index, fromFile.constituents[k].index);
    // Seven significant digits: the database's 32-bit floats.
    EXPECT_NEAR(s.constituents[k].amplitude, fromFile.constituents[k].amplitude,
                1e-6 * fromFile.constituents[k].amplitude + 1e-9);
    EXPECT_NEAR(s.constituents[k].phase, fromFile.constituents[k].phase, 1e-4);
  }
  EXPECT_NEAR(s.z0, fromFile.z0, 1e-6);
  // Its licence and attribution kept.
  const auto record = nlohmann::json::parse(catalogue.recordText(*i));
  EXPECT_NE(record["attribution"].get<std::string>().find("TICON-4"), std::string::npos);
  EXPECT_EQ(record["license"]["type"], "cc-by-4.0");
}

}  // namespace
