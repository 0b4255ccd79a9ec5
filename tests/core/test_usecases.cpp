// The use cases: a data set opened once and again when it changes, a station's prediction
// request with the options a user gives, its high and low waters and its datums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_source.h"
#include "helixor/core/time/calendar.h"
#include "helixor/core/usecases/data_set.h"
#include "helixor/core/usecases/find_station.h"
#include "helixor/core/usecases/record_analysis.h"
#include "helixor/core/usecases/station_curve.h"
#include "helixor/core/usecases/station_directory.h"
#include "helixor/core/usecases/station_events.h"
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
  // No pace asked: the station's satellites at every instant; constants of the standard
  // formulas (the station's, or asked for) by the yearly tables' pace.
  EXPECT_EQ(about.pace, tide::FactorPace::everyTime);
  EXPECT_EQ(about.request.pace, tide::FactorPace::everyTime);
  tide::StationPredictionOptions formulas;
  formulas.nodal = tide::Nodal::formulas;
  EXPECT_EQ(tide::stationPrediction(s, formulas).request.pace, tide::FactorPace::yearly);
  EXPECT_EQ(tide::stationPrediction(s, formulas).pace, tide::FactorPace::yearly);
  tide::Station plain = s;
  plain.nodal.reset();
  EXPECT_EQ(tide::stationPrediction(plain).request.pace, tide::FactorPace::yearly);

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

namespace {

// S2 alone, 1 m with a Greenwich lag of 0: under the standard formulas its f is 1 and u is
// 0, and its argument is twice the mean Sun's hour angle, 30 degrees an hour from 0 h UT.
// Its high waters fall at 0 h and 12 h UT, its low waters at 6 h and 18 h, 1 m above and
// below the mean level, which is z0 = 2 m above the station datum; LAT is 0.5 m above it.
tide::Station solarStation(const tide::ConstituentModel& model, double z0 = 2, double lat = 0.5) {
  char text[400];
  std::snprintf(text, sizeof text,
                R"({"name": "S", "latitude": 45, "nodal": "formulas", "z0": %.17g,
                    "datums": {"LAT": %.17g, "MHW": 2.9, "HWI": 1.1},
                    "constituents": [{"name": "S2", "amplitude": 1, "phase": 0}]})",
                z0, lat);
  return tide::readStationText(text, "s.json", model);
}

const double kJan1 = 2460310.5;  // 2024-01-01 0 h UT

}  // namespace

TEST(StationExtremes, TheHighAndLowWatersOfASpanAboveTheDatumAsked) {
  const auto model = tide::openDataSet(kData);
  const tide::Station s = solarStation(*model);
  const struct {
    const char* datum;  // null: about the mean level
    double level;       // the mean level above the reference
  } cases[] = {{nullptr, 0}, {"LAT", 1.5}};
  for (const auto& c : cases) {
    tide::StationPredictionOptions options;
    if (c.datum) options.datum = c.datum;
    // 3 h to 51 h: highs at 12, 24, 36 and 48 h, lows at 6, 18, 30 and 42 h.
    const std::vector<tide::TideExtreme> all =
        tide::stationExtremes(*model, s, options, kJan1 + 3.0 / 24, kJan1 + 51.0 / 24);
    ASSERT_EQ(all.size(), 8u) << (c.datum ? c.datum : "MSL");
    for (size_t i = 0; i < all.size(); ++i) {
      const bool high = i % 2 == 1;
      EXPECT_EQ(all[i].high, high) << i;
      EXPECT_NEAR(all[i].jd, kJan1 + 6.0 * static_cast<double>(i + 1) / 24, 1e-6) << i;
      EXPECT_NEAR(all[i].height, c.level + (high ? 1 : -1), 1e-9) << i;
    }
  }
  // The ripple rule of the options: a rule above the whole range (2 m) drops every pair.
  tide::ExtremeOptions rule;
  rule.rippleHeight = 3;
  EXPECT_TRUE(
      tide::stationExtremes(*model, s, {}, kJan1 + 3.0 / 24, kJan1 + 51.0 / 24, rule).empty());
  // An option the station cannot take, as stationPrediction refuses it.
  tide::StationPredictionOptions interval;
  interval.datum = "HWI";
  EXPECT_THROW(tide::stationExtremes(*model, s, interval, kJan1, kJan1 + 1),
               tide::StationOptionError);
}

