// The use cases: a data set opened once and again when it changes, and a station's
// prediction request with the options a user gives.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "helixor/core/stations/station_reader.h"
#include "helixor/core/usecases/data_set.h"
#include "helixor/core/usecases/station_prediction.h"

namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";

// A new directory of its own under the temporary directory (other runs may share it).
fs::path freshDirectory(const std::string& name) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path dir =
      fs::temp_directory_path() / ("helixor-usecases-" + name + "-" + std::to_string(now));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace

TEST(OpenDataSet, ReadOnceAndAgainWhenAFileChanges) {
  // The files under names of another letter case, as data copied from a PC may have them.
  const fs::path dir = freshDirectory("case");
  fs::copy_file(kData + "/TIDE3X.DAT", dir / "tide3x.dat");
  fs::copy_file(kData + "/TIDE3Y.DAT", dir / "Tide3y.Dat");
  fs::copy_file(kData + "/constituents-library.txt", dir / "CONSTITUENTS-LIBRARY.TXT");
  const auto first = tide::openDataSet(dir.string());
  const auto shipped = tide::openDataSet(kData);
  EXPECT_EQ(first->size(), shipped->size());
  EXPECT_EQ(tide::openDataSet(dir.string()), first);  // the same model, not read again
  // A file changed (its time of last change): read again.
  const fs::path y = dir / "Tide3y.Dat";
  fs::last_write_time(y, fs::last_write_time(y) + std::chrono::seconds(5));
  const auto again = tide::openDataSet(dir.string());
  EXPECT_NE(again, first);
  EXPECT_EQ(again->size(), first->size());
  fs::remove_all(dir);
}

TEST(OpenDataSet, AMissingFileIsTheSystemsError) {
  const fs::path dir = freshDirectory("missing");
  try {
    tide::openDataSet(dir.string());
    FAIL() << "read an empty directory";
  } catch (const tide::DataFileError& e) {
    EXPECT_EQ(e.failure(), tide::DataFileError::Failure::open);
    EXPECT_EQ(e.errorNumber(), ENOENT);
  }
  fs::remove_all(dir);
}

TEST(OpenDataFiles, TheDataFilesAloneReadOnceAndAgainWhenAFileChanges) {
  const fs::path dir = freshDirectory("files");
  fs::copy_file(kData + "/TIDE3X.DAT", dir / "TIDE3X.DAT");
  fs::copy_file(kData + "/TIDE3Y.DAT", dir / "TIDE3Y.DAT");
  fs::copy_file(kData + "/constituents-library.txt", dir / "constituents-library.txt");
  tide::DataDirectory files(dir.string());
  const tide::ConstituentModel direct = tide::readConstituentModel(files);
  const auto first = tide::openDataFiles(dir.string());
  // The rows of TIDE3X.DAT and TIDE3Y.DAT in their order; the library file adds none here.
  ASSERT_EQ(first->size(), direct.size());
  for (size_t i = 0; i < direct.size(); ++i)
    EXPECT_EQ(first->identity(i).name, direct.identity(i).name) << i;
  EXPECT_LT(first->size(), tide::openDataSet(dir.string())->size());
  EXPECT_EQ(tide::openDataFiles(dir.string()), first);  // kept, not read again
  const fs::path x = dir / "TIDE3X.DAT";
  fs::last_write_time(x, fs::last_write_time(x) + std::chrono::seconds(5));
  EXPECT_NE(tide::openDataFiles(dir.string()), first);
  fs::remove_all(dir);
}

TEST(StationPrediction, TheRequestOfAStationsHeights) {
  const auto model = tide::openDataSet(kData);
  const tide::Station s = tide::readStationText(
      R"({"name": "P", "latitude": 48, "z0": 4, "nodal": "satellites",
          "datums": {"LAT": 0.5, "HWI": 1.2},
          "constituents": [{"name": "M2", "amplitude": 2, "phase": 100},
                           {"name": "S2", "amplitude": 0.7, "phase": 140}]})",
      "p.json", *model);
  const tide::StationPrediction about = tide::stationPrediction(s);
  EXPECT_EQ(about.nodal, tide::Nodal::satellites);  // the station's own
  EXPECT_EQ(about.reference, "MSL");
  EXPECT_EQ(about.request.Z0, 0);  // about the mean level
  EXPECT_EQ(about.request.latitude, 48);
  ASSERT_EQ(about.request.constituents.size(), 2u);
  EXPECT_EQ(about.request.constituents[1].amplitude, 0.7);
  EXPECT_EQ(about.request.constituents[1].phaseLag, 140);
  // Above the lowest astronomical tide: Z0 of 4 less LAT's 0.5.
  tide::StationPredictionOptions above;
  above.datum = "LAT";
  above.nodal = tide::Nodal::formulas;
  above.pace = tide::FactorPace::daily;
  const tide::StationPrediction p = tide::stationPrediction(s, above);
  EXPECT_EQ(p.request.Z0, 3.5);
  EXPECT_EQ(p.reference, "LAT");
  EXPECT_EQ(p.request.convention, tide::Nodal::formulas);
  EXPECT_EQ(p.request.pace, tide::FactorPace::daily);

  const struct {
    const char* datum;
    tide::StationOptionError::Kind kind;
  } refused[] = {{"HWI", tide::StationOptionError::Kind::datumNotALevel},
                 {"MLLW", tide::StationOptionError::Kind::unknownDatum}};
  for (const auto& c : refused) {
    tide::StationPredictionOptions o;
    o.datum = c.datum;
    try {
      tide::stationPrediction(s, o);
      ADD_FAILURE() << c.datum;
    } catch (const tide::StationOptionError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.datum;
      EXPECT_EQ(e.levels(), "LAT") << c.datum;  // HWI is no level
    }
  }
  // The satellites' factors with no latitude.
  const tide::Station noLatitude = tide::readStationText(
      R"({"units": "meters", "HarmonicConstituents": [{"name": "M2", "amplitude": 1,
          "phase_GMT": 10}]})",
      "service.json", *model);
  tide::StationPredictionOptions satellites;
  satellites.nodal = tide::Nodal::satellites;
  EXPECT_THROW(tide::stationPrediction(noLatitude, satellites), tide::StationOptionError);
}
