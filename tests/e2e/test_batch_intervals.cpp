// `table --intervals` as a user runs it: each interval's table the table of its own single
// run in all three builds and all three formats, standard input as a file, the refusals
// with their line numbers and nothing written, bounded memory; and the data directory the
// batch commands take without --data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../support/e2e.h"
#include "../support/session.h"

using namespace testing_support;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";

// commandLine run in dir by the shell, its program from the build tree.
RunResult run(const TempDir& dir, const std::string& commandLine) {
  return runBuilt(dir, commandLine);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

struct Interval {
  std::string line;                // as written in the file
  std::string from, to, latitude;  // as a single run takes them ("" for no latitude)
  std::string fromOut, toOut;      // the from and to columns of the CSV
  std::string latitudeOut = "";    // its latitude column where not the latitude as written
};

struct Build {
  std::string program;
  std::vector<Interval> intervals;
};

// Intervals of each build: both calendars and the Gregorian reform, a leap day, both date
// forms, the longest interval, blanks around fields, a CR line end, southern latitudes.
const std::vector<Build>& builds() {
  static const std::vector<Build> b = {
      {"helixor",
       {{"2000/01/01,2000/12/31,50", "2000/01/01", "2000/12/31", "50", "2000/01/01", "2000/12/31"},
        {" 1582-10-01 , 1582-10-20 , -33.25\r", "1582-10-01", "1582-10-20", "-33.25", "1582/10/01",
         "1582/10/20"},
        {"1994/07/15,1994/07/15,89.9", "1994/07/15", "1994/07/15", "89.9", "1994/07/15",
         "1994/07/15"},
        {"2024/02/29,2025/06/23,1e-3", "2024/02/29", "2025/06/23", "1e-3", "2024/02/29",
         "2025/06/23", "0.001"}}},
      {"helixor-omit",
       {{"2000/01/01,2000/12/31", "2000/01/01", "2000/12/31", "", "2000/01/01", "2000/12/31"},
        {"1066-10-14 ,1067-02-07", "1066-10-14", "1067-02-07", "", "1066/10/14", "1067/02/07"},
        {"9999/12/31,9999/12/31", "9999/12/31", "9999/12/31", "", "9999/12/31", "9999/12/31"}}},
      {"helixor-plain",
       {{"2000/01/01,2000/12/31", "2000/01/01", "2000/12/31", "", "2000/01/01", "2000/12/31"},
        {"0001/01/01,0002/04/24", "0001/01/01", "0002/04/24", "", "0001/01/01", "0002/04/24"}}},
  };
  return b;
}

std::string fileOf(const Build& b) {
  std::string text = "# from,to[,latitude]\n\n";
  for (const Interval& iv : b.intervals) text += iv.line + "\n  \n";
  return text;
}

std::string singleRun(const TempDir& dir, const std::string& program, const Interval& iv,
                      const std::string& options) {
  const RunResult r =
      run(dir, program + " table --from " + iv.from + " --to " + iv.to +
                   (iv.latitude.empty() ? "" : " --latitude " + iv.latitude) + options);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

}  // namespace

// Each interval's rows are those of its own run: the same fields, so the same bits, after
// the interval's columns; the JSON list holds each run's object, the text each run's text.
TEST(TableIntervals, EachIntervalIsItsOwnSingleRunInEveryBuildAndFormat) {
  TempDir dir;
  for (const Build& b : builds()) {
    SCOPED_TRACE(b.program);
    dir.write("intervals.txt", fileOf(b));
    for (const std::string constituents : {"", " --constituents M2,k1,3MS8"}) {
      SCOPED_TRACE(constituents);
      const RunResult all = run(dir, b.program + " table --intervals intervals.txt" + constituents);
      ASSERT_EQ(all.status, 0) << all.err;
      EXPECT_EQ(all.err, "");
      const std::vector<std::string> rows = linesOf(all.out);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows[0], "from,to,latitude,number,name,v0,u,v0_plus_u,f,speed,doodson");
      size_t at = 1;
      for (const Interval& iv : b.intervals) {
        SCOPED_TRACE(iv.line);
        const std::vector<std::string> single =
            linesOf(singleRun(dir, b.program, iv, constituents));
        ASSERT_GT(single.size(), 1u);
        const std::string lead = iv.fromOut + "," + iv.toOut + "," +
                                 (iv.latitudeOut.empty() ? iv.latitude : iv.latitudeOut) + ",";
        for (size_t k = 1; k < single.size(); ++k, ++at) {
          ASSERT_LT(at, rows.size());
          EXPECT_EQ(rows[at], lead + single[k]);
        }
      }
      EXPECT_EQ(at, rows.size()) << "no more rows than the intervals' tables";
    }
    // JSON: a list of the single runs' objects, in the file's order.
    const RunResult json = run(dir, b.program + " table --intervals intervals.txt --format json");
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json list = nlohmann::json::parse(json.out);
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), b.intervals.size());
    for (size_t i = 0; i < b.intervals.size(); ++i)
      EXPECT_EQ(list[i],
                nlohmann::json::parse(singleRun(dir, b.program, b.intervals[i], " --format json")))
          << b.intervals[i].line;
    // Text: the printed tables one after another, byte for byte.
    const std::string today = " --format text --today 2001/02/03";
    const RunResult text = run(dir, b.program + " table --intervals intervals.txt" + today);
    ASSERT_EQ(text.status, 0) << text.err;
    std::string want;
    for (const Interval& iv : b.intervals) want += singleRun(dir, b.program, iv, today);
    EXPECT_EQ(text.out, want);
  }
}

