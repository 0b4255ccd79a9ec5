// The service as a user runs it: `helixor serve` on a free port of the loopback with the
// fixture stations; its page loaded in headless Chromium, the rendered table's times those
// of `helixor tide-table`, and a screenshot taken; the server's answers over real
// connections (kept alive, a request half sent, paths and sizes no client should send, more
// connections than workers), a line of log per request, and SIGTERM ending it with 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/e2e.h"
#include "served.h"

using namespace testing_support;

namespace {

const std::string kSource = SUITE_SOURCE_DIR;
const std::string kNewYork = kSource + "/tests/fixtures/peer/stations/noaa_8518750.json";
const std::string kFootport = kSource + "/tests/web/fixtures/footport.json";

bool haveChromium() {
  return runCommand("command -v chromium >/dev/null 2>&1 && echo yes").out == "yes\n";
}

// Headless Chromium on its own profile in dir; `what` is --dump-dom or --screenshot=FILE.
CommandResult chromium(const TempDir& dir, const std::string& what, const std::string& url) {
  return runCommand(
      "timeout 60 chromium --headless --no-sandbox --disable-gpu "
      "--no-first-run --hide-scrollbars --user-data-dir=" +
      dir.file("profile") + " --window-size=900,1400 " + what + " '" + url + "' 2>/dev/null");
}

TEST(ServedPage, BrowserShowsTheTideTableOfTheBatchCommand) {
  if (!haveChromium()) GTEST_SKIP() << "chromium is not installed";
  TempDir dir;
  ServedProcess served(dir, {"--port", "0", "--catalogue", kNewYork});
  ASSERT_GT(served.port(), 0) << served.log();
  const std::string url = served.url("/?station=noaa/8518750&month=2024-03");
  const CommandResult dom = chromium(dir, "--dump-dom", url);
  ASSERT_EQ(dom.status, 0);
  // The rendered rows: a day each, each high and low water's time and clock.
  const std::regex row("<tr data-date=\"([0-9-]+)\">(.*?)</tr>");
  const std::regex cell(
      "<time datetime=\"([^\"]+)\">([0-9:]+)</time> <span class=\"type\">(High|Low)");
  std::vector<std::vector<std::string>> shown;
  std::vector<std::string> clocks;
  for (std::sregex_iterator r(dom.out.begin(), dom.out.end(), row), end; r != end; ++r) {
    const std::string cells = (*r)[2];
    for (std::sregex_iterator c(cells.begin(), cells.end(), cell); c != end; ++c) {
      shown.push_back({(*r)[1], (*c)[1], (*c)[3] == "High" ? "high" : "low"});
      clocks.push_back((*r)[1].str() + " " + (*c)[2].str() + " " + (*c)[3].str());
    }
  }
  // The batch command's table of the same station and month: CSV rows and text clocks.
  const RunResult csv =
      runBuilt(dir, "helixor tide-table --station " + kNewYork + " --month 2024-03");
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::vector<std::vector<std::string>> expected;
  for (const auto& r : readCsv(csv.out))
    if (r[0] != "date") expected.push_back({r[0], r[1], r[3]});
  EXPECT_EQ(shown, expected);
  ASSERT_GT(shown.size(), 100u);
  const RunResult text =
      runBuilt(dir, "helixor tide-table --station " + kNewYork + " --month 2024-03 --format text");
  std::vector<std::string> textClocks;
  const std::regex day("^([0-9]{4}-[0-9]{2}-[0-9]{2}) (.*)$");
  const std::regex entry("([0-9]{2}:[0-9]{2}) (High|Low)");
  std::istringstream lines(text.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, day)) continue;
    const std::string date = m[1], rest = m[2];
    for (std::sregex_iterator e(rest.begin(), rest.end(), entry), end; e != end; ++e)
      textClocks.push_back(date + " " + (*e)[1].str() + " " + (*e)[2].str());
  }
  EXPECT_EQ(clocks, textClocks);
  EXPECT_NE(dom.out.find("America/New_York"), std::string::npos);
  // The heights are above the chart datum, named: MLLW for a NOAA station.
  EXPECT_NE(dom.out.find("above MLLW (chart datum)"), std::string::npos);
  EXPECT_NE(dom.out.find("<svg id=\"curve\""), std::string::npos);
  EXPECT_NE(dom.out.find("id=\"next\""), std::string::npos);

  const CommandResult shot = chromium(dir, "--screenshot=" + dir.file("page.png"), url);
  EXPECT_EQ(shot.status, 0);
  const std::string png = readFile(dir.file("page.png"));
  ASSERT_GT(png.size(), 20'000u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(served.stop(), 0) << served.log();
}