TEST(StationExtremes, ConstantsThePredictorRefusesAreToldApart) {
  const auto model = tide::openDataSet(kData);
  // Heights above LAT take Z0 = z0 - LAT, which is not finite here.
  const double big = std::numeric_limits<double>::max();
  const tide::Station s = solarStation(*model, big, -big);
  tide::StationPredictionOptions options;
  options.datum = "LAT";
  EXPECT_THROW(tide::stationExtremes(*model, s, options, kJan1, kJan1 + 1),
               tide::StationPredictorError);
}

TEST(StationDatums, TheDatumsOfWholeYearsAboveTheStationDatumOrADatum) {
  const auto model = tide::openDataSet(kData);
  const tide::Station s = solarStation(*model);
  // One S2 wave: every high water 1 m above the mean level and every low 1 m below it.
  const struct {
    const char* datum;
    double msl;  // the mean level above the reference
  } cases[] = {{nullptr, 2}, {"LAT", 1.5}};
  for (const auto& c : cases) {
    tide::StationDatumOptions options;
    if (c.datum) options.datum = c.datum;
    const tide::StationDatums d = tide::stationDatums(*model, s, 2000, 1, options);
    EXPECT_EQ(d.span.startJd, 2451544.5);  // 2000-01-01 0 h
    EXPECT_EQ(d.span.endJd, 2451544.5 + 366);
    EXPECT_EQ(d.nodal, tide::Nodal::formulas);
    EXPECT_EQ(d.referenceHeight, c.datum ? 0.5 : 0);
    const tide::TideDatums& t = d.computed;
    for (double v : {t.MHW, t.MHHW, t.HAT}) EXPECT_NEAR(v, c.msl + 1, 1e-9);
    for (double v : {t.MLW, t.MLLW, t.LAT}) EXPECT_NEAR(v, c.msl - 1, 1e-9);
    for (double v : {t.MTL, t.DTL}) EXPECT_NEAR(v, c.msl, 1e-9);
    // The hourly heights from end to end: whole waves and one more high water at the end.
    EXPECT_NEAR(t.MSL, c.msl + 1.0 / (366 * 24 + 1), 1e-9);
    // The high waters at the span's two ends lie outside the open span.
    EXPECT_EQ(t.highs, 2 * 366 - 1);
    EXPECT_EQ(t.lows, 2 * 366);
    // The station's own datums among the nine, on the same reference; HWI is none of them.
    ASSERT_EQ(d.published.size(), 2u);
    EXPECT_DOUBLE_EQ(d.published.at("LAT"), c.datum ? 0 : 0.5);
    EXPECT_DOUBLE_EQ(d.published.at("MHW"), c.datum ? 2.4 : 2.9);
  }
  // Spans that cannot be predicted, refused before anything is computed.
  for (const auto& [first, years] : {std::pair{2000, 0}, std::pair{9999, 2}, std::pair{0, 1}})
    EXPECT_THROW(tide::stationDatums(*model, s, first, years), tide::DatumSpanError)
        << first << " " << years;
}

