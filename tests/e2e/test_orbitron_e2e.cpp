// The orbitron executable run for real: scripted through a pipe with its plots saved, and
// the terminal back end inside tmux with a plot of M2 drawn in braille dots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "../support/e2e.h"
#include "../support/session.h"
#include "../support/text.h"

using namespace testing_support;

namespace {

const std::string kOrbitron = std::string(SUITE_BINARY_DIR) + "/orbitron";
const std::string kTitle = std::string(30, ' ') + "ORBITRON" + std::string(25, ' ') + "2024/03/05";

// Braille characters (U+2800 to U+28FF) in a line of UTF-8.
int brailleCount(const std::string& line) {
  int n = 0;
  for (size_t k = 0; k + 2 < line.size(); ++k)
    if (static_cast<unsigned char>(line[k]) == 0xE2 &&
        (static_cast<unsigned char>(line[k + 1]) & 0xFC) == 0xA0)
      ++n;
  return n;
}

}  // namespace

TEST(OrbitronExecutable, HelpNamesSavePlotsAndNoPrinter) {
  testing_support::CommandResult help = runCommand(kOrbitron + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--save-plots DIR"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("--printer"), std::string::npos) << help.out;
  EXPECT_EQ(runCommand(kOrbitron + " --printer x 2>/dev/null").status, 64);
}

TEST(OrbitronExecutable, ScriptedThroughAPipeWithPlotsSaved) {
  TempDir dir;
  testing_support::CommandResult r =
      runCommand("printf '2\\r10\\rM2\\r x\\rk1\\r QQ\\r-1\\r' | " + kOrbitron +
                 " --today 2024/03/05 --save-plots " + dir.file("plots"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(kTitle + "\n\nSCALE FACTOR (-1 TO END) = 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nCONSTITUENT NO:  1, M2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nCONSTITUENT NO:  4, K1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("CONSTITUENT NAME OR NO. = x\n"), std::string::npos)
      << "a name that matches nothing: the menu again";
  std::string png = readFile(dir.file("plots/plot-001-M2.png"));
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(readFile(dir.file("plots/plot-002-K1.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(readFile(dir.file("plots/plot-003-K1.png")), "") << "two plots, two files";
}

TEST(OrbitronExecutable, OverflowingScaleEndsInTheErrorReport) {
  testing_support::CommandResult r =
      runCommand("printf '328\\r10\\r' | " + kOrbitron + " --today 2024/03/05");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("\nERROR #        6             AT LINE       0"), std::string::npos)
      << r.out;
}

TEST(OrbitronExecutable, UnwritablePlotIsToldOnStandardError) {
  TempDir dir;
  // A file-size limit of 0 blocks: no plot file can be written (and the run goes on).
  testing_support::CommandResult r =
      runCommand("ulimit -f 0; printf '2\\r360\\r1\\r QQ\\r-1\\r' | " + kOrbitron +
                 " --save-plots " + dir.path() + " 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 6) << "a run that went to its end, with a plot not saved";
  EXPECT_NE(r.out.find("orbitron: plot 1 not saved: " + dir.file("plot-001-M2.png")),
            std::string::npos)
      << r.out;
}

TEST(OrbitronExecutable, PlotOfM2InTheTerminal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux tmux(
      "cd " + dir.path() + " && " + kOrbitron + " --today 2024/03/05; echo EXIT=\\$?; sleep 60", 80,
      30);
  ASSERT_TRUE(tmux.waitFor("SCALE FACTOR (-1 TO END) =")) << tmux.capture();
  EXPECT_EQ(splitLines(tmux.capture())[0], kTitle);
  tmux.keys("2 Enter 10 Enter M2 Enter");
  ASSERT_TRUE(tmux.waitFor("CONSTITUENT NO:  1, M2")) << tmux.capture();
  std::string screen = tmux.capture();
  std::vector<std::string> rows = splitLines(screen);
  ASSERT_GE(rows.size(), 18u) << screen;
  EXPECT_EQ(rows[9].substr(0, 22), "CONSTITUENT NO:  1, M2") << "the header on text row 10";
  // Pixel row 280 lies in text row 18, in the third row of braille dots of its cells. The
  // bar from column 140 to 340 starts in the right half of cell 18 (dot 6, U+2820) and
  // fills cells 19 on (dots 3 and 6, U+2824); M2's points, columns 332 to 348, add other
  // dots from cell 42 to cell 44.
  const std::string row18 = rows[17];
  EXPECT_EQ(brailleCount(row18), 27) << screen;
  std::string barStart = std::string(17, ' ') + "\u2820";
  for (int cell = 19; cell <= 40; ++cell) barStart += "\u2824";
  EXPECT_EQ(row18.substr(0, barStart.size()), barStart) << row18;
  int dottedRows = 0;
  for (const std::string& row : rows) dottedRows += brailleCount(row) > 0;
  EXPECT_EQ(dottedRows, 1) << "M2 stays within 8 pixels of the bar at scale 2\n" << screen;

  tmux.keys("x");
  ASSERT_TRUE(tmux.waitFor("CONSTITUENT NAME OR NO. =")) << tmux.capture();
  EXPECT_EQ(brailleCount(tmux.capture()), 0) << "the menu clears the plot";
  tmux.keys("QQ Enter");
  ASSERT_TRUE(tmux.waitFor("SCALE FACTOR (-1 TO END) =")) << tmux.capture();
  tmux.keys("-- -1 Enter");
  ASSERT_TRUE(tmux.waitFor("EXIT=0")) << tmux.capture();
}

TEST(OrbitronExecutable, GraphicsScreenNeedsThirtyRows) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux tmux("cd " + dir.path() + " && " + kOrbitron + "; sleep 60", 80, 25);
  ASSERT_TRUE(tmux.waitFor("SCALE FACTOR (-1 TO END) =")) << tmux.capture();
  tmux.keys("2 Enter 10 Enter M2 Enter");
  ASSERT_TRUE(tmux.waitFor("needs a terminal of at least 80 x 30")) << tmux.capture();
  tmux.resize(80, 30);
  ASSERT_TRUE(tmux.waitFor("CONSTITUENT NO:  1, M2")) << tmux.capture();
  EXPECT_GT(brailleCount(tmux.capture()), 26);
}

TEST(OrbitronExecutable, CtrlCEndsAnEndlessPlot) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  // At an interval of 1e-20 degrees the repeated addition never moves the longitude.
  Tmux tmux("trap : INT; " + kOrbitron + "; echo EXIT=\\$?; sleep 60", 80, 30);
  ASSERT_TRUE(tmux.waitFor("SCALE FACTOR (-1 TO END) =")) << tmux.capture();
  tmux.keys("2 Enter 1e-20 Enter M2 Enter");
  ASSERT_TRUE(tmux.waitFor("CONSTITUENT NO:  1, M2")) << tmux.capture();
  tmux.keys("C-c");
  EXPECT_TRUE(tmux.waitFor("EXIT=130", 5000, true)) << tmux.capture(false, true);
}
