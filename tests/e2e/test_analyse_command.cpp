// `helixor analyse` as a user runs it: a record predicted by the suite from known constants
// analysed back to them under every nodal convention, its JSON read back as the
// prediction's station file; a noisy record with 30 % gaps and uneven steps against the
// complete one; bad rows refused with their line numbers and nothing written; the plots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/e2e.h"
#include "../support/files.h"
#include "../support/png_file.h"
#include "batch/station.h"
#include "batch/times.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/library_constituents.h"
#include "predicted_series.h"

using namespace testing_support;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";
constexpr double kJd2024 = 2460310.5;  // 2024-01-01T00:00Z

RunResult analyse(const TempDir& dir, const std::string& arguments) {
  return runBuilt(dir, "helixor analyse " + arguments);
}

const tide::ConstituentModel& model() {
  static const tide::ConstituentModel m = [] {
    tide::tidefile::DirectoryFiles files(kData);
    return tide::readLibraryConstituentModel(files);
  }();
  return m;
}

std::string timeText(double jd) {
  return batch::formatUtc(
      batch::Instant(std::chrono::seconds(std::llround((jd - 2440587.5) * 86400))));
}

// A mixed tide with a shallow-water compound, as a station file would give it.
const std::vector<KnownConstant> kConstants = {
    {"M2", 1.20, 40},  {"S2", 0.40, 80},  {"N2", 0.25, 20},   {"K2", 0.11, 82},
    {"K1", 0.35, 200}, {"O1", 0.25, 170}, {"P1", 0.115, 198}, {"Q1", 0.05, 160},
    {"M4", 0.03, 300}, {"MS4", 0.02, 10}, {"SA", 0.08, 210},  {"MM", 0.02, 50},
};
const char* kConstantList = "M2,S2,N2,K2,K1,O1,P1,Q1,M4,MS4,SA,MM";
constexpr double kZ0 = 2.5, kLatitude = 47.6;

std::vector<double> hourly(double days) {
  std::vector<double> t;
  for (double h = 0; h <= days * 24; ++h) t.push_back(kJd2024 + h / 24);
  return t;
}

std::string csvOf(const std::vector<double>& t, const std::vector<double>& h) {
  std::string out = "time,height\n";
  for (size_t i = 0; i < t.size(); ++i)
    out += timeText(t[i]) + "," + (std::isnan(h[i]) ? "NaN" : std::to_string(h[i])) + "\n";
  return out;
}

// Angles a and b apart, degrees in [0, 180].
double angleApart(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360 - d);
}