TEST(FindStation, ByIdByAUniqueNameOrAFile) {
  const auto model = tide::openDataSet(kData);
  const tide::StationCatalogue catalogue(
      R"([{"id": "a/1", "name": "Harbour", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 1,
           "phase": 10}]},
          {"id": "a/2", "name": "Pier", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 2,
           "phase": 20}]},
          {"id": "a/3", "name": "pier", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 3,
           "phase": 30}]}])",
      "cat.json", *model);
  std::vector<std::string> opened;
  const tide::StationFileReader file = [&](const std::string& path) {
    opened.push_back(path);
    return tide::readStationText(
        R"({"name": "F", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 4, "phase": 40}]})",
        path, *model);
  };
  const struct {
    const char* query;
    double amplitude;      // of the station found
    const char* openedAs;  // the file read, or none
  } found[] = {{"a/2", 2, nullptr},
               {"HARBOUR", 1, nullptr},  // a name, letter case aside
               {"f.json", 4, "f.json"}};
  for (const auto& c : found) {
    opened.clear();
    const tide::Station s = tide::findStation(&catalogue, c.query, file);
    ASSERT_EQ(s.constituents.size(), 1u) << c.query;
    EXPECT_EQ(s.constituents[0].amplitude, c.amplitude) << c.query;
    EXPECT_EQ(opened,
              c.openedAs ? std::vector<std::string>{c.openedAs} : std::vector<std::string>{})
        << c.query;
  }
  // No source: the file.
  EXPECT_EQ(tide::findStation(nullptr, "g.json", file).name, "F");
  // A name two stations have is refused, their ids listed, and no file is tried.
  opened.clear();
  try {
    tide::findStation(&catalogue, "Pier", file);
    ADD_FAILURE() << "found one of two stations named Pier";
  } catch (const tide::StationFileError& e) {
    EXPECT_NE(std::string(e.what()).find("a/2, a/3"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(opened.empty());
  // Without a reader of files, a query the source does not know is refused.
  EXPECT_THROW(tide::findStation(&catalogue, "nowhere", nullptr), tide::StationFileError);
  EXPECT_THROW(tide::findStation(nullptr, "nowhere", nullptr), tide::StationFileError);
}

// A catalogue of suite records: id, name, M2's amplitude.
std::unique_ptr<tide::StationSource> catalogueOf(
    const tide::ConstituentModel& model, const std::string& description,
    const std::vector<std::tuple<std::string, std::string, double>>& stations) {
  std::string text = "[";
  for (const auto& [id, name, amplitude] : stations)
    text += std::string(text.size() > 1 ? "," : "") + R"({"id": ")" + id + R"(", "name": ")" +
            name +
            R"(", "latitude": 50, "longitude": 0, "constituents": [{"name": "M2", "amplitude": )" +
            std::to_string(amplitude) + R"(, "phase": 10}]})";
  return tide::readStationSource(text + "]", description, model);
}

TEST(StationDirectory, AnIdOrANameResolvedInTheSourcesOrder) {
  const auto model = tide::openDataSet(kData);
  tide::StationDirectory directory;
  directory.add(catalogueOf(*model, "mine.json", {{"m/1", "Brest", 1}, {"m/2", "Quay", 2}}));
  directory.add(catalogueOf(*model, "shipped",
                            {{"s/1", "Brest", 3},
                             {"s/2", "Sandy Point", 4},
                             {"s/3", "sandy point", 5},
                             {"s/4", "\xC3\x85lesund", 6},  // Ålesund
                             {"m/2", "Other", 7}}));
  std::vector<std::string> opened;
  const tide::StationFileReader file = [&](const std::string& path) -> tide::Station {
    opened.push_back(path);
    if (path != "f.json") throw tide::StationFileError(path + ": cannot be opened");
    return tide::readStationText(
        R"({"name": "F", "latitude": 50, "constituents": [{"name": "M2", "amplitude": 9, "phase": 40}]})",
        path, *model);
  };
  const struct {
    const char* query;
    double amplitude;  // of the station found
    const char* source;
  } found[] = {
      {"Brest", 1, "mine.json"},                           // a name: the first source that has it
      {"BREST", 1, "mine.json"},                           // letter case aside
      {"s/1", 3, "shipped"},                               // an id: wherever it is
      {"m/2", 2, "mine.json"},                             // an id two sources have: the first's
      {"alesund", 6, "shipped"},                           // accents aside
      {"Other", 7, "shipped"},   {"f.json", 9, "f.json"},  // neither an id nor a name: a file
  };
  for (const auto& c : found) {
    opened.clear();
    const tide::FoundStation s = tide::findStation(directory, c.query, file);
    ASSERT_EQ(s.station.constituents.size(), 1u) << c.query;
    EXPECT_DOUBLE_EQ(s.station.constituents[0].amplitude, c.amplitude) << c.query;
    EXPECT_EQ(s.source, c.source) << c.query;
    EXPECT_EQ(s.fromFile, std::string(c.query) == "f.json") << c.query;
    EXPECT_EQ(opened.size(), s.fromFile ? 1u : 0u) << c.query;
  }
  // A name two stations of a source have: refused, the candidates and their ids listed, and
  // no file tried.
  opened.clear();
  try {
    tide::findStation(directory, "Sandy point", file);
    ADD_FAILURE() << "found one of two stations named Sandy Point";
  } catch (const tide::AmbiguousStationError& e) {
    ASSERT_EQ(e.candidates().size(), 2u);
    EXPECT_EQ(e.candidates()[0].id, "s/2");
    EXPECT_EQ(e.candidates()[1].id, "s/3");
    const std::string what = e.what();
    EXPECT_NE(what.find("shipped: 2 stations are named \"Sandy point\""), std::string::npos)
        << what;
    EXPECT_NE(what.find("s/2  Sandy Point"), std::string::npos) << what;
    EXPECT_NE(what.find("s/3  sandy point"), std::string::npos) << what;
  }
  EXPECT_TRUE(opened.empty());
  // Unknown: refused in words, naming the sources asked and what the file's reader said.
  try {
    tide::findStation(directory, "Atlantis", file);
    ADD_FAILURE() << "found Atlantis";
  } catch (const tide::StationFileError& e) {
    EXPECT_STREQ(e.what(),
                 "no station of mine.json and shipped has the id or the name \"Atlantis\", and "
                 "as a file: Atlantis: cannot be opened");
  }
  EXPECT_THROW(tide::findStation(directory, "Atlantis", nullptr), tide::StationFileError);
  // An empty directory: the file alone.
  EXPECT_EQ(tide::findStation(tide::StationDirectory{}, "f.json", file).station.name, "F");
  // The module's and the web service's calls: a search, and the stations near a position.
  tide::StationQuery q;
  q.text = "brest";
  const auto matches = tide::searchStations(directory, q);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(directory.source(matches[1].source).description(), "shipped");
  EXPECT_EQ(tide::nearStations(directory, 50, 0, {}, 3).size(), 3u);
}

TEST(AnalyseRecord, ARecordOfTwoWavesGivesBackTheirConstantsAndItsStation) {
  const auto model = tide::openDataSet(kData);
  const size_t m2 = *tide::findConstituent(*model, "M2"), s2 = *tide::findConstituent(*model, "S2");
  // A month of hourly heights made by the predictor of a station of M2 and S2 about a mean
  // level of 1.25, under the standard formulas at every instant (the analysis's model): the
  // analysis gives the constants back, and names that pace.
  const tide::Station made = tide::readStationText(
      R"({"name": "made", "latitude": 40, "nodal": "formulas", "pace": "every", "z0": 1.25,
          "constituents": [{"name": "M2", "amplitude": 1.1, "phase": 123},
                           {"name": "S2", "amplitude": 0.4, "phase": 200}]})",
      "made.json", *model);
  const tide::TidePredictor p = tide::stationPredictor(*model, made, {}, kJan1, kJan1 + 30);
  std::vector<double> jd, h;
  for (int i = 0; i <= 30 * 24; ++i) {
    jd.push_back(kJan1 + i / 24.0);
    h.push_back(1.25 + p.valueAt(jd.back()));
  }
  h[5] = NAN;  // a missing height is left out
  tide::RecordAnalysisOptions options;
  options.automatic = false;
  options.constituents = {m2, s2};
  options.nodal = tide::Nodal::formulas;
  options.latitude = 40;
  const tide::RecordAnalysis a = tide::analyseRecord(*model, jd, h, options);
  EXPECT_EQ(a.result.samples, jd.size() - 1);
  EXPECT_NEAR(a.result.z0, 1.25, 1e-9);
  ASSERT_EQ(a.result.constituents.size(), 2u);
  // The station it makes holds the same constants, ready to predict from.
  EXPECT_EQ(a.station.nodal, std::optional<std::string>("formulas"));
  EXPECT_EQ(a.station.pace, std::optional<std::string>("every"));
  EXPECT_EQ(tide::stationPrediction(a.station).request.pace, tide::FactorPace::everyTime);
  EXPECT_EQ(a.station.latitude, std::optional<double>(40));
  EXPECT_NEAR(a.station.z0, 1.25, 1e-9);
  ASSERT_EQ(a.station.constituents.size(), 2u);
  const struct {
    size_t index;
    double amplitude, phase;
  } want[] = {{m2, 1.1, 123}, {s2, 0.4, 200}};
  for (size_t i = 0; i < 2; ++i) {
    const tide::StationConstant& k = a.station.constituents[i];
    EXPECT_EQ(k.index, want[i].index);
    EXPECT_NEAR(k.amplitude, want[i].amplitude, 1e-8);
    EXPECT_NEAR(k.phase, want[i].phase, 1e-6);
  }
  // Automatic selection over a month separates M2 and S2 (their synodic period is 14.77 days).
  tide::RecordAnalysisOptions automatic = options;
  automatic.automatic = true;
  automatic.constituents.clear();
  const tide::RecordAnalysis chosen = tide::analyseRecord(*model, jd, h, automatic);
  std::vector<size_t> fitted;
  for (const tide::ConstituentFit& c : chosen.result.constituents) fitted.push_back(c.constituent);
  EXPECT_NE(std::find(fitted.begin(), fitted.end(), m2), fitted.end());
  EXPECT_NE(std::find(fitted.begin(), fitted.end(), s2), fitted.end());
  // Records with nothing to analyse, each said by its kind.
  const std::vector<double> none(jd.size(), NAN);
  std::vector<double> one(jd.size(), NAN);
  one[7] = 1;
  const struct {
    const std::vector<double>* heights;
    tide::RecordSpanError::Kind kind;
  } empty[] = {{&none, tide::RecordSpanError::Kind::noHeight},
               {&one, tide::RecordSpanError::Kind::noTime}};
  for (const auto& c : empty) {
    try {
      tide::analyseRecord(*model, jd, *c.heights, options);
      ADD_FAILURE() << "analysed a record of at most one height";
    } catch (const tide::RecordSpanError& e) {
      EXPECT_EQ(e.kind(), c.kind);
    }
  }
}

