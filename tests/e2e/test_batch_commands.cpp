// The batch commands as a user runs them: every error with its exit status, its message
// on standard error and nothing on standard output; output files complete or absent; the
// help of each command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../support/e2e.h"
#include "../support/session.h"

using namespace testing_support;

namespace {

// Drives the built batch programs through the shell, a fresh temporary directory for each test,
// and judges them only by what a user can see: exit status, standard output, standard error and
// the files left behind. Plain runs go through run, while runs that need limits or variables set
// by the shell first go through inShell; both return the same RunResult. The error and help tests
// walk tables of cases. The two output tests are sequences instead, where the file left by one
// step is the starting state of the next.
const std::string kBin = SUITE_BINARY_DIR;
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";
const std::string kFixtures = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures";
// Begins with a space because it is appended straight to a command. The span is 365 days, within
// the 480-day limit of helixor and the 479-day limit of helixor-omit, so a case that uses it fails
// for its own reason and not for its length.
const std::string kYear = " --from 2000/01/01 --to 2000/12/31";

// The program's standard error is left in dir as the file err, which is why the directory listings
// checked below contain it.
RunResult run(const TempDir& dir, const std::string& commandLine) {
  return runBuilt(dir, commandLine);
}

// The shell commands given, run in a subshell in dir.
RunResult inShell(const TempDir& dir, const std::string& commands) {
  // The redirection stands after the closing parenthesis, so it takes the messages of every
  // command in the subshell, including the shell's own if a ulimit or an exec fails. The file err
  // is overwritten by each run and has to be read before the next one.
  testing_support::CommandResult r =
      runCommand("cd " + dir.path() + " && (" + commands + ") 2>" + dir.file("err"));
  return RunResult{r.status, r.out, readFile(dir.file("err"))};
}

// A directory with n main constituents and m shallow-water ones.
void writeBigTable(const TempDir& dir, const std::string& name, int n, int m) {
  // ASSERT_EQ returns from the function it stands in, so this helper must return void. A failure
  // ends only the helper; the calling test is marked failed but carries on.
  ASSERT_EQ(std::system(("mkdir -p " + dir.file(name)).c_str()), 0);
  std::string x, y;
  // The same record is repeated n times, since only the number of entries matters here. Records
  // end in CR LF.
  for (int k = 0; k < n; ++k) x += "      M2      2 -2  2  0  0  0 0.00   0\r\n";
  for (int k = 0; k < m; ++k) y += "      M4   1     2 M2\r\n";
  dir.write(name + "/TIDE3X.DAT", x);
  dir.write(name + "/TIDE3Y.DAT", y);
}

}  // namespace

