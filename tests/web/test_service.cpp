// The tide service answered in process: each endpoint gives the batch command's JSON for
// the same request (the same shapes and numbers, the command run as a user runs it), a
// station in feet converts to metres by the international foot, every refusal is 4xx with
// a JSON body naming the parameter, spans and point counts are bounded, no request reads
// a file, and the OpenAPI document lists every endpoint and answers its examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../support/e2e.h"
#include "../support/files.h"
#include "helixor/core/usecases/data_set.h"
#include "platform/install_paths.h"
#include "web/service.h"

using namespace testing_support;
using nlohmann::json;

namespace {

const std::string kSource = SUITE_SOURCE_DIR;
const std::string kNewYork = kSource + "/tests/fixtures/peer/stations/noaa_8518750.json";
const std::string kFootport = kSource + "/tests/web/fixtures/footport.json";
const std::string kTwins = kSource + "/tests/web/fixtures/twins.json";
// Estes Head, a reference current station (bin 11), the open tide database's record.
const std::string kEstesHead = kSource + "/tests/fixtures/peer/currents/noaa_EPT0003_11.json";
const std::string kRotary = kSource + "/tests/web/fixtures/rotary.json";

const web::Service& service() {
  static const web::Service s = [] {
    std::string whyNone;
    web::ServiceData data;
    const std::string dataDirectory = pc::installedDataDirectory(whyNone);
    data.model = tide::openDataSet(dataDirectory);
    // The shipped catalogue after the fixtures, as the service is started.
    data.stations = web::serviceDirectory({kNewYork, kFootport, kTwins, kEstesHead, kRotary},
                                          dataDirectory, *data.model);
    return web::Service(std::move(data));
  }();
  return s;
}

using Params = std::vector<std::pair<std::string, std::string>>;

pc::HttpResponse get(const std::string& path, const Params& params = {},
                     const std::string& method = "GET") {
  pc::HttpRequest r;
  r.method = method;
  r.path = path;
  r.target = path;
  for (const auto& [k, v] : params) r.query.emplace(k, v);
  return service().handle(r);
}

json answer(const std::string& path, const Params& params) {
  const pc::HttpResponse r = get(path, params);
  EXPECT_EQ(r.status, 200) << path << "\n" << r.body;
  EXPECT_EQ(r.contentType, "application/json");
  return json::parse(r.body);
}

json batchJson(const std::string& commandLine) {
  TempDir dir;
  const RunResult r = runBuilt(dir, "helixor " + commandLine + " --format json");
  EXPECT_EQ(r.status, 0) << commandLine << "\n" << r.err;
  return json::parse(r.out);
}

TEST(ServiceApi, EachEndpointAnswersAsItsBatchCommand) {
  const struct {
    const char* path;
    Params params;
    std::string command;
  } cases[] = {
      {"/api/extremes",
       {{"station", "noaa/8518750"}, {"from", "2024-03-01"}, {"to", "2024-04-01"}},
       "extremes --station " + kNewYork + " --from 2024-03-01 --to 2024-04-01"},
      // A zone's offsets across the change of daylight saving, and heights above a datum.
      {"/api/extremes",
       {{"station", "New York (The Battery)"},
        {"from", "2024-03-09T12:00"},
        {"to", "2024-03-11"},
        {"tz", "America/New_York"},
        {"datum", "MLLW"}},
       "extremes --station " + kNewYork +
           " --from 2024-03-09T12:00 --to 2024-03-11 --tz America/New_York --datum MLLW"},
      {"/api/extremes",
       {{"station", "test/footport"}, {"from", "2024-06-01T00:00:00Z"}, {"to", "2024-06-08"}},
       "extremes --station " + kFootport + " --from 2024-06-01T00:00:00Z --to 2024-06-08"},
      {"/api/timeline",
       {{"station", "noaa/8518750"},
        {"from", "2024-03-01"},
        {"to", "2024-03-03"},
        {"step", "1h30m"},
        {"tz", "Europe/Paris"}},
       "predict --station " + kNewYork +
           " --from 2024-03-01 --to 2024-03-03 --step 1h30m --tz Europe/Paris"},
      // The station's own zone by default, and another when named.
      {"/api/tide-table",
       {{"station", "noaa/8518750"}, {"month", "2024-03"}},
       "tide-table --station " + kNewYork + " --month 2024-03"},
      {"/api/tide-table",
       {{"station", "test/footport"}, {"month", "2024-10"}, {"tz", "UTC"}, {"datum", "MLLW"}},
       "tide-table --station " + kFootport + " --month 2024-10 --tz UTC --datum MLLW"},
      {"/api/datums",
       {{"station", "noaa/8518750"}, {"from_year", "1983"}},
       "datums --station " + kNewYork + " --from-year 1983"},
      // A tide table above mean sea level when asked, in feet, and above the chart datum by name.
      {"/api/tide-table",
       {{"station", "noaa/8518750"}, {"month", "2024-03"}, {"datum", "msl"}, {"units", "ft"}},
       "tide-table --station " + kNewYork + " --month 2024-03 --datum msl --units ft"},
      {"/api/extremes",
       {{"station", "noaa/8518750"},
        {"from", "2024-03-01"},
        {"to", "2024-03-03"},
        {"datum", "chart"}},
       "extremes --station " + kNewYork + " --from 2024-03-01 --to 2024-03-03 --datum chart"},
      // A secondary port of the shipped catalogue, through its reference station there.
      {"/api/extremes",
       {{"station", "noaa/8514421"}, {"from", "2024-03-01"}, {"to", "2024-03-04"}},
       "extremes --station noaa/8514421 --from 2024-03-01 --to 2024-03-04"},
      {"/api/tide-table",
       {{"station", "Mount Sinai Harbor"}, {"month", "2024-07"}, {"units", "m"}},
       "tide-table --station noaa/8514421 --month 2024-07 --units m"},
      {"/api/timeline",
       {{"station", "noaa/8514421"}, {"from", "2024-03-01"}, {"to", "2024-03-02"}, {"step", "20m"}},
       "predict --station noaa/8514421 --from 2024-03-01 --to 2024-03-02 --step 20m"},
      {"/api/datums",
       {{"station", "noaa/8514421"}, {"from_year", "2001"}},
       "datums --station noaa/8514421 --from-year 2001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const json ours = answer(c.path, c.params);
    const json batch = batchJson(c.command);
    EXPECT_EQ(ours, batch);
    EXPECT_FALSE(ours.dump().empty());
  }
}

// A current station's events, speeds and month's table are the batch commands' for the
// same station and span: the same heading (unit, flood and ebb directions, mean flow), the
// same slacks, floods and ebbs, in the unit asked for and the zone named.
TEST(ServiceApi, CurrentStationAnswersAsItsBatchCommand) {
  const struct {
    const char* path;
    Params params;
    std::string command;
  } cases[] = {
      {"/api/extremes",
       {{"station", "noaa/EPT0003@11"}, {"from", "2024-03-01"}, {"to", "2024-03-04"}},
       "extremes --station " + kEstesHead + " --from 2024-03-01 --to 2024-03-04"},
      {"/api/extremes",
       {{"station", "Estes Head"},
        {"from", "2024-03-09T12:00"},
        {"to", "2024-03-11"},
        {"tz", "America/New_York"},
        {"units", "m/s"}},
       "extremes --station " + kEstesHead +
           " --from 2024-03-09T12:00 --to 2024-03-11 --tz America/New_York --units m/s"},
      {"/api/timeline",
       {{"station", "noaa/EPT0003@11"},
        {"from", "2024-03-01"},
        {"to", "2024-03-02"},
        {"step", "20m"},
        {"units", "cm/s"}},
       "predict --station " + kEstesHead +
           " --from 2024-03-01 --to 2024-03-02 --step 20m --units cm/s"},
      // The station's own zone by default.
      {"/api/tide-table",
       {{"station", "noaa/EPT0003@11"}, {"month", "2024-03"}},
       "tide-table --station " + kEstesHead + " --month 2024-03"},
      {"/api/tide-table",
       {{"station", "noaa/EPT0003@11"}, {"month", "2024-11"}, {"tz", "UTC"}, {"units", "kn"}},
       "tide-table --station " + kEstesHead + " --month 2024-11 --tz UTC --units kn"},
      // A rotary current: u east and v north, its speed and the direction of its flow.
      {"/api/timeline",
       {{"station", "test/rotary"},
        {"from", "2024-06-01"},
        {"to", "2024-06-02"},
        {"step", "29m"},
        {"units", "cm/s"},
        {"tz", "Europe/London"}},
       "predict --station " + kRotary +
           " --from 2024-06-01 --to 2024-06-02 --step 29m --units cm/s --tz Europe/London"},
      {"/api/extremes",
       {{"station", "Rotary Narrows"}, {"from", "2024-06-01"}, {"to", "2024-06-03"}},
       "extremes --station " + kRotary + " --from 2024-06-01 --to 2024-06-03"},
      // A current station of the shipped catalogue.
      {"/api/extremes",
       {{"station", "noaa/BOS1113"}, {"from", "2024-03-01"}, {"to", "2024-03-03"}},
       "extremes --station noaa/BOS1113 --from 2024-03-01 --to 2024-03-03"},
      {"/api/tide-table",
       {{"station", "noaa/BOS1113"}, {"month", "2024-03"}},
       "tide-table --station noaa/BOS1113 --month 2024-03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const json ours = answer(c.path, c.params);
    EXPECT_EQ(ours, batchJson(c.command));
    EXPECT_EQ(ours["kind"], "current");
  }
}

// The speeds converted by the knot's 1852 m per hour, the events' times the same, and the
// directions of flood and ebb named: flood positive towards the flood direction, ebb
// negative towards the ebb's, slack of no direction; the events alternate slack, flood,
// slack, ebb as the speed crosses nought.
TEST(ServiceApi, CurrentEventsAreSpeedsAlongTheFloodAxis) {
  const Params span = {
      {"station", "noaa/EPT0003@11"}, {"from", "2024-03-01"}, {"to", "2024-03-03"}};
  Params inMetres = span;
  inMetres.push_back({"units", "m/s"});
  const json kn = answer("/api/extremes", span), ms = answer("/api/extremes", inMetres);
  EXPECT_EQ(kn["units"], "kn");
  EXPECT_EQ(ms["units"], "m/s");
  ASSERT_EQ(kn["events"].size(), ms["events"].size());
  ASSERT_GE(kn["events"].size(), 8u);
  const double knot = 1852.0 / 3600.0;
  EXPECT_NEAR(ms["mean_flow"].get<double>(), kn["mean_flow"].get<double>() * knot, 1e-12);
  int slacks = 0;
  for (size_t i = 0; i < kn["events"].size(); ++i) {
    const json &a = kn["events"][i], &b = ms["events"][i];
    SCOPED_TRACE(a.dump());
    EXPECT_EQ(a["time"], b["time"]);
    EXPECT_EQ(a["type"], b["type"]);
    EXPECT_NEAR(b["speed"].get<double>(), a["speed"].get<double>() * knot, 1e-9);
    const std::string type = a["type"];
    if (type.starts_with("slack")) {
      ++slacks;
      EXPECT_TRUE(a["direction"].is_null());
      EXPECT_EQ(a["speed"], 0);
    } else if (a["speed"].get<double>() > 0) {
      EXPECT_EQ(a["direction"], kn["flood_direction"]);
      EXPECT_TRUE(type.ends_with("flood"));
    } else {
      EXPECT_EQ(a["direction"], kn["ebb_direction"]);
      EXPECT_TRUE(type.ends_with("ebb"));
    }
  }
  EXPECT_GE(slacks, 4);
  EXPECT_NEAR(kn["flood_direction"].get<double>(), 265.8, 1e-4);
  EXPECT_NEAR(kn["ebb_direction"].get<double>(), 85.8, 1e-4);
}

// A current station's record: its speeds' unit, the directions of flood and ebb and the
// mean flow, its constants of the speed along the flood axis converted by the knot's
// 1852 m an hour when another unit is asked.
TEST(ServiceApi, CurrentStationIsItsRecord) {
  const json kn = answer("/api/station", {{"id", "noaa/EPT0003@11"}});
  EXPECT_EQ(kn["kind"], "current");
  EXPECT_EQ(kn["units"], "kn");
  EXPECT_EQ(kn["timezone"], "America/New_York");
  EXPECT_NEAR(kn["flood_direction"].get<double>(), 265.8, 1e-4);
  EXPECT_NEAR(kn["ebb_direction"].get<double>(), 85.8, 1e-4);
  EXPECT_NEAR(kn["mean_flow"].get<double>(), -0.057, 1e-6);
  ASSERT_EQ(kn["constituents"].size(), 29u);
  const json ms = answer("/api/station", {{"id", "noaa/EPT0003@11"}, {"units", "m/s"}});
  EXPECT_EQ(ms["units"], "m/s");
  const double knot = 1852.0 / 3600.0;
  EXPECT_NEAR(ms["mean_flow"].get<double>(), -0.057 * knot, 1e-6);
  for (size_t i = 0; i < kn["constituents"].size(); ++i) {
    EXPECT_EQ(ms["constituents"][i]["name"], kn["constituents"][i]["name"]);
    EXPECT_EQ(ms["constituents"][i]["phase"], kn["constituents"][i]["phase"]);
    EXPECT_NEAR(ms["constituents"][i]["amplitude"].get<double>(),
                kn["constituents"][i]["amplitude"].get<double>() * knot, 1e-12);
  }
}

// What a current station cannot be asked for is refused in words naming the parameter: a
// datum (its speeds are about nought), a unit of heights or no unit at all, tidal datums,
// and a subordinate current station (its offsets not applied yet, as the batch commands).
TEST(ServiceApi, CurrentStationRefusalsNameTheParameter) {
  const Params estes = {{"station", "noaa/EPT0003@11"}};
  auto with = [&](Params more) {
    Params p = estes;
    p.insert(p.end(), more.begin(), more.end());
    return p;
  };
  const struct {
    const char* path;
    Params params;
    int status;
    const char* parameter;
    const char* words;
  } cases[] = {
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"datum", "MLLW"}}),
       400, "datum", "current station"},
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"datum", "msl"}}), 400,
       "datum", "current station"},
      {"/api/timeline",
       with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"step", "1h"}, {"datum", "chart"}}),
       400, "datum", "current station"},
      {"/api/tide-table", with({{"month", "2024-03"}, {"datum", "chart"}}), 400, "datum",
       "current station"},
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"units", "ft"}}), 400,
       "units", "unit of heights"},
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"units", "mph"}}), 400,
       "units", "kn, m/s or cm/s"},
      {"/api/datums", estes, 422, "station", "current station"},
      {"/api/extremes",
       {{"station", "noaa/PCT3896"}, {"from", "2024-03-01"}, {"to", "2024-03-02"}},
       422,
       "station",
       "subordinate current station"},
      {"/api/tide-table",
       {{"station", "noaa/PCT3896"}, {"month", "2024-03"}},
       422,
       "station",
       "noaa/SEA0103"},
  };
  for (const auto& c : cases) {
    std::string trace = c.path;
    for (const auto& [k, v] : c.params) trace += " " + k + "=" + v;
    SCOPED_TRACE(trace);
    const pc::HttpResponse r = get(c.path, c.params);
    EXPECT_EQ(r.status, c.status) << r.body;
    const json body = json::parse(r.body);
    EXPECT_EQ(body["parameter"], c.parameter) << r.body;
    EXPECT_NE(body["error"].get<std::string>().find(c.words), std::string::npos) << r.body;
  }
}

