// The TCD reader on a fixture of a few stations of Debian's xtide-data built with tcd-utils
// (tests/fixtures/tcd/README.md): each kind and type of record, the same predictions as the
// same constants in a suite station file, ids that never collide, and the installed file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helixor/core/stations/station_reader.h"
#include "helixor/core/usecases/data_set.h"
#include "helixor/core/usecases/find_station.h"
#include "helixor/core/usecases/station_events.h"
#include "helixor/core/usecases/station_prediction.h"
#include "tcd/installed_files.h"
#include "tcd/tcd_source.h"

namespace fs = std::filesystem;

namespace {

// Checks the TCD station source against written-out values, against the same constants read from
// JSON station files, and against itself when several threads read at once. Many of the tests
// share two objects built on first use: model(), the constituent model of the data directory, and
// fixture(), one source read from the small TCD file with that model. Tests that are about
// construction itself, on threads or on unreadable files, open sources of their own. The
// installed-file tests start a step earlier, from search places to a list of paths, and the last
// of them opens such a path and compares it with the fixture.
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";
const std::string kFixtures = std::string(SUITE_SOURCE_DIR) + "/tests/fixtures/tcd";
// Must stay below kFixtures: strings at namespace scope in one file are initialised in the order
// of their definitions.
const std::string kFixture = kFixtures + "/stations.tcd";

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const tide::ConstituentModel& model() {
  // The static keeps what openDataSet returned until the program ends, so the reference handed out
  // stays valid for the sources and predictors built on it.
  static const auto m = tide::openDataSet(kData);
  return *m;
}

const tcd::TcdStationSource& fixture() {
  // The constructor's argument calls model() first, so the model is complete before this source
  // is, and statics are destroyed in the reverse order: the source goes before the model it was
  // given.
  static const tcd::TcdStationSource source(kFixture, model());
  return source;
}

}  // namespace