TEST(AnalyseCommand, RoundTripOfThePredictionUnderEveryConvention) {
  const std::vector<double> t = hourly(369);
  for (const char* nodal : {"satellites", "omit", "fixed", "formulas"}) {
    SCOPED_TRACE(nodal);
    std::vector<double> h = predictedHeights(model(), kConstants, kZ0, nodal, kLatitude, t);
    // Heights written with 1e-9 m: the round trip is not limited by the text.
    std::string csv = "time,height\n";
    char line[96];
    for (size_t i = 0; i < t.size(); ++i) {
      std::snprintf(line, sizeof line, "%s,%.9f\n", timeText(t[i]).c_str(), h[i]);
      csv += line;
    }
    TempDir dir;
    dir.write("gauge.csv", csv);
    const RunResult r =
        analyse(dir, std::string("--observations gauge.csv --latitude ") +
                         std::to_string(kLatitude) + " --nodal " + nodal + " --constituents " +
                         kConstantList + " --longitude -122.3 --format json --output station.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const batch::Station s = batch::readStationFile(dir.file("station.json"), model(),
                                                    batch::StationReadOptions{true, {}, {}});
    EXPECT_EQ(s.name, "gauge");
    ASSERT_TRUE(s.nodal.has_value());
    EXPECT_EQ(*s.nodal, nodal);
    ASSERT_TRUE(s.latitude.has_value());
    EXPECT_NEAR(*s.latitude, kLatitude, 1e-12);
    EXPECT_NEAR(s.z0, kZ0, 1e-6);
    ASSERT_EQ(s.constituents.size(), kConstants.size());
    for (const KnownConstant& k : kConstants) {
      const auto c =
          std::find_if(s.constituents.begin(), s.constituents.end(),
                       [&](const batch::StationConstituent& x) { return x.name == k.name; });
      ASSERT_NE(c, s.constituents.end()) << k.name;
      EXPECT_NEAR(c->amplitude, k.amplitude, 1e-6 * k.amplitude + 2e-9) << k.name;
      EXPECT_LE(angleApart(c->phase, k.phase), 1e-4) << k.name;
    }
    // And `helixor predict` takes the file: its heights (about Z0) are the record's (4.5e-9 m
    // apart, measured; the record is written to 1e-9 m).
    const CommandResult p =
        runCommand("cd " + dir.path() + " && " + kBin +
                   "/helixor predict --station station.json --from 2024-01-01T00:00:00Z "
                   "--to 2024-01-11T00:00:00Z --step 1h");
    ASSERT_EQ(p.status, 0);
    const auto rows = readCsv(p.out);
    ASSERT_EQ(rows.size(), 242u);
    for (size_t i = 1; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i][0], timeText(t[i - 1]));
      EXPECT_NEAR(std::stod(rows[i][1]) + s.z0, h[i - 1], 1e-7) << rows[i][0];
    }
    // The intervals of a noiseless record are those of its rounding: far below the values.
    const nlohmann::json j = nlohmann::json::parse(readFile(dir.file("station.json")));
    EXPECT_GT(j["statistics"]["variance_explained"].get<double>(), 1 - 1e-12);
    EXPECT_EQ(j["statistics"]["samples"].get<double>(), static_cast<double>(t.size()));
    for (const auto& c : j["constituents"]) {
      EXPECT_LT(c["amplitude_ci"].get<double>(), 1e-6) << c["name"];
      EXPECT_GT(c["snr"].get<double>(), 1e6) << c["name"];
    }
  }
}

// Times as most programs write them, with a fraction of a second, with Z or an offset: the
// same record whatever the form, and a fraction kept, not rounded off (half a second is
// 0.004 degrees of M2).
TEST(AnalyseCommand, TimesWithFractionsOfASecondAndOffsetsAreRead) {
  const std::vector<double> t = hourly(60);
  const std::vector<double> h =
      predictedHeights(model(), kConstants, kZ0, "formulas", kLatitude, t);
  auto withoutZ = [](double jd) {
    const std::string text = timeText(jd);
    return text.substr(0, text.size() - 1);
  };
  std::string forms[3] = {"time,height\n", "time,height\n", "time,height\n"};
  char height[48];
  for (size_t i = 0; i < t.size(); ++i) {
    std::snprintf(height, sizeof height, ",%.9f\n", h[i]);
    forms[0] += timeText(t[i]) + height;
    forms[1] += withoutZ(t[i]) + ".000Z" + height;
    forms[2] += withoutZ(t[i] + 1.0 / 24) + ".000+01:00" + height;
  }
  const std::string options = " --latitude " + std::to_string(kLatitude) +
                              " --nodal formulas --constituents M2,S2,N2,K1,O1";
  std::string outputs[3];
  for (int k = 0; k < 3; ++k) {
    TempDir dir;
    dir.write("gauge.csv", forms[k]);
    const RunResult r = analyse(dir, "--observations gauge.csv" + options);
    ASSERT_EQ(r.status, 0) << k << ": " << r.err;
    outputs[k] = r.out;
  }
  EXPECT_EQ(outputs[1], outputs[0]);
  EXPECT_EQ(outputs[2], outputs[0]);
  // Heights at half a second past each hour, so written: the constants come back.
  std::vector<double> late;
  for (double x : t) late.push_back(x + 0.5 / 86400);
  const std::vector<KnownConstant> known = {kConstants[0], kConstants[1], kConstants[2],
                                            kConstants[4], kConstants[5]};  // M2 S2 N2 K1 O1
  const std::vector<double> hl = predictedHeights(model(), known, kZ0, "formulas", kLatitude, late);
  std::string csv = "time,height\n";
  for (size_t i = 0; i < late.size(); ++i) {
    std::snprintf(height, sizeof height, ",%.9f\n", hl[i]);
    csv += withoutZ(t[i]) + ".5Z" + height;
  }
  TempDir dir;
  dir.write("gauge.csv", csv);
  const RunResult r = analyse(
      dir,
      "--observations gauge.csv --longitude -122.3 --output station.json --format json" + options);
  ASSERT_EQ(r.status, 0) << r.err;
  const batch::Station s = batch::readStationFile(dir.file("station.json"), model(),
                                                  batch::StationReadOptions{true, {}, {}});
  ASSERT_EQ(s.constituents.size(), known.size());
  for (const KnownConstant& k : known) {
    const auto c =
        std::find_if(s.constituents.begin(), s.constituents.end(),
                     [&](const batch::StationConstituent& x) { return x.name == k.name; });
    ASSERT_NE(c, s.constituents.end()) << k.name;
    EXPECT_NEAR(c->amplitude, k.amplitude, 1e-6) << k.name;
    EXPECT_LE(angleApart(c->phase, k.phase), 1e-4) << k.name;
  }
}