// The station search answers as `helixor stations --format json` over the same catalogues
// (the fixtures, then the shipped one): by text, near a position, within a distance, by
// kind and type.
TEST(ServiceApi, StationSearchAnswersAsTheStationsCommand) {
  const std::string catalogues = " --catalogue " + kNewYork + " --catalogue " + kFootport +
                                 " --catalogue " + kTwins + " --catalogue " + kEstesHead +
                                 " --catalogue " + kRotary;
  const struct {
    Params params;
    std::string options;
  } cases[] = {
      {{{"search", "footport"}}, "--search footport"},
      {{{"search", "twinport"}}, "--search twinport"},
      {{{"search", "Boston"}, {"limit", "5"}, {"kind", "tide"}},
       "--search Boston --limit 5 --kind tide"},
      {{{"near", "40.7,-74.0"}, {"within", "30"}, {"limit", "8"}},
       "--near 40.7,-74.0 --within 30 --limit 8"},
      {{{"near", "41,-73"}, {"type", "subordinate"}, {"kind", "tide"}},
       "--near 41,-73 --type subordinate --kind tide"},
      {{{"search", "no such place at all"}}, "--search 'no such place at all'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const json ours = answer("/api/stations", c.params);
    EXPECT_EQ(ours, batchJson("stations" + catalogues + " " + c.options));
  }
  // The nearest first, none beyond the distance asked for: at The Battery's own position,
  // the fixture's station first, at 0 km.
  const json near =
      answer("/api/stations", {{"near", "40.70055389404297,-74.01416778564453"}, {"within", "30"}});
  ASSERT_GE(near["stations"].size(), 2u);
  EXPECT_EQ(near["stations"][0]["id"], "noaa/8518750");
  EXPECT_EQ(near["stations"][0]["distance_km"], 0);
  double last = 0;
  for (const json& st : near["stations"]) {
    EXPECT_GE(st["distance_km"].get<double>(), last);
    EXPECT_LE(st["distance_km"].get<double>(), 30);
    last = st["distance_km"];
  }
}

// A name two stations have is refused with both listed, so that a client can ask by id.
TEST(ServiceApi, AmbiguousNameListsTheCandidates) {
  const pc::HttpResponse r =
      get("/api/tide-table", {{"station", "Twinport"}, {"month", "2024-03"}});
  EXPECT_EQ(r.status / 100, 4);
  const json body = json::parse(r.body);
  EXPECT_EQ(body["parameter"], "station");
  ASSERT_EQ(body["candidates"].size(), 2u) << r.body;
  std::set<std::string> ids;
  for (const json& c : body["candidates"]) {
    EXPECT_EQ(c["name"], "Twinport");
    ids.insert(c["id"]);
  }
  EXPECT_EQ(ids.size(), 2u);
  for (const std::string& id : ids) EXPECT_EQ(get("/api/station", {{"id", id}}).status, 200) << id;
}

// The tide-table's days are those of the zone: every extreme's local date (to the minute)
// is its day's, and a month of a semidiurnal station has about 4 extremes a day.
TEST(ServiceApi, TideTableDaysAreTheZonesDays) {
  const json t = answer("/api/tide-table", {{"station", "noaa/8518750"}, {"month", "2024-11"}});
  EXPECT_EQ(t["time_zone"], "America/New_York");
  // A tide table's heights are above the chart datum: MLLW for a NOAA station.
  EXPECT_EQ(t["datum"], "MLLW");
  ASSERT_EQ(t["days"].size(), 30u);
  size_t count = 0;
  for (const json& day : t["days"]) {
    for (const json& e : day["extremes"]) {
      const std::string time = e["time"];
      EXPECT_EQ(time.substr(0, 7), "2024-11");
      // November 3: the clocks go back from -04:00 to -05:00.
      EXPECT_EQ(time.substr(19), day["date"] < "2024-11-03" ? "-04:00" : "-05:00") << time;
      ++count;
    }
  }
  EXPECT_GT(count, 30u * 3);
  EXPECT_LT(count, 30u * 4 + 1);
}

// units=m: the heights of a station in feet, times 0.3048 exactly (the international foot),
// at the same times; its own unit changes nothing.
TEST(ServiceApi, UnitsConvertByTheInternationalFoot) {
  const Params base = {{"station", "test/footport"}, {"from", "2024-03-01"}, {"to", "2024-03-04"}};
  Params metres = base, feet = base;
  metres.push_back({"units", "m"});
  feet.push_back({"units", "ft"});
  const json own = answer("/api/extremes", base);
  const json m = answer("/api/extremes", metres);
  EXPECT_EQ(answer("/api/extremes", feet), own);
  EXPECT_EQ(own["units"], "ft");
  EXPECT_EQ(m["units"], "m");
  ASSERT_EQ(m["extremes"].size(), own["extremes"].size());
  ASSERT_GT(own["extremes"].size(), 8u);
  for (size_t i = 0; i < own["extremes"].size(); ++i) {
    EXPECT_EQ(m["extremes"][i]["time"], own["extremes"][i]["time"]);
    EXPECT_NEAR(m["extremes"][i]["height"].get<double>(),
                own["extremes"][i]["height"].get<double>() * 0.3048, 1e-9);
  }
  const json station = answer("/api/station", {{"id", "test/footport"}, {"units", "m"}});
  EXPECT_NEAR(station["z0"].get<double>(), 8.5 * 0.3048, 1e-12);
  EXPECT_NEAR(station["datums"]["MLLW"].get<double>(), 2.25 * 0.3048, 1e-12);
  EXPECT_NEAR(station["constituents"][0]["amplitude"].get<double>(), 5.5 * 0.3048, 1e-12);
}

TEST(ServiceApi, StationIsTheCataloguesRecord) {
  const json s = answer("/api/station", {{"id", "test/footport"}});
  EXPECT_EQ(s["id"], "test/footport");
  EXPECT_EQ(s["name"], "Footport");
  EXPECT_EQ(s["kind"], "tide");
  EXPECT_EQ(s["type"], "reference");
  EXPECT_EQ(s["latitude"], 50.4);
  EXPECT_EQ(s["longitude"], -4.1);
  EXPECT_EQ(s["timezone"], "Europe/London");
  EXPECT_EQ(s["units"], "ft");
  EXPECT_EQ(s["z0"], 8.5);
  EXPECT_EQ(s["datums"], json::parse(R"({"MLLW": 2.25, "MHHW": 14.75, "GT": 12.5})"));
  ASSERT_EQ(s["constituents"].size(), 3u);
  EXPECT_EQ(s["constituents"][1], json::parse(R"({"name":"S2","amplitude":1.75,"phase":70})"));
  // By its name as well.
  EXPECT_EQ(answer("/api/station", {{"id", "footport"}}), s);
}

TEST(ServiceApi, RefusalsNameTheParameter) {
  const Params ny = {{"station", "noaa/8518750"}};
  auto with = [&](Params more) {
    Params p = ny;
    p.insert(p.end(), more.begin(), more.end());
    return p;
  };
  const Params span = {{"from", "2024-03-01"}, {"to", "2024-03-02"}};
  const struct {
    const char* path;
    Params params;
    int status;
    const char* parameter;
  } cases[] = {
      {"/api/extremes",
       {{"station", "nowhere"}, {"from", "2024-03-01"}, {"to", "2024-03-02"}},
       404,
       "station"},
      // A name that two stations have.
      {"/api/extremes",
       {{"station", "Twinport"}, {"from", "2024-03-01"}, {"to", "2024-03-02"}},
       404,
       "station"},
      {"/api/extremes", {{"from", "2024-03-01"}, {"to", "2024-03-02"}}, 400, "station"},
      {"/api/extremes", with({{"to", "2024-03-02"}}), 400, "from"},
      {"/api/extremes", with({{"from", "yesterday"}, {"to", "2024-03-02"}}), 400, "from"},
      {"/api/extremes", with({{"from", "2024-02-30"}, {"to", "2024-03-02"}}), 400, "from"},
      {"/api/extremes", with({{"from", "2024-03-02"}, {"to", "2024-03-01"}}), 400, "to"},
      {"/api/extremes", with({{"from", "2024-01-01"}, {"to", "2025-01-02"}}), 400, "to"},
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "10000-01-01"}}), 400, "to"},
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"tz", "Mars/Base"}}),
       400, "tz"},
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"datum", "XYZ"}}), 400,
       "datum"},
      {"/api/extremes",
       {{"station", "test/footport"},
        {"from", "2024-03-01"},
        {"to", "2024-03-02"},
        {"datum", "GT"}},
       400,
       "datum"},
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"units", "cubits"}}),
       400, "units"},
      {"/api/extremes",
       with({{"station", "noaa/8518750"}, {"from", "2024-03-01"}, {"to", "2024-03-02"}}), 400,
       "station"},
      {"/api/extremes", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"foo", "1"}}), 400,
       "foo"},
      {"/api/extremes", with({{"from", ""}, {"to", "2024-03-02"}}), 400, "from"},
      // Millions of points are refused before any is computed.
      {"/api/timeline", with({{"from", "2000-01-01"}, {"to", "2030-01-01"}, {"step", "1s"}}), 400,
       "step"},
      {"/api/timeline", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"step", "0m"}}), 400,
       "step"},
      {"/api/timeline", with({{"from", "2024-03-01"}, {"to", "2024-03-02"}, {"step", "1m1h"}}), 400,
       "step"},
      {"/api/timeline", with(span), 400, "step"},
      {"/api/tide-table", with({{"month", "2024-13"}}), 400, "month"},
      {"/api/tide-table", with({{"month", "2024-3"}}), 400, "month"},
      {"/api/tide-table", with({{"month", "March"}}), 400, "month"},
      {"/api/tide-table", ny, 400, "month"},
      {"/api/datums", with({{"from_year", "9990"}}), 400, "from_year"},
      {"/api/datums", with({{"from_year", "2000x"}}), 400, "from_year"},
      // A secondary port's heights are above its chart datum only.
      {"/api/extremes",
       {{"station", "noaa/8514421"},
        {"from", "2024-03-01"},
        {"to", "2024-03-02"},
        {"datum", "MHHW"}},
       400,
       "datum"},
      {"/api/stations", {{"near", "95,0"}}, 400, "near"},
      {"/api/stations", {{"near", "48.4"}}, 400, "near"},
      {"/api/stations", {{"near", "48.4,-4.5x"}}, 400, "near"},
      {"/api/stations", {{"within", "10"}}, 400, "within"},
      {"/api/stations", {{"near", "48.4,-4.5"}, {"within", "-1"}}, 400, "within"},
      {"/api/stations", {{"search", "x"}, {"limit", "0"}}, 400, "limit"},
      {"/api/stations", {{"search", "x"}, {"limit", "100000"}}, 400, "limit"},
      {"/api/stations", {{"search", "x"}, {"kind", "wind"}}, 400, "kind"},
      {"/api/stations", {{"search", "x"}, {"type", "main"}}, 400, "type"},
      {"/api/station", {}, 400, "id"},
      {"/api/station", {{"id", "nowhere"}}, 404, "id"},
      // A path is no station: no request opens a file, even one that is a station file.
      {"/api/station", {{"id", kNewYork}}, 404, "id"},
      {"/api/station", {{"id", "../fixtures/peer/stations/noaa_8518750.json"}}, 404, "id"},
      {"/api/station", {{"id", "/etc/passwd"}}, 404, "id"},
  };
  for (const auto& c : cases) {
    std::string trace = c.path;
    for (const auto& [k, v] : c.params) trace += " " + k + "=" + v;
    SCOPED_TRACE(trace);
    const auto start = std::chrono::steady_clock::now();
    const pc::HttpResponse r = get(c.path, c.params);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_EQ(r.contentType, "application/json");
    const json body = json::parse(r.body);
    EXPECT_EQ(body["parameter"], c.parameter) << r.body;
    EXPECT_FALSE(body["error"].get<std::string>().empty());
    // Refused, not computed: far less than the points would take.
    EXPECT_LT(took, std::chrono::milliseconds(200));
  }
}

