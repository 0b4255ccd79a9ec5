// After a run that ended in the error report, one line on standard error says what the
// number means and what the program was doing; the screen keeps the PC's report as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../support/e2e.h"
#include "../support/session.h"

using namespace testing_support;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
const std::string kFixtures = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures";

// One scripted run and what it must leave behind. An empty printer keeps the option off the
// command line, which orbitron needs because it refuses --printer with status 64.
struct ErrorCase {
  const char* label;
  std::string program;
  std::string keys;     // printf format of the scripted keys
  std::string printer;  // --printer argument
  int number;
  std::string stderrLine;
};

std::string reportRow(int number) {
  // "ERROR #", the number and " AT LINE " 0 in 14-column zones.
  std::string n = " " + std::to_string(number) + " ";
  // For 76 the number becomes " 76 " and 10 more spaces, so " AT LINE " starts at column 29. An
  // int takes at most 11 characters, 13 with its two spaces, so the padding count cannot drop
  // below 1.
  return "ERROR #" + std::string(7, ' ') + n + std::string(14 - n.size(), ' ') + " AT LINE " +
         std::string(5, ' ') + " 0";
}

}  // namespace

TEST(ErrorInWords, OneLineOnStandardErrorAfterTheReport) {
  TempDir dir;
  // A directory with the main-constituent file only.
  ASSERT_EQ(std::system(("mkdir -p " + dir.file("half") + " && cp " + kFixtures +
                         "/minimal/TIDE3X.DAT " + dir.file("half"))
                            .c_str()),
            0);
  const std::string lpt = dir.file("lpt");
  const ErrorCase cases[] = {
      {"missing directory, typed relative", "helixor", "nodata\\rn\\r50\\r\\r\\rn\\r", lpt, 76,
       "helixor: error 76 (path not found) reading nodata/TIDE3X.DAT"},
      {"second file missing", "helixor-omit", "half\\rn\\r\\r\\rn\\r", lpt, 53,
       "helixor-omit: error 53 (file not found) reading half/TIDE3Y.DAT"},
      {"latitude 0", "helixor", kFixtures + "/minimal\\rn\\r0\\r\\r\\rn\\r", lpt, 11,
       "helixor: error 11 (division by zero) computing the latitude factor R1, which divides "
       "by sin(latitude)"},
      {"file ends inside a satellite group", "helixor-plain",
       kFixtures + "/truncated\\rn\\r\\r\\rn\\r", lpt, 62,
       "helixor-plain: error 62 (input past end of file) reading " + kFixtures +
           "/truncated/TIDE3X.DAT"},
      {"printer's disk full", "helixor", kFixtures + "/minimal\\ry\\r50\\r\\r\\rn\\r", "/dev/full",
       27, "helixor: error 27 (out of paper: disk full) printing to /dev/full"},
      {"plot scale overflows", "orbitron", "328\\r10\\r", "", 6,
       "orbitron: error 6 (overflow) scaling the plot"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The cd makes the typed names nodata and half relative to the temporary directory. The
    // doubled backslashes of the keys reach the shell's printf as \r, the Enter key. The
    // redirection belongs to the last command of the pipe, and the pipe's exit status is that
    // command's, so the checks below see the program and not printf.
    std::string cmd = "cd " + dir.path() + " && printf '" + c.keys + "' | " + kBin + "/" +
                      c.program + " --today 1994/07/15" +
                      (c.printer.empty() ? "" : " --printer " + c.printer) + " 2>" +
                      dir.file("err");
    testing_support::CommandResult r = runCommand(cmd);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(reportRow(c.number)), std::string::npos) << r.out;
    // The report spells ERROR in capitals, so this lower-case search does not trip over the report
    // itself.
    EXPECT_EQ(r.out.find(" error "), std::string::npos) << "words stay off the screen";
    // The whole file is compared, so a second line or a missing line end fails too.
    EXPECT_EQ(readFile(dir.file("err")), c.stderrLine + "\n");
  }
}

TEST(ErrorInWords, NothingOnStandardErrorAfterANormalEnd) {
  TempDir dir;
  testing_support::CommandResult r = runCommand(
      "printf '" + kFixtures + "/minimal\\rn\\r50\\r\\r\\rn\\rn\\r' | " + kBin +
      "/helixor --today 1994/07/15 --printer " + dir.file("lpt") + " 2>" + dir.file("err"));
  EXPECT_EQ(r.status, 0) << r.out;
  // The shell creates err before the program starts, so the file is there even when nothing was
  // written.
  EXPECT_EQ(readFile(dir.file("err")), "");
}