TEST(AnalyseCommand, GapsAndUnevenStepsGiveTheCompleteRecordsConstantsWithinTheirIntervals) {
  std::mt19937 random(20240101);
  std::normal_distribution<double> noise(0, 0.05);
  std::uniform_int_distribution<int> jitter(-900, 900);  // seconds
  std::vector<double> t = hourly(369);
  for (double& x : t) x += jitter(random) / 86400.0;
  std::vector<double> h = predictedHeights(model(), kConstants, kZ0, "satellites", kLatitude, t);
  for (double& x : h) x += noise(random);
  // 30 % missing in blocks: 12 blocks of 9.225 days, some rows absent, some NaN, some
  // written with the marker.
  std::vector<double> tg, hg;
  std::string gapped = "time,height\n";
  size_t missing = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const double day = std::fmod((t[i] - kJd2024), 30.75);
    const bool inGap = day >= 30.75 * 0.7;
    const int block = static_cast<int>((t[i] - kJd2024) / 30.75);
    if (inGap && block % 3 == 0) continue;  // absent
    gapped += timeText(t[i]) + ",";
    if (inGap) {
      ++missing;
      gapped += block % 3 == 1 ? "NaN" : "-99";
    } else {
      gapped += std::to_string(h[i]);
    }
    gapped += "\n";
  }
  TempDir dir;
  dir.write("full.csv", csvOf(t, h));
  dir.write("gapped.csv", gapped);
  const std::string common = std::string(" --latitude 47.6 --constituents ") + kConstantList +
                             " --longitude -122.3 --format json";
  const RunResult full = analyse(dir, "--observations full.csv" + common);
  const RunResult gaps = analyse(dir, "--observations gapped.csv --missing -99" + common);
  ASSERT_EQ(full.status, 0) << full.err;
  ASSERT_EQ(gaps.status, 0) << gaps.err;
  const nlohmann::json f = nlohmann::json::parse(full.out), g = nlohmann::json::parse(gaps.out);
  EXPECT_EQ(g["statistics"]["missing"].get<double>(), static_cast<double>(missing));
  const double used = g["statistics"]["samples"].get<double>();
  EXPECT_NEAR(used / static_cast<double>(t.size()), 0.7, 0.01);
  ASSERT_EQ(f["constituents"].size(), g["constituents"].size());
  for (size_t i = 0; i < f["constituents"].size(); ++i) {
    const auto& a = f["constituents"][i];
    const auto& b = g["constituents"][i];
    SCOPED_TRACE(a["name"].get<std::string>());
    EXPECT_LE(std::fabs(a["amplitude"].get<double>() - b["amplitude"].get<double>()),
              b["amplitude_ci"].get<double>());
    EXPECT_LE(angleApart(a["phase"].get<double>(), b["phase"].get<double>()),
              b["phase_ci"].get<double>());
    // Fewer samples, wider intervals: by about sqrt(1 / 0.7) for white noise.
    const double widening = b["amplitude_ci"].get<double>() / a["amplitude_ci"].get<double>();
    EXPECT_GT(widening, 1.0);
    EXPECT_LT(widening, 2.0);
  }
  // The notes say what was left out, with the first lines.
  const std::string notes = g["statistics"]["notes"].dump();
  EXPECT_NE(notes.find(std::to_string(missing) + " of "), std::string::npos) << notes;
}