// A request's bytes that are no UTF-8 (a parameter's name, a station asked for) reach the
// answer as U+FFFD: the body is still JSON.
TEST(ServiceApi, RefusalsOfBytesThatAreNoUtf8AreJson) {
  const struct {
    Params params;
    const char* parameter;
    const char* shown;
  } cases[] = {
      {{{"station", "noaa/8518750"}, {"\xc7\x9e\x8f\xd0x", "1"}},
       "\xc7\x9e\xef\xbf\xbd\xef\xbf\xbdx",
       ""},
      {{{"station", "Br\xe9st"}}, "station", "Br\xef\xbf\xbdst"},
      {{{"station", "\xed\xa0\x80"}}, "station", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {{{"station", "caf\xc3\xa9"}}, "station", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    const pc::HttpResponse r = get("/api/tide-table", c.params);
    EXPECT_EQ(r.status / 100, 4);
    const json body = json::parse(r.body, nullptr, false);
    ASSERT_FALSE(body.is_discarded()) << r.body;
    EXPECT_EQ(body["parameter"], c.parameter);
    EXPECT_NE(body["error"].get<std::string>().find(c.shown), std::string::npos) << r.body;
  }
}

TEST(ServiceApi, OnlyItsPathsAndGetAreAnswered) {
  for (const char* path : {"/etc/passwd", "/../etc/passwd", "/api/../openapi.json", "/api",
                           "/api/extremes/", "/index.htm", "/web/service.cpp", "/..%2f..%2f"}) {
    SCOPED_TRACE(path);
    const pc::HttpResponse r = get(path);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(json::parse(r.body)["error"].is_string(), true);
  }
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
    const pc::HttpResponse r = get("/", {}, method);
    EXPECT_EQ(r.status, 405) << method;
  }
  EXPECT_EQ(get("/openapi.json", {}, "HEAD").status, 200);
}

// Every path the service answers is in the document, with each parameter it takes, and
// each example answers with the fields the document requires.
TEST(ServiceApi, OpenApiListsEveryEndpointAndAnswersItsExamples) {
  const json doc = answer("/openapi.json", {});
  EXPECT_EQ(doc["openapi"].get<std::string>().substr(0, 2), "3.");
  std::set<std::string> paths;
  for (const auto& [path, item] : doc["paths"].items()) paths.insert(path);
  EXPECT_EQ(paths, (std::set<std::string>{"/", "/openapi.json", "/api/stations", "/api/station",
                                          "/api/extremes", "/api/timeline", "/api/tide-table",
                                          "/api/datums"}));
  const auto resolve = [&](const json& node) -> const json& {
    if (!node.contains("$ref")) return node;
    const std::string ref = node["$ref"];  // "#/components/x/y"
    const auto slash = ref.rfind('/');
    const std::string section = ref.substr(13, slash - 13);
    return doc["components"][section][ref.substr(slash + 1)];
  };
  for (const auto& [path, item] : doc["paths"].items()) {
    SCOPED_TRACE(path);
    const json& op = item["get"];
    const std::string example = op["x-example"];
    // The example's parameters are the operation's.
    std::set<std::string> names, required;
    for (const json& p : op.value("parameters", json::array())) {
      const json& q = resolve(p);
      names.insert(q["name"]);
      if (q.value("required", false)) required.insert(q["name"]);
    }
    Params params;
    const auto question = example.find('?');
    if (question != std::string::npos) {
      std::string rest = example.substr(question + 1);
      for (size_t at = 0; at <= rest.size();) {
        const size_t amp = std::min(rest.find('&', at), rest.size());
        const std::string pair = rest.substr(at, amp - at);
        const size_t eq = pair.find('=');
        params.push_back({pair.substr(0, eq), pair.substr(eq + 1)});
        EXPECT_TRUE(names.count(pair.substr(0, eq))) << pair;
        at = amp + 1;
      }
    }
    for (const std::string& r : required)
      EXPECT_TRUE(std::any_of(params.begin(), params.end(), [&](auto& p) { return p.first == r; }))
          << r;
    const pc::HttpResponse r = get(example.substr(0, question), params);
    EXPECT_EQ(r.status, 200) << r.body;
    if (path == "/") continue;
    // The answer's schema (of a tide station, then of a current station where the endpoint
    // gives one: the alternatives of oneOf in that order): its required fields are in the
    // answer.
    const json& schema = resolve(op["responses"]["200"]["content"]["application/json"]["schema"]);
    std::vector<const json*> alternatives;
    if (schema.contains("oneOf"))
      for (const json& s : schema["oneOf"]) alternatives.push_back(&resolve(s));
    else
      alternatives.push_back(&schema);
    ASSERT_EQ(alternatives.size(), op.contains("x-current-example") ? 2u : 1u);
    const auto answers = [&](const json& body, const json& of) {
      std::vector<const json*> parts;
      if (of.contains("allOf"))
        for (const json& s : of["allOf"]) parts.push_back(&resolve(s));
      else
        parts.push_back(&of);
      for (const json* part : parts)
        for (const json& field : part->value("required", json::array()))
          EXPECT_TRUE(body.contains(field.get<std::string>())) << field;
    };
    answers(json::parse(r.body), *alternatives[0]);
    if (!op.contains("x-current-example")) continue;
    const std::string currentExample = op["x-current-example"];
    const auto q = currentExample.find('?');
    Params currentParams;
    std::string rest = currentExample.substr(q + 1);
    for (size_t at = 0; at <= rest.size();) {
      const size_t amp = std::min(rest.find('&', at), rest.size());
      const std::string pair = rest.substr(at, amp - at);
      const size_t eq = pair.find('=');
      currentParams.push_back({pair.substr(0, eq), pair.substr(eq + 1)});
      EXPECT_TRUE(names.count(pair.substr(0, eq))) << pair;
      at = amp + 1;
    }
    EXPECT_EQ(currentExample.substr(0, q), path);
    const pc::HttpResponse c = get(path, currentParams);
    ASSERT_EQ(c.status, 200) << c.body;
    const json body = json::parse(c.body);
    EXPECT_EQ(body["kind"], "current");
    answers(body, *alternatives[1]);
  }
}

// The page of a month: a row a day of the zone, each high and low water with its local
// time as the API's tide table gives it; a station unknown is a page that says so.
TEST(ServicePage, TideTableRowsAreTheApisDays) {
  const pc::HttpResponse page = get("/", {{"station", "noaa/8518750"}, {"month", "2024-03"}});
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  const json t = answer("/api/tide-table", {{"station", "noaa/8518750"}, {"month", "2024-03"}});
  std::vector<std::string> pageTimes, apiTimes;
  const std::regex time("<time datetime=\"([^\"]+)\">");
  const std::string table = page.body.substr(page.body.find("<table"));
  for (std::sregex_iterator it(table.begin(), table.end(), time), end; it != end; ++it)
    pageTimes.push_back((*it)[1]);
  for (const json& day : t["days"])
    for (const json& e : day["extremes"]) apiTimes.push_back(e["time"]);
  EXPECT_EQ(pageTimes, apiTimes);
  EXPECT_NE(page.body.find("<svg"), std::string::npos);
  EXPECT_NE(page.body.find("America/New_York"), std::string::npos);
  // Nothing from elsewhere: no script, no link, no URL but its own.
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_EQ(page.body.find("<link"), std::string::npos);
  EXPECT_EQ(page.body.find("http://", page.body.find("</svg>")), std::string::npos);

  const pc::HttpResponse unknown = get("/", {{"station", "<b>nowhere</b>"}});
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body.find("<b>nowhere"), std::string::npos);  // escaped
  EXPECT_NE(unknown.body.find("&lt;b&gt;nowhere"), std::string::npos);
  EXPECT_EQ(get("/").status, 200);
}