// The values expected are those of restore_tide_db's text of the same records.
TEST(TcdReader, ReferenceStationsOfTidesAndCurrents) {
  const struct {
    const char* id;
    const char* name;
    tide::StationKind kind;
    tide::HeightUnit unit;
    double latitude, longitude;
    const char* timezone;
    double meridian;      // degrees east of the phases' standard time
    double z0;            // a tide's mean level above MLLW, or a current's mean flow
    size_t constituents;  // those the record gives
    double flood, ebb;    // a current's directions, degrees true
    bool squared;
  } cases[] = {
      {"tcd/9414290", "San Francisco, San Francisco Bay, California", tide::StationKind::tide,
       tide::HeightUnit::feet, 37.8063, -122.4659, "America/Los_Angeles", 0, 3.12, 31, 0, 0, false},
      {"tcd/San Francisco, San Francisco Bay, California (in metres)",
       "San Francisco, San Francisco Bay, California (in metres)", tide::StationKind::tide,
       tide::HeightUnit::metres, 37.8063, -122.4659, "America/Los_Angeles", -120, 0.951, 31, 0, 0,
       false},
      {"tcd/ACT1616_1", "Pollock Rip Channel (Butler Hole), Massachusetts Current",
       tide::StationKind::current, tide::HeightUnit::metres, 41.55, -69.9833, "America/New_York",
       -75, 0.15, 16, 35, 225, false},
      {"tcd/ACT3401_1", "Hell Gate (off Mill Rock), New York Current", tide::StationKind::current,
       tide::HeightUnit::metres, 40.7783, -73.9383, "America/New_York", -75, -0.6, 20, 50, 230,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const tide::Station* s = fixture().findById(c.id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, c.name);
    EXPECT_EQ(s->format, tide::StationFormat::tcd);
    EXPECT_EQ(s->kind, c.kind);
    EXPECT_FALSE(s->offsets);
    EXPECT_EQ(*s->latitude, c.latitude);
    EXPECT_EQ(*s->longitude, c.longitude);
    EXPECT_EQ(s->timezone, c.timezone);
    EXPECT_EQ(s->timeMeridian, c.meridian);
    // A record's constituents end up in two lists, those used and those skipped, so the record's
    // own count, 31 for San Francisco, is compared with their sum.
    EXPECT_EQ(s->constituents.size() + s->skipped.size(), c.constituents);
    // The two kinds keep their numbers in different fields: z0 and the datums for a tide, the
    // current member for a current. The metres in the current cases are therefore not compared; a
    // current's unit is checked through currentUnits.
    if (c.kind == tide::StationKind::tide) {
      EXPECT_EQ(s->unit, c.unit);
      EXPECT_EQ(s->z0, c.z0);
      EXPECT_EQ(tide::datumHeight(*s, "MLLW"), 0);
      EXPECT_EQ(tide::datumHeight(*s, "MSL"), c.z0);
      EXPECT_FALSE(s->current);
    } else {
      EXPECT_EQ(s->currentUnits, "knots");
      ASSERT_TRUE(s->current);
      EXPECT_EQ(s->current->meanFlow, c.z0);
      EXPECT_EQ(*s->current->floodDirection, c.flood);
      EXPECT_EQ(*s->current->ebbDirection, c.ebb);
      EXPECT_EQ(s->current->squared, c.squared);
    }
  }
  // The constants as the file wrote them (Hell Gate's M2: 15.689 knots squared, epoch 198.3
  // of UTC-5), not as libtcd's single-precision floats, their phases made Greenwich lags.
  const tide::Station& hellGate = *fixture().findById("tcd/ACT3401_1");
  const tide::StationConstant* m2 = nullptr;
  for (const auto& k : hellGate.constituents)
    if (k.canonical == "M2") m2 = &k;
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(m2->amplitude, 15.689);
  EXPECT_EQ(*m2->speed, 28.9841042);
  // A lag counted in UTC-5 grows by five hours of M2's motion when counted from Greenwich: 5 x
  // 28.9841042 = 144.92 degrees, so 198.3 becomes about 343.22. The expected value comes from the
  // core's own conversion, which lets the comparison be exact.
  EXPECT_EQ(m2->phase, tide::greenwichPhaseLag(198.3, 28.9841042, -75));
}

TEST(TcdReader, SubordinateStationsWithTheirOffsets) {
  const struct {
    const char* id;
    const char* name;
    const char* reference;
    tide::StationKind kind;
    // Negative is earlier than the reference station: Ano Nuevo's -84 puts its high water 1 h 24
    // min before San Francisco's.
    double highTime, lowTime;  // minutes
    const char* heightType;
    double highHeight, lowHeight;
    std::optional<double> floodBegins, ebbBegins;  // minutes
    double flood, ebb;                             // a current's own directions
  } cases[] = {
      {"tcd/9414750",
       "Alameda, San Francisco Bay, California (sub)",
       "tcd/9414290",
       tide::StationKind::tide,
       29,
       39,
       "ratio",
       1.11,
       0.99,
       {},
       {},
       0,
       0},
      {"tcd/9413878",
       "Ano Nuevo Island, California",
       "tcd/9414290",
       tide::StationKind::tide,
       -84,
       -64,
       "fixed",
       -0.7,
       -0.1,
       {},
       {},
       0,
       0},
      // ISO-8859-1's one-half sign, read as UTF-8.
      {"tcd/9414317",
       "Rincon Point, Pier 22\u00bd, San Francisco Bay, California (sub)",
       "tcd/9414290",
       tide::StationKind::tide,
       23,
       25,
       "fixed",
       0.4,
       0,
       {},
       {},
       0,
       0},
      {"tcd/ACT1591_1", "Old Man Shoal, Nantucket Shoals, Massachusetts Current", "tcd/ACT1616_1",
       tide::StationKind::current, 63, 74, "ratio", 0.9, 0.9, 83, 77, 80, 225},
      {"tcd/ACT3396_1", "Mill Rock, west of, East River, New York Current", "tcd/ACT3401_1",
       tide::StationKind::current, 8, -17, "ratio", 0.4, 0.2, -26, -2, 0, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const tide::Station* s = fixture().findById(c.id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, c.name);
    EXPECT_EQ(s->kind, c.kind);
    EXPECT_TRUE(s->constituents.empty());
    ASSERT_TRUE(s->offsets);
    const tide::StationOffsets& o = *s->offsets;
    EXPECT_EQ(o.reference, c.reference);
    // A subordinate station has no constants of its own, so its reference must be found in the
    // same source. Stopping here also guards the dereference of the same lookup below.
    ASSERT_NE(fixture().findById(o.reference), nullptr);
    EXPECT_EQ(*o.highTime, c.highTime);
    EXPECT_EQ(*o.lowTime, c.lowTime);
    EXPECT_EQ(o.heightType, c.heightType);
    EXPECT_EQ(*o.highHeight, c.highHeight);
    EXPECT_EQ(*o.lowHeight, c.lowHeight);
    // Whole optionals are compared: a tide's value must be absent, not 0, and a current's -26 must
    // be present.
    EXPECT_EQ(o.floodBeginsTime, c.floodBegins);
    EXPECT_EQ(o.ebbBeginsTime, c.ebbBegins);
    const tide::Station& ref = *fixture().findById(o.reference);
    if (c.kind == tide::StationKind::tide) {
      // A fixed offset such as -0.7 is an amount in some unit, so it can be added to the
      // reference's heights only if the two stations agree on the unit.
      EXPECT_EQ(s->unit, ref.unit);
    } else {
      ASSERT_TRUE(s->current);
      EXPECT_EQ(*s->current->floodDirection, c.flood);
      EXPECT_EQ(*s->current->ebbDirection, c.ebb);
      EXPECT_EQ(s->currentUnits, "knots");
      EXPECT_FALSE(s->current->squared);  // its reference's events are in knots already
    }
  }
}

TEST(TcdReader, PredictsExactlyAsTheSameConstantsInAStationFile) {
  // The files hold the constants of restore_tide_db's text of the same records.
  const struct {
    const char* id;
    const char* file;
  } cases[] = {{"tcd/9414290", "san-francisco.json"},
               {"tcd/San Francisco, San Francisco Bay, California (in metres)",
                "san-francisco-metres.json"}};
  const double start = 2460676.5;  // 2025-01-01 0 h UT
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const tide::Station& fromTcd = *fixture().findById(c.id);
    const tide::Station fromFile =
        tide::readStationText(fileText(kFixtures + "/" + c.file), c.file, model());
    EXPECT_EQ(fromTcd.unit, fromFile.unit);
    ASSERT_EQ(fromTcd.constituents.size(), fromFile.constituents.size());
    const tide::TidePredictor a = tide::stationPredictor(model(), fromTcd, {}, start, start + 31);
    const tide::TidePredictor b = tide::stationPredictor(model(), fromFile, {}, start, start + 31);
    for (int i = 0; i <= 31 * 24 * 6; ++i) {
      // Steps of ten minutes, 144 to the day. The time is worked out from i instead of by repeated
      // addition, so rounding does not build up and the last sample, 4464 / 144 = 31, falls
      // exactly on the end of the span given to both predictors.
      const double jd = start + i / 144.0;
      ASSERT_EQ(a.valueAt(jd), b.valueAt(jd)) << i;
    }
  }
}

TEST(TcdReader, IdsNeverCollide) {
  std::set<std::string> ids;
  for (size_t i = 0; i < fixture().size(); ++i)
    EXPECT_TRUE(ids.insert(fixture().at(i).id).second) << fixture().at(i).id;
  // Port Allen's reference station and its own subordinate record share station id 1611347:
  // the reference keeps it.
  const tide::Station* ref = fixture().findById("tcd/1611347");
  // The record that loses the shared id is kept under it with "-sub" added, not dropped. Its
  // offsets name a third station, not the one it shared the id with, so the two must not be
  // confused when references are resolved.
  const tide::Station* sub = fixture().findById("tcd/1611347-sub");
  ASSERT_TRUE(ref && sub);
  EXPECT_FALSE(ref->offsets);
  EXPECT_EQ(sub->name, "Port Allen, Hanapepe Bay, Kauai Island, Hawaii (sub)");
  EXPECT_EQ(sub->offsets->reference, "tcd/1611400");  // Nawiliwili
  // Every id has the source's prefix, so none is another source's.
  for (const std::string& id : ids) EXPECT_EQ(id.rfind("tcd/", 0), 0u) << id;
}

// libtcd holds the open file in global state: readers on several threads at once each read
// the whole file as one reader alone does.
TEST(TcdReader, ReadersOnSeveralThreadsReadWhatOneReads) {
  // One list for each thread, sized before the first thread starts. The threads hold references to
  // the elements, so this vector must not grow while they run, and no two of them write to the
  // same list.
  std::vector<std::vector<std::string>> read(8);
  std::vector<std::thread> threads;
  for (auto& r : read)
    threads.emplace_back([&r] {
      for (int k = 0; k < 20; ++k) {
        const tcd::TcdStationSource s(kFixture, model());
        // What is compared in the end is the last of the twenty rounds; the earlier ones are there
        // to make the readers overlap and have to finish without an exception.
        r.clear();
        for (size_t i = 0; i < s.size(); ++i) {
          std::ostringstream line;
          // Seventeen significant digits tell any two different doubles apart, so equal text means
          // equal constants.
          line.precision(17);
          line << s.at(i).id << " " << s.at(i).name << " " << s.at(i).constituents.size();
          for (const auto& c : s.at(i).constituents) line << " " << c.amplitude << " " << c.phase;
          r.push_back(line.str());
        }
      }
    });
  // The lists may be read only after the joins, and destroying a thread that has not been joined
  // would end the program.
  for (auto& t : threads) t.join();
  std::vector<std::string> alone;
  // fixture() is first touched here, after the joins. When this test runs by itself, the reading
  // it is measured against is thus made with no other reader at work.
  for (size_t i = 0; i < fixture().size(); ++i) {
    std::ostringstream line;
    line.precision(17);
    line << fixture().at(i).id << " " << fixture().at(i).name << " "
         << fixture().at(i).constituents.size();
    for (const auto& c : fixture().at(i).constituents) line << " " << c.amplitude << " " << c.phase;
    alone.push_back(line.str());
  }
  for (const auto& r : read) EXPECT_EQ(r, alone);
}

TEST(TcdReader, FoundByIdByNameOrNamedAmongSeveral) {
  EXPECT_EQ(tide::findStation(&fixture(), "tcd/9414750", nullptr).name,
            "Alameda, San Francisco Bay, California (sub)");
  EXPECT_EQ(tide::findStation(&fixture(), "ano nuevo island, california", nullptr).id,
            "tcd/9413878");
  EXPECT_THROW(tide::findStation(&fixture(), "Brest", nullptr), tide::StationFileError);
}

TEST(TcdReader, FilesItCannotReadAreRefusedInWords) {
  const struct {
    std::string path;
    const char* says;
  } cases[] = {{kFixtures + "/no-such.tcd", "cannot be opened"},
               {kFixtures + "/san-francisco.json", "not a harmonics file in TCD format"}};
  for (const auto& c : cases) {
    try {
      tcd::TcdStationSource s(c.path, model());
      // Reached only if the constructor returns. An exception of another type is not caught below
      // and fails the test too.
      ADD_FAILURE() << c.path << " read";
    } catch (const tide::StationFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.path + ": "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

TEST(TcdReader, TheOffsetsTimeEncodingAndDatumNames) {
  const struct {
    int hhmm;
    double minutes;
  } times[] = {{0, 0}, {29, 29}, {123, 83}, {-130, -90}, {-17, -17}, {2400, 1440}};
  // The last two digits are minutes and those before them hours, with the sign covering both: 123
  // is 60 + 23 = 83 and -130 is -(60 + 30) = -90, not -60 + 30. Below one hour the number is the
  // minutes themselves.
  for (const auto& t : times) EXPECT_EQ(tcd::offsetMinutes(t.hhmm), t.minutes) << t.hhmm;
  EXPECT_EQ(tcd::datumAbbreviation("Mean Lower Low Water"), "MLLW");
  EXPECT_EQ(tcd::datumAbbreviation("Approximate Level of Mean Lower Low Water"), "MLLW");
  EXPECT_EQ(tcd::datumAbbreviation("Lowest Astronomical Tide"), "LAT");
  EXPECT_EQ(tcd::datumAbbreviation("Local Datum"), "Local Datum");
}

namespace {

// A new folder of its own under the temporary directory (other runs may share it).
fs::path freshFolder(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("helixor-tcd-" + name + "-" + std::to_string(::getpid()));
  // A process id can come round again, so a folder left by a run that broke off may already have
  // this name; its files would turn up in the search.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(InstalledTcdFiles, TheListsFirstThenTheFoldersEachFileOnce) {
  const fs::path dir = freshFolder("places");
  for (const char* f : {"a/b.tcd", "a/a.tcd", "a/notes.txt", "c/c.tcd", "d/d.tcd", "e/e.tcd"}) {
    fs::create_directories((dir / f).parent_path());
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the search. One letter is no harmonics data: the search has to go by names, without reading
    // contents.
    std::ofstream(dir / f) << "x";
  }
  std::ofstream(dir / "xtide.conf")
      << (dir / "d").string() << ":" << (dir / "missing").string() << "\n"
      << (dir / "e").string() << "\n";
  tcd::TcdSearchPlaces places;
  // HFILE_PATH: a file, then a folder (its .tcd files by name), the file again by another path.
  places.hfilePath = (dir / "c/c.tcd").string() + ":" + (dir / "a").string() +
                     "::" + (dir / "a/../c/c.tcd").string();
  places.configFile = (dir / "xtide.conf").string();  // its first line only
  places.folders = {(dir / "c").string(), (dir / "nowhere").string()};
  // The file named outright comes first, then folder a in name order although b.tcd was made
  // first, without notes.txt. The empty entry between the colons and the second path to c.tcd add
  // nothing. The configuration's first line gives d and a missing folder, which is passed over; e
  // stands on its second line and stays out. Folder c would repeat c.tcd, so it adds nothing
  // either.
  const std::vector<std::string> expected = {(dir / "c/c.tcd").string(), (dir / "a/a.tcd").string(),
                                             (dir / "a/b.tcd").string(),
                                             (dir / "d/d.tcd").string()};
  EXPECT_EQ(tcd::installedTcdFiles(places), expected);
  // With no configuration file to read and an empty list, the folders alone are left, and c.tcd
  // now comes from there.
  places.configFile = (dir / "no.conf").string();
  places.hfilePath.clear();
  EXPECT_EQ(tcd::installedTcdFiles(places), std::vector<std::string>{(dir / "c/c.tcd").string()});
  fs::remove_all(dir);
}

// Debian's xtide-data, where it is installed: the free file of 2019-12-29 holds 5,407
// stations (the national service's 940 reference and 897 subordinate current stations
// among them).
TEST(InstalledTcdFiles, DebiansHarmonicsFileFoundAndReadWhenPresent) {
  // The other places keep their defaults; clearing the configuration file keeps this machine's own
  // xtide settings out of the result.
  tcd::TcdSearchPlaces debian;
  debian.configFile.clear();
  const std::vector<std::string> files = tcd::installedTcdFiles(debian);
  const std::string free = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";
  // The skip comes after the search, so the search with default places runs even on machines
  // without the package.
  if (!fs::exists(free)) GTEST_SKIP() << "xtide-data is not installed";
  ASSERT_FALSE(files.empty());
  EXPECT_NE(std::find(files.begin(), files.end(), free), files.end());
  const tcd::TcdStationSource source(free, model());
  EXPECT_EQ(source.size(), 5407u);
  EXPECT_EQ(source.counts().currentReferences, 940u);
  EXPECT_EQ(source.counts().currentSubordinates, 897u);
  EXPECT_EQ(source.counts().tideReferences + source.counts().tideSubordinates, 5407u - 940 - 897);
  std::set<std::string> ids;
  for (size_t i = 0; i < source.size(); ++i) {
    const tide::Station& s = source.at(i);
    EXPECT_TRUE(ids.insert(s.id).second) << s.id;
    // References go one step deep: a subordinate leads to a station of the same kind that has no
    // offsets itself. That station then falls under the other branch and must have constituents to
    // predict from.
    if (s.offsets) {
      const tide::Station* ref = source.findById(s.offsets->reference);
      ASSERT_NE(ref, nullptr) << s.id;
      EXPECT_FALSE(ref->offsets) << s.id;
      EXPECT_EQ(ref->kind, s.kind) << s.id;
    } else {
      EXPECT_FALSE(s.constituents.empty()) << s.id;
    }
  }
  // San Francisco as the fixture has it.
  const tide::Station& sf = source.find("tcd/9414290");
  const tide::Station& same = *fixture().findById("tcd/9414290");
  ASSERT_EQ(sf.constituents.size(), same.constituents.size());
  // Compared place by place, so both files must also yield the constituents in the same order.
  for (size_t i = 0; i < sf.constituents.size(); ++i) {
    EXPECT_EQ(sf.constituents[i].amplitude, same.constituents[i].amplitude);
    EXPECT_EQ(sf.constituents[i].phase, same.constituents[i].phase);
  }
}