TEST(AnalyseCommand, BadRowsAreRefusedWithTheirLinesAndNothingWritten) {
  TempDir dir;
  dir.write("bad.csv",
            "time,height\n2024-01-01T00:00:00Z,1\n2024-01-01T01:00:00Z,x\n"
            "2024-13-01T02:00:00Z,1\n2024-01-01T03:00:00Z,1\n");
  dir.write("back.csv",
            "time,height\n2024-01-01T00:00:00Z,1\n2024-01-01T01:00:00Z,1\n"
            "2024-01-01T00:30:00Z,1\n");
  struct Case {
    std::string arguments, message;
    int status;
  } cases[] = {
      {"--observations bad.csv --latitude 45", "bad.csv: 2 rows cannot be read:\n  line 3:", 1},
      {"--observations bad.csv --latitude 45", "\n  line 4:", 1},
      {"--observations back.csv --latitude 45", "back.csv: line 4: the time", 1},
      {"--observations none.csv --latitude 45", "none.csv: cannot be opened", 1},
      {"--observations . --latitude 45", ".: is a directory", 1},
      {"--observations bad.csv", "--latitude is required", 64},
      {"--observations bad.csv --latitude 0", "--latitude must not be 0", 64},
      {"--observations bad.csv --latitude 45 --nodal moon", "--nodal must be", 64},
      {"--observations bad.csv --latitude 45 --constituents M2,XX9", "has no XX9", 64},
      {"--observations bad.csv --latitude 45 --rayleigh -1", "--rayleigh", 64},
      {"--observations bad.csv --latitude 45 --tz Mars/Olympus", "--tz", 64},
      {"--observations bad.csv --latitude 45 --plot out.gif", "--plot", 64},
      {"--observations bad.csv --latitude 45 --plot out.png.txt", "not a .png or .svg file", 64},
  };
  for (const Case& c : cases) {
    const RunResult r = analyse(
        dir, c.arguments + " --output out.json" +
                 (c.arguments.find("--plot") == std::string::npos ? " --plot out.png" : ""));
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
    EXPECT_TRUE(filesIn(dir.path()).size() == 3u) << c.arguments << ": something was written";
  }
  // A record too short for its unknowns: M2, S2 and N2 and Z0 from 4 samples.
  dir.write("short.csv", csvOf(hourly(0.125), std::vector<double>(4, 1.0)));
  const RunResult r =
      analyse(dir, "--observations short.csv --latitude 45 --constituents M2,S2,N2");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("short.csv: "), std::string::npos) << r.err;
  // A record that separates no constituent: refused in words, nothing written.
  dir.write("two.csv", "time,height\n2024-01-01T00:00:00Z,1\n2024-01-01T01:00:00Z,2\n");
  for (const char* format : {"csv", "json", "text"}) {
    const RunResult none = analyse(dir, std::string("--observations two.csv --latitude 45 ") +
                                            "--rayleigh 1e9 --output none.out --format " + format);
    EXPECT_EQ(none.status, 1) << format;
    EXPECT_NE(none.err.find("two.csv: a record of 1 hour separates no constituent by the Rayleigh "
                            "criterion with factor 1e+09"),
              std::string::npos)
        << none.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.out"))) << format;
  }
}