// Standard input is read as a file is; --latitude gives its latitude to the lines without
// one, a line's own latitude still wins.
TEST(TableIntervals, StandardInputAndTheDefaultLatitude) {
  TempDir dir;
  dir.write("in.txt", "2000/01/01,2000/12/31\n2010/01/01,2010/02/01,-12.5\n");
  dir.write("full.txt", "2000/01/01,2000/12/31,40\n2010/01/01,2010/02/01,-12.5\n");
  const RunResult file = run(dir, "helixor table --intervals full.txt --format json");
  ASSERT_EQ(file.status, 0) << file.err;
  const RunResult piped =
      run(dir, "helixor table --intervals - --latitude 40 --format json < in.txt");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, file.out);
  const RunResult csv = run(dir, "helixor-omit table --intervals - < /dev/null");
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, "from,to,latitude,number,name,v0,u,v0_plus_u,f,speed,doodson\n");
  EXPECT_EQ(run(dir, "helixor-plain table --intervals - --format json < /dev/null").out, "[]\n");
}

// A bad line ends the run with its line number; a file that cannot be read, an output that
// is the intervals file, --from beside --intervals: each with its status, nothing written,
// the older output kept.
TEST(TableIntervals, RefusalsWithLineNumbersAndNothingWritten) {
  TempDir dir;
  const std::string good = "# a comment\n2000/01/01,2000/12/31,50\n\n";
  struct Case {
    std::string program, file, options;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"helixor", good + "2001/02/29,2001/03/01,50\n", "", 64,
       "--intervals in.txt, line 4: the start date: '2001/02/29' does not exist in the "
       "Gregorian calendar"},
      {"helixor", good + "2001/02/01,2001/02/30,50\n", "", 64,
       "line 4: the end date: '2001/02/30' does not exist"},
      {"helixor", good + "2001/03/02,2001/03/01,50\n", "", 64,
       "line 4: the end date is before the start date"},
      {"helixor", good + "2000/01/01,2001/04/26,50\n", "", 64, "line 4: the interval is longer"},
      {"helixor-omit", "2000/01/01,2001/04/25\n", "", 64, "line 1: the interval is longer"},
      {"helixor", good + "2000/01/01,2000/02/01\n", "", 64,
       "line 4: no latitude: give it as a third field or with --latitude"},
      {"helixor", good + "2000/01/01,2000/02/01,5N\n", "", 64,
       "line 4: the latitude: '5N' is not a number"},
      {"helixor", good + "2000/01/01,2000/02/01,0\n", " --latitude 10", 64,
       "line 4: the latitude must not be 0"},
      {"helixor", good + "2000/01/01,2000/02/01,91\n", "", 64, "line 4: the latitude"},
      {"helixor-omit", "2000/01/01,2000/02/01,50\n", "", 64,
       "line 1: helixor-omit takes no latitude"},
      {"helixor-plain", "\n\n2000/01/01,2000/02/01,50\n", "", 64,
       "line 3: helixor-plain takes no latitude"},
      {"helixor-omit", "2000/01/01\n", "", 64, "line 1: '2000/01/01' is not FROM,TO"},
      {"helixor", good + "2000/01/01,2000/02/01,50,7\n", "", 64, "line 4: '2000/01/01,2000"},
      {"helixor", good + "2000/01/01,,50\n", "", 64, "line 4: '2000/01/01,,50' has an empty field"},
      // A NUL or an ESC in a line: the message whole, the byte written so that it is seen.
      {"helixor", good + std::string("2000/01/01,2000/01/1\0x5,50\n", 27), "", 64,
       "line 4: the end date: '2000/01/1\\x00x5' is not a date YYYY/MM/DD"},
      {"helixor", good + "2000/01/01,2000/02/01,5\x1b[2J\n", "", 64,
       "line 4: the latitude: '5\\x1b[2J' is not a number"},
      {"helixor", good + "1582/10/10,1582/10/12,50\n", "", 64,
       "line 4: the start date: '1582/10/10' does not exist in the civil calendar"},
      {"helixor", good + "2000/01/01,2000/02/01,1e-300\n", "", 1,
       "error 6 (overflow) computing the case: V0, u and f of 2Q1 are not finite: the latitude "
       "1e-300 is too close to the equator"},
      {"helixor", good, " --from 2000/01/01", 64, "--intervals and --from/--to are exclusive"},
      {"helixor-omit", good, " --to 2000/01/01", 64, "--intervals and --from/--to are exclusive"},
      {"helixor", good, " --format text --constituents M2", 64, "--constituents is for CSV"},
      {"helixor elements", good, "", 64, "unknown argument '--intervals'"},
      {"helixor", good, " --data nodata", 1, "error 76 (path not found) reading nodata/TIDE3X.DAT"},
  };
  for (const Case& c : cases) {
    for (const std::string format : {"csv", "json", "text"}) {
      SCOPED_TRACE(c.program + " " + c.options + " " + format + "\n" + c.file);
      if (format == "text" && c.options.find("--format") != std::string::npos) continue;
      dir.write("in.txt", c.file);
      dir.write("out.csv", "an older table\n");
      const std::string command =
          c.program.find(' ') == std::string::npos ? c.program + " table" : c.program;
      const std::string options = c.options.find("--format") == std::string::npos
                                      ? " --format " + format + c.options
                                      : c.options;
      RunResult r = run(dir, command + " --intervals in.txt" + options + " --output out.csv");
      EXPECT_EQ(r.status, c.status);
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(readFile(dir.file("out.csv")), "an older table\n");
      // The same from standard input: nothing on standard output.
      r = run(dir, command + " --intervals -" + options + " < in.txt");
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.out, "");
    }
  }
  // A line number counts every line, and the overflowing line is named.
  dir.write("in.txt", "2000/01/01,2000/12/31,50\n#\n\n2000/01/01,2000/12/31,1e-300\n");
  EXPECT_NE(run(dir, "helixor table --intervals in.txt").err.find("(line 4 of in.txt)"),
            std::string::npos);
  // An intervals file that cannot be read, or that the output would replace.
  RunResult r = run(dir, "helixor table --intervals nofile --latitude 50");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "helixor table: error 53 (file not found) reading nofile\n");
  r = run(dir, "helixor table --intervals . --latitude 50");
  EXPECT_EQ(r.status, 1) << r.err;
  r = run(dir, "helixor table --intervals in.txt --output ./IN.TXT/../in.txt");
  EXPECT_EQ(r.status, 4) << r.err;
  r = run(dir, "helixor table --intervals in.txt --output in.txt");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("cannot write in.txt"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(dir.file("in.txt")),
            "2000/01/01,2000/12/31,50\n#\n\n2000/01/01,2000/12/31,1e-300\n");
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"err", "in.txt", "out.csv"}))
      << "no temporary file is left";
}

