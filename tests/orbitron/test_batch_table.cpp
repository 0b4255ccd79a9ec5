// orbitron table: the node sweep gives the very points the plot draws, the date form the
// formula factors of that instant, names chosen as the menu chooses them, and the node
// range taken from FROM to TO inclusive in either direction.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/explorer_fixtures.h"
#include "../support/session.h"
#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/constituent_model.h"
#include "orbitron/batch_command.h"

using namespace tide;
using namespace orbitron;

using testing_support::readCsv;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

std::string batch(std::vector<std::string> args) {
  TempDir dir;
  args.insert(args.begin(), {"orbitron", "table"});
  args.insert(args.end(), {"--output", dir.file("out")});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  EXPECT_EQ(runOrbitronBatch(static_cast<int>(argv.size()), argv.data()), 0);
  return readFile(dir.file("out"));
}

}  // namespace

TEST(OrbitronBatch, NodeRowsAreThePointsThePlotDraws) {
  for (int16_t k : {int16_t{1}, int16_t{4}, int16_t{18}, int16_t{33}}) {  // M2, K1, M1, L2
    SCOPED_TRACE(k);
    testing_support::PlotBench bench;
    const double scale = 2.5, interval = 7.5;
    ASSERT_EQ(bench.plot(scale, interval, k), 48);
    const auto rows =
        readCsv(batch({"--node", "0:352.5:7.5", "--constituents", bench.table.entry[k].name}));
    ASSERT_EQ(rows.size(), 49u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"n", "number", "name", "f", "u", "speed", "doodson"}));
    double n = 0;
    for (size_t r = 1; r < rows.size(); ++r, n += interval) {
      EXPECT_EQ(std::stod(rows[r][0]), n);
      EXPECT_EQ(rows[r][1], std::to_string(k));
      EXPECT_EQ(rows[r][2], bench.table.entry[k].name);
      const double u = std::stod(rows[r][4]);
      EXPECT_GT(u, -180);
      EXPECT_LE(u, 180);
      int x, y;
      ASSERT_TRUE(nodeVectorPixel(plotGeometry(scale), std::stod(rows[r][3]),
                                  u * tide::trig::kRadiansPerDegree, x, y));
      EXPECT_EQ(bench.screen().pixel(x, y), bench.screen().foreground()) << "N = " << n;
    }
  }
}

TEST(OrbitronBatch, DateRowsAreTheFormulaFactorsAtZeroHours) {
  const nlohmann::json j = nlohmann::json::parse(
      batch({"--date", "1987-06-15", "--constituents", "k1,M2,mm", "--format", "json"}));
  const double jd = 2446961.5;  // 1987 June 15, 0 h
  EXPECT_EQ(j["program"], "orbitron");
  EXPECT_EQ(j["date"]["date"], "1987/06/15");
  EXPECT_EQ(j["date"]["jd"].get<double>(), jd);
  StandardConstituentTable t;
  loadStandardNames(t);
  computeStandardFactors(t, elementsAt(CaseInstants::at(jd)));
  const int chosen[] = {4, 1, 20};
  ASSERT_EQ(j["constituents"].size(), 3u);
  for (int r = 0; r < 3; ++r) {
    const nlohmann::json& c = j["constituents"][r];
    const StandardConstituent& s = t.entry[chosen[r]];
    EXPECT_EQ(c["number"].get<int>(), chosen[r]);
    EXPECT_EQ(c["name"], s.name);
    EXPECT_EQ(c["f"].get<double>(), s.f);
    // Degrees in (-180, 180]: the formula's u, 0 to 360, less a turn above 180.
    const double u = s.u * tide::trig::kDegreesPerRadian;
    EXPECT_EQ(c["u"].get<double>(), u > 180 ? u - 360 : u) << "degrees";
  }
  // In mid-1987 the node was near 0 degrees (it passed the equinox in 1987): f(M2) at its
  // least, about 0.963, and f(K1), f(MM) near their extremes.
  EXPECT_NEAR(j["constituents"][1]["f"].get<double>(), 0.963, 0.003);
  EXPECT_NEAR(j["constituents"][0]["f"].get<double>(), 1.11, 0.01);
  EXPECT_NEAR(j["constituents"][2]["f"].get<double>(), 0.87, 0.01);

  const auto all = readCsv(batch({"--date", "1987/06/15"}));
  ASSERT_EQ(all.size(), 38u);
  EXPECT_EQ(all[0], (std::vector<std::string>{"number", "name", "f", "u", "speed", "doodson"}));
  for (int k = 1; k <= 37; ++k) EXPECT_EQ(all[k][1], t.entry[k].name);
}