TEST(AnalyseCommand, AutoSelectionInferenceTextAndPlots) {
  const std::vector<double> t = hourly(30);
  const std::vector<double> h =
      predictedHeights(model(), kConstants, kZ0, "satellites", kLatitude, t);
  TempDir dir;
  dir.write("month.csv", csvOf(t, h));
  // A month separates M2 from S2 but not K2 from S2, nor P1 from K1: with --infer they are
  // named with what they were inferred from.
  const RunResult j = analyse(
      dir, "--observations month.csv --latitude 47.6 --longitude -122.3 --infer --format json");
  ASSERT_EQ(j.status, 0) << j.err;
  const nlohmann::json s = nlohmann::json::parse(j.out);
  std::map<std::string, nlohmann::json> by;
  for (const auto& c : s["constituents"]) by[c["name"].get<std::string>()] = c;
  for (const char* name : {"M2", "S2", "N2", "K1", "O1"}) EXPECT_TRUE(by.count(name)) << name;
  ASSERT_TRUE(by.count("K2") && by.count("P1")) << j.out;
  EXPECT_EQ(by["K2"]["inferred_from"], "S2");
  EXPECT_EQ(by["P1"]["inferred_from"], "K1");
  EXPECT_FALSE(by["M2"].contains("inferred_from"));
  // The text report says the variance explained and the residual.
  const RunResult text = analyse(dir, "--observations month.csv --latitude 47.6 --format text");
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* part : {"Variance explained: ", "Residual: RMS ", "M2 ", "Z0 = "})
    EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
  // CSV: the documented columns; the notes, which it has no room for, on standard error.
  std::string withGap = csvOf(t, h);
  const size_t at = withGap.find("2024-01-02T00:00:00Z,");
  withGap.replace(withGap.find(',', at) + 1, withGap.find('\n', at) - withGap.find(',', at) - 1,
                  "NaN");
  dir.write("month.csv", withGap);
  const RunResult csv = analyse(dir, "--observations month.csv --latitude 47.6 --plot fit.png");
  EXPECT_NE(csv.err.find("note: 1 of 721 rows have no height and are left out (lines 26)"),
            std::string::npos)
      << csv.err;
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = readCsv(csv.out);
  ASSERT_GT(rows.size(), 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"name", "speed", "amplitude", "phase",
                                               "amplitude_ci", "phase_ci", "amplitude_ci_coloured",
                                               "phase_ci_coloured", "snr"}));
  if (haveFont()) {
    for (const char* png : {"fit.png", "fit-amplitudes.png"}) {
      const DecodedPng p = decodePng(dir.file(png));
      EXPECT_EQ(p.width, 1600) << png;
      EXPECT_EQ(p.height, 600) << png;
    }
  }
}

// A year of hourly heights whose first and last two days are lost: 361 days, short of the
// year that the Rayleigh criterion asks for SA beside Z0, S1 beside K1, T2 and R2 beside S2.
// They are kept within the criterion's tolerance, and the notes say so.
TEST(AnalyseCommand, AYearShortByAFewDaysKeepsTheAnnualConstituentsAndSaysSo) {
  std::vector<KnownConstant> constants = kConstants;
  constants.insert(constants.end(), {{"S1", 0.01, 30}, {"T2", 0.024, 75}, {"R2", 0.004, 90}});
  const std::vector<double> t = hourly(365);
  std::vector<double> h = predictedHeights(model(), constants, kZ0, "satellites", kLatitude, t);
  for (size_t i = 0; i < h.size(); ++i)
    if (t[i] < kJd2024 + 2 || t[i] > kJd2024 + 363) h[i] = NAN;
  TempDir dir;
  dir.write("year.csv", csvOf(t, h));
  const RunResult r = analyse(dir, "--observations year.csv --latitude 47.6");
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::vector<std::string>> by;
  for (const auto& row : readCsv(r.out)) by[row[0]] = row;
  for (const KnownConstant& k : constants) {
    ASSERT_TRUE(by.count(k.name)) << k.name << "\n" << r.out;
    EXPECT_NEAR(std::stod(by[k.name][2]), k.amplitude, 1e-4) << k.name;
  }
  const size_t note = r.err.find(
      " kept: the record is up to 1.2 % shorter than the Rayleigh "
      "criterion asks to separate them (5 % allowed)");
  ASSERT_NE(note, std::string::npos) << r.err;
  const std::string line = r.err.substr(r.err.rfind("note: ", note));
  for (const char* name : {"SA", "S1", "T2", "R2"})
    EXPECT_NE(line.substr(0, line.find('\n')).find(name), std::string::npos) << name << line;
}