// Many intervals in little memory: the tables are written as they are made.
TEST(TableIntervals, ManyIntervalsInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address space of a sanitized process is not the program's";
#else
  TempDir dir;
  // 12,000 monthly cases: about 115 MB of CSV.
  std::string lines;
  for (int k = 0; k < 12000; ++k) {
    const int year = 1300 + k / 12, month = k % 12 + 1;
    char line[64];
    std::snprintf(line, sizeof line, "%04d/%02d/01,%04d/%02d/28,%d\n", year, month, year, month,
                  k % 170 - 85 == 0 ? 1 : k % 170 - 85);
    lines += line;
  }
  dir.write("many.txt", lines);
  const RunResult r = run(dir,
                          "helixor table --intervals many.txt --output big.csv");  // unlimited
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string big = readFile(dir.file("big.csv"));
  ASSERT_GT(big.size(), 100'000'000u);
  std::remove(dir.file("big.csv").c_str());
  const CommandResult limited =
      runCommand("cd " + dir.path() + " && (ulimit -v 60000; exec " + kBin +
                 "/helixor table --intervals many.txt --output big.csv) 2>&1");
  EXPECT_EQ(limited.status, 0) << limited.out;
  EXPECT_TRUE(readFile(dir.file("big.csv")) == big) << "the same output in 60 MB";
#endif
}