TEST(BatchErrors, EachWithItsStatusAndMessageAndNoOutput) {
  TempDir dir;
  ASSERT_EQ(std::system(("mkdir -p " + dir.file("half") + " " + dir.file("isdir/TIDE3X.DAT") +
                         " && cp " + kFixtures + "/minimal/TIDE3X.DAT " + dir.file("half"))
                            .c_str()),
            0);
  writeBigTable(dir, "big", 151, 0);
  writeBigTable(dir, "bigshallow", 140, 11);
  struct Case {
    std::string commandLine;
    int status;
    std::string message;
  };
  const std::string lat = " --latitude 50";
  const Case cases[] = {
      // Data files: 1 for a file that cannot be opened or read, 2 for a data halt, which
      // names the line that shows the fault (the halt's own text is the screen's).
      {"helixor table --data nodata" + kYear + lat, 1,
       "helixor table: error 76 (path not found) reading nodata/TIDE3X.DAT\n"},
      {"helixor-omit table --data half" + kYear, 1,
       "helixor-omit table: error 53 (file not found) reading half/TIDE3Y.DAT\n"},
      {"helixor-plain table --data isdir" + kYear, 1,
       "helixor-plain table: error 75 (path/file access error) reading isdir/TIDE3X.DAT\n"},
      {"helixor table --data " + kFixtures + "/truncated" + kYear + lat, 1,
       "helixor table: error 62 (input past end of file) reading " + kFixtures +
           "/truncated/TIDE3X.DAT\n"},
      {"helixor table --data " + kFixtures + "/mismatch" + kYear + lat, 2,
       "helixor table: data halt reading " + kFixtures +
           "/mismatch/TIDE3X.DAT line 3: CONSTITUENT NAMES DISAGREE\n"},
      {"helixor-omit table --data " + kFixtures + "/lookup" + kYear, 2,
       "helixor-omit table: data halt reading " + kFixtures +
           "/lookup/tide3y.dat line 2: CONSTITUENT m2   NOT FOUND\n"},
      // A record that cannot be what it claims (a byte-order mark, a negative count).
      {"helixor-plain table --data " + kFixtures + "/bom" + kYear, 2,
       "helixor-plain table: data halt reading " + kFixtures +
           "/bom/TIDE3X.DAT line 1: LINE 1 IS NOT A MAIN CONSTITUENT LINE\n"},
      {"helixor table --data " + kFixtures + "/negative" + kYear + lat, 2,
       "helixor table: data halt reading " + kFixtures +
           "/negative/TIDE3X.DAT line 1: CONSTITUENT M2   HAS A NEGATIVE SATELLITE COUNT -2\n"},
      {"helixor table --data big" + kYear + lat, 2,
       "helixor table: data halt reading big/TIDE3X.DAT line 151: TOO MANY CONSTITUENTS - THE "
       "TABLE "
       "HOLDS 150 ENTRIES\n"},
      {"helixor-plain table --data bigshallow" + kYear, 2,
       "helixor-plain table: data halt reading bigshallow/TIDE3Y.DAT line 11: TOO MANY "
       "CONSTITUENTS - "
       "THE TABLE HOLDS 150 ENTRIES\n"},
      // The command line: 64.
      {"helixor table --data x --from 2001/02/29 --to 2001/03/01" + lat, 64,
       "'2001/02/29' does not exist in the Gregorian calendar"},
      {"helixor-omit table --data x --from 1700/02/29 --to 1700/03/01", 64,
       "'1700/02/29' does not exist in the Gregorian calendar"},
      {"helixor table --data x --from 2001/13/01 --to 2001/03/01" + lat, 64, "no month 13"},
      {"helixor table --data x --from 2001/1/1x --to 2001/03/01" + lat, 64,
       "'2001/1/1x' is not a date YYYY/MM/DD"},
      {"helixor table --data x --from 2001/03/02 --to 2001/03/01" + lat, 64,
       "the end date is before the start date"},
      {"helixor table --data x --from 2000/01/01 --to 2001/04/26" + lat, 64,
       "longer than 480 days"},
      {"helixor-omit table --data x --from 2000/01/01 --to 2001/04/25", 64, "longer than 479 days"},
      {"helixor table --data x" + kYear, 64, "--latitude is required"},
      {"helixor table --data x" + kYear + " --latitude 0", 64,
       "--latitude must not be 0: the latitude factor R1"},
      {"helixor table --data x" + kYear + " --latitude -90.5", 64, "-90 to 90"},
      {"helixor table --data x" + kYear + " --latitude 5N", 64, "is not a number"},
      {"helixor-plain table --data x" + kYear + " --latitude 10", 64,
       "helixor-plain takes no --latitude"},
      {"helixor-omit table --data x" + kYear + " --latitude 10", 64,
       "helixor-omit takes no --latitude"},
      {"helixor table --data x" + kYear + lat + " --format xml", 64,
       "--format must be csv, json or text"},
      {"helixor table --data x" + kYear + lat + " --colour", 64, "unknown argument '--colour'"},
      {"helixor table --data ''" + kYear + lat, 64, "--data needs a value"},
      {"helixor table --data x" + kYear + lat + " --latitude 3", 64, "--latitude is given twice"},
      {"helixor elements --data x" + kYear, 64, "unknown argument '--data'"},
      {"helixor elements --from 2000/01/01", 64, "--to is required"},
      {"helixor elements" + kYear + " --today 2000/02/30", 64, "--today"},
      {"orbitron table", 64, "give either --date or --node"},
      {"orbitron table --date 2000/01/01 --node 0:10:1", 64, "give either --date or --node"},
      {"orbitron table --date 2000/02/30", 64, "does not exist"},
      {"orbitron table --node 0:10:0", 64, "the step must not be 0"},
      {"orbitron table --node 0:10:-1", 64, "does not lead from 0 to 10"},
      {"orbitron table --node 0:10", 64, "FROM:TO:STEP"},
      {"orbitron table --node 1e17:1e17:1", 64, "1e+17 is beyond 1e9 degrees"},
      {"orbitron table --node -1:-1e300:-1", 64, "-1e+300 is beyond 1e9 degrees"},
      {"orbitron table --date 2000/01/01 --constituents M2,X1", 64,
       "no standard constituent 'X1'; the names are: M2 S2 N2 K1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const RunResult r = run(dir, c.commandLine + " --output out.csv");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.status == 64) {
      EXPECT_NE(r.err.find("--help' for more information"), std::string::npos);
    } else {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    }
  }
  std::vector<std::string> left = filesIn(dir.path());
  EXPECT_EQ(left, (std::vector<std::string>{"big", "bigshallow", "err", "half", "isdir"}))
      << "no output file and no temporary file is left";
}