// The search box as the browser submits it (a GET of the form's fields): the stations near
// a typed position are those of /api/stations, nearest first, and each link opens its
// station's table.
TEST(ServedPage, BrowserFindsStationsNearATypedPosition) {
  if (!haveChromium()) GTEST_SKIP() << "chromium is not installed";
  TempDir dir;
  ServedProcess served(dir, {"--port", "0", "--catalogue", kNewYork});
  ASSERT_GT(served.port(), 0) << served.log();
  const std::string query = "near=40.7006%2C-74.0142&within=15&limit=6";
  const CommandResult dom = chromium(dir, "--dump-dom", served.url("/?" + query));
  ASSERT_EQ(dom.status, 0);
  const std::regex link("<a href=\"(/\\?station=[^\"]+)\" data-id=\"([^\"]+)\">");
  std::vector<std::string> shown, hrefs;
  for (std::sregex_iterator it(dom.out.begin(), dom.out.end(), link), end; it != end; ++it) {
    hrefs.push_back((*it)[1]);
    shown.push_back((*it)[2]);
  }
  const auto api = nlohmann::json::parse(bodyOf(httpGet(served.port(), "/api/stations?" + query)));
  std::vector<std::string> expected;
  for (const auto& st : api["stations"]) expected.push_back(st["id"]);
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(expected[0], "noaa/8518750");
  EXPECT_EQ(shown, expected);
  // The first link opens The Battery's table.
  const CommandResult table = chromium(dir, "--dump-dom", served.url(hrefs.at(0)));
  EXPECT_NE(table.out.find("<table id=\"tide-table\""), std::string::npos);
  EXPECT_NE(table.out.find("New York (The Battery)"), std::string::npos);
  EXPECT_EQ(served.stop(), 0) << served.log();
}

TEST(ServedProcess, AnswersOverKeptAliveConnectionsAndLogsEachRequest) {
  TempDir dir;
  ServedProcess served(dir, {"--port", "0", "--catalogue", kNewYork, "--catalogue", kFootport});
  ASSERT_GT(served.port(), 0) << served.log();
  EXPECT_NE(served.log().find("(2 stations, then "), std::string::npos) << served.log();
  auto c = std::make_unique<Connection>(served.port());
  ASSERT_TRUE(c->open());
  const std::string ask =
      "GET /api/extremes?station=test%2Ffootport&from=2024-03-01&to=2024-03-02"
      " HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_TRUE(c->send(ask));
  const std::string first = c->response();
  ASSERT_TRUE(c->send(ask));
  const std::string second = c->response();
  c.reset();  // closed: the server need not wait for it when it stops
  EXPECT_EQ(statusOf(first), 200) << first;
  EXPECT_EQ(bodyOf(first), bodyOf(second));
  const auto body = nlohmann::json::parse(bodyOf(first));
  EXPECT_EQ(body["station"], "Footport");
  EXPECT_EQ(body["extremes"].size(), 4u);
  // The same numbers as the batch command.
  const RunResult batch = runBuilt(dir, "helixor extremes --station " + kFootport +
                                            " --from 2024-03-01 --to 2024-03-02 --format json");
  EXPECT_EQ(bodyOf(first), batch.out);
  EXPECT_EQ(statusOf(httpGet(served.port(), "/api/station?id=nowhere")), 404);
  EXPECT_EQ(served.stop(), 0);
  // One line a request: its client, request line, status and bytes.
  const std::string log = served.log();
  const std::regex line("127\\.0\\.0\\.1 \"GET /api/[^\"]+\" ([0-9]{3}) [0-9]+\n");
  std::vector<std::string> statuses;
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    statuses.push_back((*it)[1]);
  EXPECT_EQ(statuses, (std::vector<std::string>{"200", "200", "404"})) << log;
  EXPECT_NE(log.find("stopped by signal 15"), std::string::npos) << log;
}

// With no --catalogue, the shipped catalogue of the data directory: its stations by id and
// by name, a name several have refused with the candidates listed, as the batch commands.
TEST(ServedProcess, ShippedCatalogueByDefault) {
  TempDir dir;
  ServedProcess served(dir, {"--port", "0"});
  ASSERT_GT(served.port(), 0) << served.log();
  EXPECT_NE(served.log().find("(0 stations, then "), std::string::npos) << served.log();
  const std::string byName = httpGet(served.port(), "/api/station?id=Boston");
  EXPECT_EQ(statusOf(byName), 200) << byName;
  EXPECT_EQ(nlohmann::json::parse(bodyOf(byName))["id"], "noaa/8443970");
  const std::string table =
      httpGet(served.port(), "/api/tide-table?station=noaa%2F8443970&month=2024-05");
  const RunResult batch =
      runBuilt(dir, "helixor tide-table --station noaa/8443970 --month 2024-05 --format json");
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(nlohmann::json::parse(bodyOf(table)), nlohmann::json::parse(batch.out));
  EXPECT_EQ(served.stop(), 0);
}