// Without --data the batch commands read the programs' own data: in the build tree the
// source tree's data/, which the JSON and --help name.
TEST(BatchDataDirectory, TheBuildTreeReadsTheSourceTreesData) {
  TempDir dir;
  const std::string commands[] = {
      "helixor table --from 2000/01/01 --to 2000/12/31 --latitude 50",
      "helixor-omit table --from 2000/01/01 --to 2000/12/31",
      "helixor-plain arguments --at 2000/01/01,2000-06-01T12:00Z",
      "helixor yearly --from-year 1999 --to-year 2001 --nodal formulas --constituents M2,SIG1,MSQM",
      "helixor-omit compare --date 2000/01/01 --latitude 10",
  };
  for (const std::string& c : commands) {
    SCOPED_TRACE(c);
    for (const std::string format : {"", " --format json"}) {
      const RunResult without = run(dir, c + format);
      const RunResult with = run(dir, c + format + " --data " + kData);
      ASSERT_EQ(without.status, 0) << without.err;
      EXPECT_EQ(without.err, "");
      EXPECT_EQ(without.out, with.out);
      if (!format.empty()) {
        EXPECT_EQ(nlohmann::json::parse(without.out)["data"], kData);
      }
    }
    // --help names the default.
    const std::string command = c.substr(0, c.find(" --"));
    const RunResult help = run(dir, command + " --help");
    EXPECT_NE(help.out.find("default: the programs' data, " + kData + "\n"), std::string::npos)
        << help.out;
  }
  // --data given: the JSON names it as given.
  const RunResult given = run(dir, "helixor-omit table --data ../.." + kData +
                                       " --from 2000/01/01 --to 2000/01/02 --format json");
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_EQ(nlohmann::json::parse(given.out)["data"], "../.." + kData);
}

// A program outside its build tree looks for PREFIX/share/helixor/data beside PREFIX/bin/:
// without it --data is required, with it that directory is read.
TEST(BatchDataDirectory, ACopyOutsideTheBuildTreeFindsItsPrefixsData) {
  TempDir prefix;
  ASSERT_EQ(std::system(("mkdir -p " + prefix.file("bin") + " && cp " + kBin + "/helixor-plain " +
                         prefix.file("bin"))
                            .c_str()),
            0);
  const std::string program = prefix.file("bin/helixor-plain");
  const std::string table = " table --from 2000/01/01 --to 2000/12/31 --format json";
  CommandResult r = runCommand(program + table + " 2>&1");
  EXPECT_EQ(r.status, 64);
  EXPECT_NE(r.out.find("--data is required: the data are not installed (there is no " +
                       prefix.path() + "/share/helixor/data)"),
            std::string::npos)
      << r.out;
  r = runCommand(program + " yearly --from-year 2000 --to-year 2000 2>&1");
  EXPECT_EQ(r.status, 64);
  EXPECT_NE(r.out.find("--data is required"), std::string::npos) << r.out;
  // The data installed beside it.
  ASSERT_EQ(std::system(("mkdir -p " + prefix.file("share/helixor") + " && cp -r " + kData + " " +
                         prefix.file("share/helixor/data"))
                            .c_str()),
            0);
  r = runCommand(program + table);
  ASSERT_EQ(r.status, 0);
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["data"], prefix.path() + "/share/helixor/data");
  TempDir here;
  EXPECT_EQ(j["constituents"],
            nlohmann::json::parse(run(here, "helixor-plain" + table).out)["constituents"]);
  EXPECT_NE(runCommand(program + " table --help")
                .out.find("default: the programs' data, " + prefix.path() + "/share/helixor/data"),
            std::string::npos);
}