TEST(BatchErrors, OutputFileIsWholeOrUntouched) {
  TempDir dir;
  dir.write("table.csv", "an older table\n");
  // A failing run leaves the file as it was.
  RunResult r =
      run(dir, "helixor table --data nodata" + kYear + " --latitude 50 --output table.csv");
  // The data directory is missing, so the run fails before it has a table to write.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readFile(dir.file("table.csv")), "an older table\n");
  // A good run replaces it with the whole table and writes nothing on standard output.
  r = run(dir, "helixor table --data " + kData + kYear + " --latitude 50 --output table.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const RunResult toStdout = run(dir, "helixor table --data " + kData + kYear + " --latitude 50");
  // The same command without --output must give the same bytes, so the file is neither cut short
  // nor mixed with the older text.
  EXPECT_EQ(readFile(dir.file("table.csv")), toStdout.out);
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"err", "table.csv"}));
  // A directory that does not exist: nothing written, status 4.
  r = run(dir, "helixor elements" + kYear + " --output nodir/elements.csv");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("cannot write nodir/elements.csv"), std::string::npos) << r.err;
  // Standard output that refuses the bytes.
  r = run(dir, "orbitron table --date 2000/01/01 >/dev/full");
  // Every write to /dev/full fails for lack of space. A table this short may sit in a buffer until
  // the final flush, so status 4 depends on the result of that flush being checked too.
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("cannot write standard output"), std::string::npos) << r.err;
}

// "-" is standard input for every input file and standard output for --output: the same
// bytes as the file's, and as without --output.
TEST(BatchStandardStreams, DashReadsStandardInputAndWritesStandardOutput) {
  TempDir dir;
  dir.write("m2.json",
            R"({"name": "Testport", "latitude": 50, "longitude": -4, "constituents": [)"
            R"({"name": "M2", "amplitude": 1.0, "phase": 0}, {"name": "S2", "amplitude": 0.3, )"
            R"("phase": 40}]})");
  std::string rows = "time,height\n";
  for (int h = 0; h < 24 * 40; ++h) {
    char row[64];
    // M2 (28.9841042 degrees an hour) from 2024-01-01T00:00Z on.
    std::snprintf(row, sizeof row, "2024-%02d-%02dT%02d:00:00Z,%.6f\n", 1 + h / 24 / 31,
                  1 + h / 24 % 31, h % 24, std::cos(28.9841042 * h * 3.14159265358979 / 180));
    rows += row;
  }
  dir.write("obs.csv", rows);
  dir.write("in.txt", "2000/01/01,2000/12/31,50\n");
  const struct {
    std::string fromFile, fromStandardInput;
  } cases[] = {
      {"helixor predict --station m2.json --from 2024-01-01 --to 2024-01-02 --step 1h",
       "helixor predict --station - --from 2024-01-01 --to 2024-01-02 --step 1h < m2.json"},
      {"helixor tide-table --station m2.json --month 2024-02 --format text",
       "helixor tide-table --station - --month 2024-02 --format text < m2.json"},
      {"helixor analyse --observations obs.csv --latitude 50 --constituents M2",
       "helixor analyse --observations - --latitude 50 --constituents M2 < obs.csv"},
      {"helixor table --intervals in.txt", "helixor table --intervals - < in.txt"},
      {"helixor predict --station m2.json --at 2024-01-01",
       "helixor predict --station m2.json "
       "--at 2024-01-01 --output -"},
      {"helixor table" + kYear + " --latitude 50", "helixor table" + kYear +
                                                       " --latitude 50 "
                                                       "--output=-"},
      {"orbitron table --date 2000/01/01", "orbitron table --date 2000/01/01 --output -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fromStandardInput);
    const RunResult file = run(dir, c.fromFile);
    const RunResult input = run(dir, c.fromStandardInput);
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(input.status, 0) << input.err;
    EXPECT_GT(file.out.size(), 20u);
    EXPECT_EQ(input.out, file.out);
  }
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"err", "in.txt", "m2.json", "obs.csv"}))
      << "no file named -";
  // Standard input named as such in messages.
  const RunResult bad = run(dir, "helixor predict --station - --at 2024-01-01 < in.txt");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("helixor predict: standard input: ", 0), 0u) << bad.err;
}