namespace {

tide::Station stationOf(const std::string& json) {
  return tide::readStationText(json, "test.json", *tide::openDataSet(kData));
}

const char* kHarbour =
    R"({"id": "test/harbour", "name": "Harbour", "latitude": 50, "nodal": "omit", "z0": 3,
        "chart_datum": "LAT", "datums": {"LAT": 1.5},
        "constituents": [{"name": "M2", "amplitude": 1, "phase": 40}]})";

std::string subordinate(const std::string& height, const std::string& more = "") {
  return R"({"id": "test/creek", "name": "Creek", "latitude": 50, "type": "subordinate", )" + more +
         R"("offsets": {"reference": "test/harbour", "time": {"high": 30, "low": 10}, )" +
         R"("height": )" + height + "}}";
}

}  // namespace

// A subordinate's reference is found by the finder the front end gives, in the subordinate's
// unit; one that names none, whose reference cannot be found or is itself a subordinate is
// refused naming both.
TEST(SecondaryStations, TheReferenceFoundInTheSubordinatesUnitOrRefusedInWords) {
  const tide::Station harbour = stationOf(kHarbour);
  const tide::Station creek =
      stationOf(subordinate(R"({"high": 0.5, "low": 0.1, "type": "fixed"})", R"("units": "ft", )"));
  const tide::StationToPredict found = tide::resolveReference(creek, [&](const std::string& id) {
    EXPECT_EQ(id, "test/harbour");
    return harbour;
  });
  ASSERT_TRUE(found.reference);
  EXPECT_EQ(found.reference->unit, tide::HeightUnit::feet);
  EXPECT_DOUBLE_EQ(found.reference->datums.at("LAT"), 1.5 / tide::kMetresPerFoot);
  EXPECT_DOUBLE_EQ(found.reference->constituents[0].amplitude, 1 / tide::kMetresPerFoot);
  // In metres again: the differences converted, the reference's heights as they were.
  const tide::StationToPredict metres = tide::inUnit(found, tide::HeightUnit::metres);
  EXPECT_NEAR(*metres.station.offsets->highHeight, 0.5 * tide::kMetresPerFoot, 1e-15);
  EXPECT_NEAR(metres.reference->datums.at("LAT"), 1.5, 1e-15);
  // A reference station is returned as it is, without a reference.
  EXPECT_FALSE(tide::resolveReference(harbour, nullptr).reference);
  struct Case {
    tide::ReferenceFinder find;
    const char* said;
  };
  const Case cases[] = {
      {[](const std::string&) -> tide::Station { throw tide::StationFileError("no such file"); },
       "the subordinate station test/creek (Creek): its reference station test/harbour cannot "
       "be found, and its tide is its reference's with its offsets applied (no such file)"},
      {nullptr, "cannot be found"},
      {[&](const std::string&) { return creek; }, "is itself a subordinate station"},
  };
  for (const Case& c : cases) {
    try {
      tide::resolveReference(creek, c.find);
      ADD_FAILURE() << "accepted: " << c.said;
    } catch (const tide::StationFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

// The curve of a subordinate: ratios of heights above the reference's chart datum, the
// heights above the subordinate's chart datum, a ratio without a chart datum refused.
TEST(SecondaryStations, RatiosScaleHeightsAboveTheReferencesChartDatum) {
  const auto model = tide::openDataSet(kData);
  const tide::Station harbour = stationOf(kHarbour);
  const auto find = [&](const std::string&) { return harbour; };
  const tide::StationToPredict creek = tide::resolveReference(
      stationOf(subordinate(R"({"high": 2, "low": 2, "type": "ratio"})")), find);
  const double a = 2460400.5, b = a + 3;
  const tide::StationCurve curve(*model, creek, {}, a, b);
  tide::StationPredictionOptions lat;
  lat.datum = "LAT";
  const tide::StationCurve ref(*model, {harbour, std::nullopt}, lat, a - 1, b + 1);
  EXPECT_TRUE(curve.secondary());
  EXPECT_EQ(curve.reference(), "LAT");
  EXPECT_EQ(curve.referenceStation(), "test/harbour (Harbour)");
  // M2 of about 1 m, 1.5 m above LAT: its high and low waters about 2.5 m and 0.5 m above
  // it, twice those at the subordinate (about mean sea level the lows would be below zero).
  const std::vector<tide::TideExtreme> all = curve.extremes(a, b);
  ASSERT_GE(all.size(), 10u);
  for (const tide::TideExtreme& e : all) {
    const double dt = (e.high ? 30 : 10) / 1440.0;
    EXPECT_NEAR(e.height, 2 * ref.valueAt(e.jd - dt), 1e-9);
    EXPECT_GT(e.height, e.high ? 4.8 : 0.8);
    EXPECT_LT(e.height, e.high ? 5.2 : 1.2);
  }
  // About mean sea level the same ratio would give 2 m and -2 m: not what the offsets mean.
  tide::Station noChart = harbour;
  noChart.chartDatum.clear();
  try {
    const tide::StationCurve refused(
        *model, tide::resolveReference(creek.station, [&](auto&) { return noChart; }), {}, a, b);
    ADD_FAILURE() << "a ratio without a chart datum accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("above its reference's chart datum"), std::string::npos)
        << e.what();
  }
  // A ratio must be above 0: a negative one would turn high water into low.
  for (const char* bad : {R"({"high": -1, "low": 1})", R"({"high": 1, "low": 0})"})
    EXPECT_THROW(tide::secondaryOffsetsOf(*stationOf(subordinate(bad)).offsets),
                 tide::StationFileError)
        << bad;
  // A difference needs none: it adds to heights about mean sea level alike.
  const tide::StationToPredict quay = tide::resolveReference(
      stationOf(subordinate(R"({"high": 0.2, "low": -0.3, "type": "fixed"})")),
      [&](const std::string&) { return noChart; });
  const tide::StationCurve q(*model, quay, {}, a, b);
  EXPECT_EQ(q.reference(), "MSL");
  const tide::StationCurve msl(*model, {noChart, std::nullopt}, {}, a - 1, b + 1);
  for (const tide::TideExtreme& e : q.extremes(a, b))
    EXPECT_NEAR(e.height, msl.valueAt(e.jd - (e.high ? 30 : 10) / 1440.0) + (e.high ? 0.2 : -0.3),
                1e-9);
}