// A current station's page: its month's slacks, floods and ebbs in the station's zone, the
// times and speeds those of /api/tide-table, flood and ebb named with their directions, and
// no tide's words (high or low water, a datum).
TEST(ServicePage, CurrentTableRowsAreTheApisDays) {
  const Params asked = {{"station", "noaa/EPT0003@11"}, {"month", "2024-03"}};
  const pc::HttpResponse page = get("/", asked);
  ASSERT_EQ(page.status, 200) << page.body;
  const json t = answer("/api/tide-table", asked);
  EXPECT_EQ(t["time_zone"], "America/New_York");
  const size_t at = page.body.find("<table id=\"current-table\"");
  ASSERT_NE(at, std::string::npos);
  const std::string table = page.body.substr(at);
  const std::regex cell(
      "<td class=\"(\\w+)\"><time datetime=\"([^\"]+)\">[^<]*</time> <span class=\"type\">([^<]+)"
      "</span> <span class=\"speed\">([^<]*)</span>");
  std::vector<json> cells;
  for (std::sregex_iterator it(table.begin(), table.end(), cell), end; it != end; ++it)
    cells.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
  std::vector<json> events;
  for (const json& day : t["days"])
    for (const json& e : day["events"]) events.push_back(e);
  ASSERT_EQ(cells.size(), events.size());
  ASSERT_GT(events.size(), 100u);  // four a day and more, over a month
  for (size_t i = 0; i < events.size(); ++i) {
    const json& e = events[i];
    SCOPED_TRACE(e.dump());
    EXPECT_EQ(cells[i][1], e["time"]);
    std::string type = e["type"];
    std::replace(type.begin(), type.end(), '_', ' ');
    std::string shown = cells[i][2];
    shown[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(shown[0])));
    EXPECT_EQ(shown, type);
    const std::string speed = cells[i][3];
    if (e["direction"].is_null()) {
      EXPECT_EQ(cells[i][0], "slack");
      EXPECT_EQ(speed, "");
    } else {
      const double v = e["speed"];
      EXPECT_EQ(cells[i][0], v > 0 ? "flood" : "ebb");
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.2f kn towards %.0f", v,
                    e["direction"].get<double>());
      EXPECT_EQ(speed.substr(0, std::string(expected).size()), expected);
    }
  }
  // The month's curve of the speed along the flood axis, drawn on the server.
  EXPECT_NE(page.body.find("<svg id=\"curve\""), std::string::npos);
  EXPECT_NE(page.body.find("Speed along the flood axis of Estes Head"), std::string::npos);
  EXPECT_NE(page.body.find("flood (+) towards 265.8"), std::string::npos);
  EXPECT_NE(page.body.find("ebb (\u2212) towards 85.8"), std::string::npos);
  EXPECT_NE(page.body.find("America/New_York"), std::string::npos);
  EXPECT_EQ(page.body.find("High"), std::string::npos);
  EXPECT_EQ(page.body.find("datum"), std::string::npos);
  // A datum is refused on the page as on the API.
  Params withDatum = asked;
  withDatum.push_back({"datum", "MLLW"});
  EXPECT_EQ(get("/", withDatum).status, 400);
}