// A numeric missing-value marker matches the rows that write the number otherwise: -999.0
// rows are missing, not heights of -999 m.
TEST(AnalyseCommand, ANumericMissingMarkerMatchesEverySpellingOfItsNumber) {
  const std::vector<double> t = hourly(30);
  const std::vector<double> h = predictedHeights(model(), {{"M2", 1.04, 40}, {"K1", 0.3, 200}}, kZ0,
                                                 "satellites", kLatitude, t);
  std::string csv = "\xEF\xBB\xBFtime,height\n";  // and a byte-order mark before the header
  for (size_t i = 0; i < t.size(); ++i)
    csv += timeText(t[i]) + "," +
           (i % 10 == 3 ? (i % 20 == 3 ? "-999.0" : "-999") : std::to_string(h[i])) + "\n";
  TempDir dir;
  dir.write("gauge.csv", csv);
  const RunResult r =
      analyse(dir, "--observations gauge.csv --latitude 47.6 --missing -999 --constituents M2,K1");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rows = readCsv(r.out);
  ASSERT_EQ(rows.size(), 3u) << r.out;
  EXPECT_EQ(rows[1][0], "M2");
  EXPECT_NEAR(std::stod(rows[1][2]), 1.04, 1e-5);
  EXPECT_NE(r.err.find("note: 72 of 721 rows have no height"), std::string::npos) << r.err;
}

// The station file holds the position the user gave: without --longitude it has none, and
// the prediction takes it.
TEST(AnalyseCommand, TheStationFileNeedsNoLongitude) {
  const std::vector<double> t = hourly(30);
  const std::vector<double> h = predictedHeights(model(), {{"M2", 1.2, 40}, {"K1", 0.3, 200}}, kZ0,
                                                 "satellites", kLatitude, t);
  TempDir dir;
  dir.write("gauge.csv", csvOf(t, h));
  const RunResult r = analyse(dir,
                              "--observations gauge.csv --latitude 47.6 --constituents M2,K1 "
                              "--format json --output station.json");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(readFile(dir.file("station.json")));
  EXPECT_FALSE(j.contains("longitude"));
  EXPECT_EQ(j["latitude"].get<double>(), 47.6);
  const batch::Station s = batch::readStationFile(dir.file("station.json"), model());
  EXPECT_FALSE(s.longitude.has_value());
  const CommandResult p =
      runCommand("cd " + dir.path() + " && " + kBin +
                 "/helixor predict --station station.json --from 2024-01-01T00:00:00Z "
                 "--to 2024-01-02T00:00:00Z --step 1h");
  ASSERT_EQ(p.status, 0);
  const auto rows = readCsv(p.out);
  ASSERT_EQ(rows.size(), 26u);
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_NEAR(std::stod(rows[i][1]) + s.z0, h[i - 1], 1e-5) << rows[i][0];
}

// --plot takes what the prediction's --plot takes: .png or .svg in any letter case; the
// amplitudes go beside it in the same format.
TEST(AnalyseCommand, PlotsAsPngOrSvgInAnyLetterCase) {
  const std::vector<double> t = hourly(30);
  const std::vector<double> h = predictedHeights(model(), {{"M2", 1.2, 40}, {"K1", 0.3, 200}}, kZ0,
                                                 "satellites", kLatitude, t);
  TempDir dir;
  dir.write("gauge.csv", csvOf(t, h));
  const RunResult svg = analyse(dir, "--observations gauge.csv --latitude 47.6 --plot fit.svg");
  ASSERT_EQ(svg.status, 0) << svg.err;
  for (const char* file : {"fit.svg", "fit-amplitudes.svg"})
    EXPECT_NE(readFile(dir.file(file)).find("<svg"), std::string::npos) << file;
  if (haveFont()) {
    const RunResult png = analyse(dir, "--observations gauge.csv --latitude 47.6 --plot FIT.PNG");
    ASSERT_EQ(png.status, 0) << png.err;
    for (const char* file : {"FIT.PNG", "FIT-amplitudes.PNG"})
      EXPECT_EQ(decodePng(dir.file(file)).width, 1600) << file;
  }
}

}  // namespace