// Names and fields of files quoted in messages keep their control characters from the
// terminal: an escape sequence is shown as text, never acted on.
TEST(BatchErrors, ControlCharactersOfFilesAreEscapedOnStandardError) {
  TempDir dir;
  const std::string esc = "\x1b[2J\x1b]0;owned\x07";  // clear the screen, set the title
  const std::string shown = "\\x1b[2J\\x1b]0;owned\\x07";
  dir.write("skip.json",
            R"({"name": "Testport", "latitude": 50, "longitude": -4, "constituents": [)"
            R"({"name": "M2", "amplitude": 1.0, "phase": 0}, {"name": "XQ\u001b[2J\u001b]0;)"
            R"(owned\u0007", "amplitude": 0.1, "phase": 0}]})");
  dir.write("units.csv", "# name: X\n# units: " + esc + "\n");
  dir.write("obs.csv", "ti" + esc + ",height\n2024-01-01T00:00:00Z,1\n");
  dir.write("in.txt", "2000/01/01," + esc + "\n");
  const struct {
    std::string command;
    int status;
    std::string said;
  } cases[] = {
      {"helixor predict --station skip.json --at 2024-01-01", 0, "skipped XQ" + shown + " ("},
      {"helixor predict --station units.csv --at 2024-01-01", 2,
       "units.csv: line 2: units \"" + shown + "\" are neither"},
      {"helixor analyse --observations obs.csv --latitude 50", 1,
       "the header names ti" + shown + ", height"},
      {"helixor table --intervals in.txt --latitude 50", 64,
       "the end date: '" + shown + "' is not a date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const RunResult r = run(dir, c.command);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    for (const char b : r.err)
      EXPECT_FALSE((static_cast<unsigned char>(b) < 0x20 && b != '\n') || b == 0x7f)
          << "a control character on standard error: " << r.err;
  }
}