// The page's search box: by name and near a typed position, the stations found are links
// to their tables, in the order and with the ids /api/stations gives; a name several
// stations have lists them.
TEST(ServicePage, SearchBoxFindsTheStationsOfTheApi) {
  const std::regex link("<a href=\"/\\?station=([^\"]+)\" data-id=\"([^\"]+)\">");
  const auto links = [&](const std::string& body) {
    std::vector<std::string> ids;
    for (std::sregex_iterator it(body.begin(), body.end(), link), end; it != end; ++it)
      ids.push_back((*it)[2]);
    return ids;
  };
  const Params searches[] = {
      {{"search", "footport"}},
      {{"search", "Boston"}, {"kind", "tide"}},
      {{"near", "40.70055389404297,-74.01416778564453"}, {"within", "30"}},
  };
  for (const Params& p : searches) {
    SCOPED_TRACE(p[0].second);
    const pc::HttpResponse page = get("/", p);
    ASSERT_EQ(page.status, 200) << page.body;
    std::vector<std::string> expected;
    const json found = answer("/api/stations", p);
    for (const json& st : found["stations"]) expected.push_back(st["id"]);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(links(page.body), expected);
  }
  // The id's link is the id as a query's value.
  EXPECT_NE(get("/", {{"search", "footport"}}).body.find("href=\"/?station=test%2Ffootport\""),
            std::string::npos);
  // The form asks by name and by a typed position, on the page itself.
  const std::string form = get("/").body;
  EXPECT_NE(form.find("<form method=\"get\" action=\"/\" id=\"find\">"), std::string::npos);
  EXPECT_NE(form.find("<input name=\"search\""), std::string::npos);
  EXPECT_NE(form.find("<input name=\"near\""), std::string::npos);
  const pc::HttpResponse bad = get("/", {{"near", "somewhere"}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_NE(bad.body.find("id=\"error\""), std::string::npos);
  const pc::HttpResponse twins = get("/", {{"station", "Twinport"}});
  EXPECT_EQ(twins.status / 100, 4);
  EXPECT_EQ(links(twins.body), (std::vector<std::string>{"test/twin-east", "test/twin-west"}));
}

// A secondary port's page: its table is the API's, above its chart datum, and the page
// names the reference station and the method.
TEST(ServicePage, SecondaryPortNamesItsReferenceAndDatum) {
  const Params p = {{"station", "noaa/8514421"}, {"month", "2024-07"}};
  const pc::HttpResponse page = get("/", p);
  ASSERT_EQ(page.status, 200) << page.body;
  const json t = answer("/api/tide-table", p);
  ASSERT_TRUE(t.contains("reference_station"));
  EXPECT_NE(page.body.find("id=\"method\">Secondary port: " + t["method"].get<std::string>()),
            std::string::npos);
  EXPECT_NE(page.body.find("above " + t["datum"].get<std::string>() + " (chart datum)"),
            std::string::npos);
  std::vector<std::string> pageTimes, apiTimes;
  const std::regex time("<time datetime=\"([^\"]+)\">");
  const std::string table = page.body.substr(page.body.find("<table"));
  for (std::sregex_iterator it(table.begin(), table.end(), time), end; it != end; ++it)
    pageTimes.push_back((*it)[1]);
  for (const json& day : t["days"])
    for (const json& e : day["extremes"]) apiTimes.push_back(e["time"]);
  EXPECT_GT(apiTimes.size(), 100u);
  EXPECT_EQ(pageTimes, apiTimes);
}

// Today's tides and the next one at a given instant: the page's are the API's extremes of
// that day of the station's zone, and the first of them after the instant.
TEST(ServicePage, TodayAndTheNextTideAreThoseOfTheInstant) {
  // 2024-03-15T12:00Z is 08:00 in New York (-04:00).
  const web::Instant now{std::chrono::sys_days(std::chrono::year(2024) / 3 / 15) +
                         std::chrono::hours(12)};
  web::ServiceData data;
  std::string whyNone;
  data.model = tide::openDataSet(pc::installedDataDirectory(whyNone));
  data.stations = web::serviceDirectory({kNewYork}, "", *data.model);
  const web::Service at(std::move(data), [now] { return now; });
  pc::HttpRequest r;
  r.method = "GET";
  r.path = "/";
  r.query.emplace("station", "noaa/8518750");
  const pc::HttpResponse page = at.handle(r);
  ASSERT_EQ(page.status, 200);
  // With no month asked for, the month of the instant in the station's zone.
  EXPECT_NE(page.body.find("<h2 id=\"month\">March 2024</h2>"), std::string::npos);
  const json day = answer("/api/extremes", {{"station", "noaa/8518750"},
                                            {"from", "2024-03-15"},
                                            {"to", "2024-03-16"},
                                            {"tz", "America/New_York"}});
  std::vector<std::string> expected;
  std::string next;
  for (const json& e : day["extremes"]) {
    expected.push_back(e["time"]);
    if (next.empty() && e["time"].get<std::string>() > "2024-03-15T08:00:00-04:00")
      next = e["time"];
  }
  ASSERT_GE(expected.size(), 3u);
  const auto section = [&](const std::string& id) {
    const size_t from = page.body.find("<section id=\"" + id + "\">");
    return page.body.substr(from, page.body.find("</section>", from) - from);
  };
  const std::regex time("<time datetime=\"([^\"]+)\">");
  std::vector<std::string> today;
  const std::string list = section("today");
  for (std::sregex_iterator it(list.begin(), list.end(), time), end; it != end; ++it)
    today.push_back((*it)[1]);
  EXPECT_EQ(today, expected);
  std::smatch m;
  const std::string nextText = section("next");
  ASSERT_TRUE(std::regex_search(nextText, m, time)) << nextText;
  EXPECT_EQ(m[1], next);
}

}  // namespace