namespace {

// The peer's year-long hourly predictions of three database stations analysed back to the
// database's constants with the formulas (tests/fixtures/peer/analysis.md gives every
// difference). For the constituents whose peer nodal corrections the fixtures' README
// documents, the fit may depart from the database by what those corrections depart from
// the formulas (f by df: an amplitude error up to df H; u by du degrees) plus the fit's
// interval, which holds what the rest of the two conventions leave in the record: the
// larger of the white and the coloured one, since that residual gathers in the bands of
// the constituents the conventions differ on (the diurnal band at Seattle: 2.3 times the
// mean power).
TEST(AnalyseCommand, ThePeersYearOfPredictionsGivesTheDatabasesConstants) {
  const std::map<std::string, std::pair<double, double>> documented = {
      {"M2", {4.0e-4, 0.04}}, {"N2", {4.0e-4, 0.06}},  {"K2", {9.6e-4, 0.10}},
      {"K1", {1.8e-4, 0.02}}, {"O1", {1.0e-2, 0.10}},  {"Q1", {1.0e-2, 0.10}},
      {"M4", {8.3e-4, 0.08}}, {"MS4", {4.0e-4, 0.04}}, {"MM", {7.4e-2, 0.01}},
      {"MF", {8.5e-2, 0.15}}, {"S2", {0, 0.0005}},     {"P1", {0, 0.0005}},
      {"SA", {0, 0.0005}}};
  const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/fixtures/peer/";
  for (const char* file :
       {"noaa_9447130.json", "noaa_9455920.json", "ticon_karumba_63580_aus_bom.json"}) {
    SCOPED_TRACE(file);
    const nlohmann::json year = nlohmann::json::parse(readFile(fixtures + "year/" + file));
    const nlohmann::json record = nlohmann::json::parse(
        readFile(fixtures + year["station_file"].get<std::string>()))["station"];
    const double start = kJd2024, step = year["step_seconds"].get<double>() / 86400;
    ASSERT_EQ(year["start"], "2024-01-01T00:00:00Z");
    std::string csv = "time,height\n";
    for (size_t k = 0; k < year["heights"].size(); ++k)
      csv += timeText(start + static_cast<double>(k) * step) + "," +
             nlohmann::json(year["heights"][k].get<double>()).dump() + "\n";
    std::vector<nlohmann::json> kept;
    std::string names;
    for (const auto& c : record["harmonic_constituents"])
      if (tide::findConstituent(model(), c["name"].get<std::string>())) {
        kept.push_back(c);
        names += (names.empty() ? "" : ",") + c["name"].get<std::string>();
      }
    TempDir dir;
    dir.write("year.csv", csv);
    const RunResult r =
        analyse(dir, "--observations year.csv --nodal formulas --format json --latitude " +
                         nlohmann::json(record["latitude"]).dump() + " --longitude " +
                         nlohmann::json(record["longitude"]).dump() + " --constituents " + names);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json fit = nlohmann::json::parse(r.out);
    ASSERT_EQ(fit["constituents"].size(), kept.size());
    EXPECT_GT(fit["statistics"]["variance_explained"].get<double>(), 0.999);
    size_t checked = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
      std::string name = kept[i]["name"].get<std::string>();
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      const auto d = documented.find(name);
      const double H = kept[i]["amplitude"].get<double>();
      if (d == documented.end() || H < 0.01) continue;
      const nlohmann::json& g = fit["constituents"][i];
      SCOPED_TRACE(name);
      const double ciA =
          std::max(g["amplitude_ci"].get<double>(), g["amplitude_ci_coloured"].get<double>());
      const double ciG =
          std::max(g["phase_ci"].get<double>(), g["phase_ci_coloured"].get<double>());
      EXPECT_LE(std::fabs(g["amplitude"].get<double>() - H), d->second.first * H + ciA);
      EXPECT_LE(angleApart(g["phase"].get<double>(), kept[i]["phase"].get<double>()),
                d->second.second + ciG);
      ++checked;
    }
    EXPECT_GE(checked, 9u);
  }
}

}  // namespace