// A node table is written as its rows are made: far more rows than the address space could
// hold as one text, a file still whole or absent, standard output streamed.
TEST(OrbitronNodeTable, LargerThanItsMemoryAndStillWholeOrAbsent) {
  TempDir dir;
  // A step of 2^-12 degrees, whose sums are exact: N = 0 to 360, 1,474,561 rows.
  const std::string table = "orbitron table --constituents M2 --node 0:360:0.000244140625";
#if !defined(__SANITIZE_ADDRESS__)
  // About 90 MB of CSV in at most 60 MB of address space.
  RunResult r = inShell(dir, "ulimit -v 60000; exec " + kBin + "/" + table + " --output big.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string big = readFile(dir.file("big.csv"));
  size_t lines = 0;
  for (char c : big) lines += c == '\n';
  EXPECT_EQ(lines, 1474562u);
  const std::string head =
      run(dir, "orbitron table --constituents M2 --node 0:0.001:0.000244140625").out;
  EXPECT_EQ(big.substr(0, head.size()), head);
  const std::string last = run(dir, "orbitron table --constituents M2 --node 360:360:1").out;
  EXPECT_EQ(big.substr(big.size() - (last.size() - last.find('\n') - 1)),
            last.substr(last.find('\n') + 1));
#endif
  // A file-size limit of 1 MB stops the run: the old file stays, no temporary is left.
  dir.write("table.csv", "an older table\n");
  RunResult r2 = inShell(dir, "ulimit -f 1000; exec " + kBin + "/" + table + " --output table.csv");
  EXPECT_EQ(r2.status, 4);
  EXPECT_NE(r2.err.find("cannot write table.csv"), std::string::npos) << r2.err;
  EXPECT_EQ(readFile(dir.file("table.csv")), "an older table\n");
  // Standard output (a pipe, which the limit does not bound) is not spooled in TMPDIR: the
  // rows go out as they are made, every one of them.
  r2 = inShell(dir, "ulimit -f 1000; TMPDIR=" + dir.path() + " exec " + kBin + "/" + table);
  EXPECT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(static_cast<size_t>(std::count(r2.out.begin(), r2.out.end(), '\n')), 1474562u);
  std::vector<std::string> left = filesIn(dir.path());
  std::erase(left, std::string("big.csv"));
  EXPECT_EQ(left, (std::vector<std::string>{"err", "table.csv"})) << "no temporary file left";
}

// What a newcomer reads first: the summary before the first blank line says what the suite
// does for a user (tide predictions, tide tables, analysis), and the commands that do it are
// listed before the PC dialogue's options.
TEST(BatchHelp, ProgramHelpLeadsWithTheTideCommands) {
  TempDir dir;
  for (const std::string program : {"helixor", "helixor-omit", "helixor-plain", "orbitron"}) {
    SCOPED_TRACE(program);
    const RunResult r = run(dir, program + " --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: " + program + " COMMAND [OPTIONS]\n", 0), 0u) << r.out;
    const std::string summary = r.out.substr(0, r.out.find("\n\n"));
    for (const char* topic : {"Tide predictions", "tide tables", "analysis"})
      EXPECT_NE(summary.find(topic), std::string::npos) << topic << " in:\n" << summary;
    const size_t dialogue = r.out.find("--script");
    ASSERT_NE(dialogue, std::string::npos);
    const std::string first = program == "orbitron" ? "orbitron table" : program + " predict";
    EXPECT_LT(r.out.find(first), dialogue) << r.out;
    EXPECT_LT(r.out.find("runs the PC program's dialogue"), dialogue) << r.out;
  }
}

TEST(BatchHelp, ProgramsAndCommandsListTheirOptions) {
  TempDir dir;
  struct Case {
    std::string commandLine;
    std::vector<std::string> mentions;
  };
  // Each mention must stand unbroken in the help text: one wrapped over two lines would not be
  // found.
  const Case cases[] = {
      {"helixor --help", {"helixor table [--data DIR]", "helixor elements", "--latitude"}},
      {"helixor-omit --help", {"helixor-omit table [--data DIR]", "helixor-omit elements"}},
      {"orbitron --help", {"orbitron table --date DATE | --node FROM:TO:STEP"}},
      {"helixor table --help",
       {"--data DIR", "--from DATE", "--to DATE", "0 to 480 days", "--latitude DEG", "--format",
        "--output FILE", "number,name,v0,u,v0_plus_u,f", "Exit status"}},
      {"helixor-omit table --help", {"0 to 479 days", "end of this day", "left out"}},
      {"helixor-plain table --help", {"fixed factors", "r1, r2"}},
      {"helixor elements --help", {"--from DATE", "start_jd,middle_jd,s,h,p,p1"}},
      {"orbitron table --help",
       {"--date DATE", "--node FROM:TO:STEP", "--constituents", "n,number,name,f,u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    const RunResult r = run(dir, c.commandLine);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string& m : c.mentions) EXPECT_NE(r.out.find(m), std::string::npos) << m;
    // At most 79 bytes a line, so the help fits a terminal of 80 columns without wrapping.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
  }
  // The help must agree with the parser, which refuses --latitude for this program.
  EXPECT_EQ(run(dir, "helixor-omit table --help").out.find("--latitude"), std::string::npos);
}