// A station no catalogue has is looked for in the installed harmonics files in TCD format
// (HFILE_PATH's first), as the batch commands do: a reference station and a secondary port
// of the fixture file answer as their batch commands; a .tcd file is a catalogue as well.
TEST(ServedProcess, InstalledTcdFilesAnswerByIdAsTheBatchCommands) {
  TempDir dir;
  const std::string tcdFile = kSource + "/tests/fixtures/tcd/stations.tcd";
  ASSERT_EQ(setenv("HFILE_PATH", tcdFile.c_str(), 1), 0);
  ServedProcess served(dir, {"--port", "0"});
  ServedProcess named(dir, {"--port", "0", "--catalogue", tcdFile});
  ASSERT_GT(served.port(), 0) << served.log();
  ASSERT_GT(named.port(), 0) << named.log();
  for (const std::string id : {"tcd/9414290", "tcd/9414750"}) {
    SCOPED_TRACE(id);
    const std::string target = "/api/tide-table?station=" + id + "&month=2024-05";
    const RunResult batch =
        runBuilt(dir, "helixor tide-table --station " + id + " --month 2024-05 --format json");
    ASSERT_EQ(batch.status, 0) << batch.err;
    const auto expected = nlohmann::json::parse(batch.out);
    EXPECT_EQ(nlohmann::json::parse(bodyOf(httpGet(served.port(), target))), expected);
    EXPECT_EQ(nlohmann::json::parse(bodyOf(httpGet(named.port(), target))), expected);
  }
  unsetenv("HFILE_PATH");
  EXPECT_EQ(served.stop(), 0);
  EXPECT_EQ(named.stop(), 0);
}

TEST(ServedProcess, RefusesWhatNoClientShouldSendWithoutHarmToOthers) {
  TempDir dir;
  ServedProcess served(dir, {"--port", "0", "--catalogue", kNewYork, "--threads", "4"});
  ASSERT_GT(served.port(), 0) << served.log();
  const int port = served.port();
  // A request half sent holds one worker until the read timeout; the others answer.
  auto half = std::make_unique<Connection>(port);
  ASSERT_TRUE(half->send("GET /api/station?id=noaa/8518750 HTTP/1.1\r\nHost: x\r\n"));
  // Idle connections, fewer than the workers, hold theirs.
  std::vector<std::unique_ptr<Connection>> idle;
  for (int i = 0; i < 2; ++i) idle.push_back(std::make_unique<Connection>(port));
  const struct {
    std::string request;
    int status;
  } cases[] = {
      {"GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
      {"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
      {"GET /..%2f..%2fetc%2fpasswd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
      {"GET /api/station?id=..%2F..%2Fetc%2Fpasswd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
      {"GET /api/station?id=" + std::string(10000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      // No body is read: every method but GET and HEAD is refused before it.
      {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n", 405},
      {"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(10000, 'b') + "\r\n\r\n", 400},
      {"BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"GET /api/timeline?station=noaa%2F8518750&from=2000-01-01&to=2030-01-01&step=1s "
       "HTTP/1.1\r\nHost: x\r\n\r\n",
       400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request.substr(0, 80));
    Connection k(port);
    ASSERT_TRUE(k.send(c.request));
    const auto start = std::chrono::steady_clock::now();
    const std::string r = k.response(std::chrono::milliseconds(3000));
    EXPECT_EQ(statusOf(r), c.status) << r.substr(0, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  }
  EXPECT_EQ(statusOf(httpGet(port, "/api/station?id=noaa%2F8518750")), 200);
  // The half-sent request is refused once it has been silent for the read timeout (5 s).
  EXPECT_EQ(statusOf(half->response(std::chrono::milliseconds(8000))), 400);
  half.reset();
  idle.clear();
  EXPECT_EQ(served.stop(), 0);
}

TEST(ServedProcess, CommandLineAndStartupRefusals) {
  TempDir dir;
  dir.write("bad.json", "[{\"name\": \"x\"}]");
  // A data directory of the constituent files alone: no shipped catalogue in it.
  const std::string bare = dir.file("bare");
  ASSERT_EQ(runCommand("mkdir -p " + bare + " && cp " + kSource + "/data/*.DAT " + kSource +
                       "/data/*.txt " + bare)
                .status,
            0);
  const struct {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"--data " + bare, 2, "no catalogue of stations"},
      {"--catalogue " + kNewYork + " --listen nowhere", 64, "--listen"},
      {"--catalogue " + kNewYork + " --port 70000", 64, "--port"},
      {"--catalogue " + kNewYork + " --port 8080 --listen 127.0.0.1:8080", 64, "not both"},
      {"--catalogue " + kNewYork + " --threads 0", 64, "--threads"},
      {"--catalogue " + kNewYork + " --bogus 1", 64, "unknown option --bogus"},
      {"--catalogue " + dir.file("missing.json"), 2, "missing.json"},
      {"--catalogue " + dir.file("bad.json"), 2, "bad.json"},
      {"--catalogue " + kNewYork + " --listen 192.0.2.1:8080", 4, "cannot listen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = runBuilt(dir, "helixor serve " + c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // The port another process listens on.
  ServedProcess first(dir, {"--port", "0", "--catalogue", kNewYork});
  ASSERT_GT(first.port(), 0);
  const RunResult taken = runBuilt(
      dir, "helixor serve --catalogue " + kNewYork + " --port " + std::to_string(first.port()));
  EXPECT_EQ(taken.status, 4) << taken.err;
  const RunResult help = runBuilt(dir, "helixor serve --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("127.0.0.1:8080"), std::string::npos);
}

}  // namespace