TEST(OrbitronBatch, NodeRangeRunsFromFromToToIncluded) {
  struct Case {
    const char* range;
    std::vector<double> nodes;
  };
  for (const Case& c : {Case{"10:-10:-5", {10, 5, 0, -5, -10}}, Case{"45:45:1", {45}},
                        Case{"0:1:0.25", {0, 0.25, 0.5, 0.75, 1}}}) {
    SCOPED_TRACE(c.range);
    const auto rows = readCsv(batch({"--node", c.range}));
    ASSERT_EQ(rows.size(), 1 + 37 * c.nodes.size());
    for (size_t r = 0; r < c.nodes.size(); ++r)
      for (int k = 0; k < 37; ++k) EXPECT_EQ(std::stod(rows[1 + 37 * r + k][0]), c.nodes[r]);
  }
  // A step that does not divide the range exactly by the repeated sum still reaches TO.
  const auto tenths = readCsv(batch({"--node", "0:1:0.1", "--constituents", "M2"}));
  ASSERT_EQ(tenths.size(), 12u);
  EXPECT_NEAR(std::stod(tenths[11][0]), 1, 1e-12);
}

// The identity columns of every row are those of the shipped data files' constituent of the
// same name, in CSV and JSON, by date and over the node.
TEST(OrbitronBatch, RowsCarryTheDataFilesSpeedAndDoodsonNumber) {
  tidefile::DirectoryFiles files(std::string(SUITE_SOURCE_DIR) + "/data");
  const ConstituentModel model = readConstituentModel(files);
  auto identityOf = [&](const std::string& name) {
    for (size_t i = 0; i < model.size(); ++i)
      if (model.identity(i).name == name) return model.identity(i);
    ADD_FAILURE() << "the data files lack " << name;
    return ConstituentIdentity{};
  };
  const auto byDate = readCsv(batch({"--date", "2001-03-04"}));
  const auto byNode = readCsv(batch({"--node", "0:90:90"}));
  ASSERT_EQ(byDate.size(), 38u);
  ASSERT_EQ(byNode.size(), 1u + 2 * 37);
  for (int k = 1; k <= 37; ++k) {
    const ConstituentIdentity id = identityOf(byDate[k][1]);
    SCOPED_TRACE(id.name);
    EXPECT_EQ(std::stod(byDate[k][4]), id.speed);
    EXPECT_EQ(byDate[k][5], id.doodson);
    for (size_t row : {size_t(k), size_t(k + 37)}) {
      EXPECT_EQ(byNode[row][2], id.name);
      EXPECT_EQ(std::stod(byNode[row][5]), id.speed);
      EXPECT_EQ(byNode[row][6], id.doodson);
    }
  }
  const nlohmann::json date = nlohmann::json::parse(
      batch({"--date", "2001-03-04", "--constituents", "S6,L2", "--format", "json"}));
  const nlohmann::json node = nlohmann::json::parse(
      batch({"--node", "10:10:1", "--constituents", "S6,L2", "--format", "json"}));
  for (const nlohmann::json& rows : {date["constituents"], node["rows"]}) {
    ASSERT_EQ(rows.size(), 2u);
    for (const nlohmann::json& c : rows) {
      const ConstituentIdentity id = identityOf(c["name"]);
      EXPECT_EQ(c["speed"].get<double>(), id.speed);
      EXPECT_EQ(c["doodson_numbers"].get<std::vector<int>>(),
                std::vector<int>(id.k.begin(), id.k.end()));
      if (id.doodson.empty())
        EXPECT_TRUE(c["doodson"].is_null()) << id.name;  // S6: h's -6 has no digit
      else
        EXPECT_EQ(c["doodson"], id.doodson);
    }
  }
  EXPECT_TRUE(date["constituents"][0]["doodson"].is_null());
  EXPECT_EQ(date["constituents"][1]["doodson"], "265.455");  // L2: 2 tau + s - p
}
