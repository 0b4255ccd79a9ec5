// Finished plots saved as PNG files: their names, their pixels against the graphics screen
// model, and what happens when a file or the directory cannot be written.
#include <gtest/gtest.h>
#include <png.h>

#include "../support/png_file.h"
#include "../support/session.h"
#include "orbitron/driver.h"
#include "orbitron/plot_files.h"
#include "platform/png_writer.h"

using namespace orbitron;

using testing_support::DecodedPng;
using testing_support::decodePng;
using testing_support::filesIn;
using testing_support::haveFont;
using testing_support::Session;
using testing_support::TempDir;

namespace {

struct SavingRun {
  int status;
  std::vector<std::string> problems;
};

SavingRun runSaving(Session& s, const std::string& dir) {
  SavingRun r;
  r.status = s.run([&](pc::Machine& m) { return runOrbitron(m, dir, r.problems); });
  return r;
}

}  // namespace

TEST(PlotFiles, NamesCountFromOneAndShowTheConstituent) {
  EXPECT_EQ(plotFileName(1, "M2"), "plot-001-M2.png");
  EXPECT_EQ(plotFileName(12, "2MK3"), "plot-012-2MK3.png");
  EXPECT_EQ(plotFileName(3, ""), "plot-003-none.png");
  EXPECT_EQ(plotFileName(999, "LDA2"), "plot-999-LDA2.png");
  EXPECT_EQ(plotFileName(1000, "K1"), "plot-1000-K1.png");
}

TEST(PlotFiles, OneFilePerFinishedPlotMatchingTheScreen) {
  if (!haveFont()) GTEST_SKIP() << "no console font installed";
  TempDir dir;
  // M2, then entry 0, then 2N2 by number; the input runs out in the key wait after the
  // last plot, so its file is written before the key is read.
  Session s("2\r10\r1\r 0.4\r 38\r14\r");
  SavingRun r = runSaving(s, dir.path());
  EXPECT_EQ(r.status, pc::kExitInputRanOut);
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(filesIn(dir.path()),
            (std::vector<std::string>{"plot-001-M2.png", "plot-002-none.png", "plot-003-2N2.png"}));

  // The last file against the graphics screen model: every pixel outside the text cells
  // has the model's colour, and the text cells are the rendered glyphs.
  DecodedPng last = decodePng(dir.file("plot-003-2N2.png"));
  ASSERT_TRUE(last.ok);
  ASSERT_EQ(last.width, 640);
  ASSERT_EQ(last.height, 480);
  const pc::ScreenModel& screen = s.screen();
  ASSERT_EQ(screen.mode(), pc::ScreenMode::graphics);
  int lit = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (screen.cell(y / 16 + 1, x / 8 + 1).written) continue;
      ASSERT_EQ(last.colourNumber(x, y), screen.pixel(x, y)) << x << "," << y;
      lit += screen.pixel(x, y) != 0;
    }
  EXPECT_GT(lit, 200) << "the bar and the points";
  std::string error;
  pc::ScreenImage image = pc::renderScreen(screen, *pc::loadDefaultPcFont(error));
  for (int y = 144; y < 160; ++y)
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(last.colourNumber(x, y), image.at(x, y)) << "header " << x << "," << y;
  int headerInk = 0;
  for (int y = 144; y < 160; ++y)
    for (int x = 0; x < 8 * 24; ++x) headerInk += last.colourNumber(x, y) == 15;
  EXPECT_GT(headerInk, 150) << "\"CONSTITUENT NO: 14, 2N2\" in white";

  // The first file is M2's plot: the bar from 140 to 340 and the M2 points beside its end.
  DecodedPng first = decodePng(dir.file("plot-001-M2.png"));
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.colourNumber(139, 280), 0);
  EXPECT_EQ(first.colourNumber(140, 280), 15);
  EXPECT_EQ(first.colourNumber(340, 280), 15);
  int m2Points = 0;
  for (int y = 260; y < 300; ++y)
    for (int x = 320; x < 360; ++x)
      m2Points += (first.colourNumber(x, y) == 15 && y != 280) ? 1 : 0;
  EXPECT_GT(m2Points, 20);
  // Entry 0's plot has nothing but the bar and its header.
  DecodedPng none = decodePng(dir.file("plot-002-none.png"));
  ASSERT_TRUE(none.ok);
  int offBar = 0;
  for (int y = 160; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      offBar += none.colourNumber(x, y) != 0 && !(y == 280 && x >= 140 && x <= 340);
  EXPECT_EQ(offBar, 0);
}

namespace {

// The host's disk, but the first new file cannot be written (a full disk).
class FirstWriteFails : public pc::Disk {
 public:
  std::vector<std::string> list(const std::string& d) override { return host_.list(d); }
  bool isDirectory(const std::string& p) override { return host_.isDirectory(p); }
  int makeDirectory(const std::string& p) override { return host_.makeDirectory(p); }
  int writeNewFile(const std::string& p, std::string_view bytes) override {
    return writes_++ == 0 ? ENOSPC : host_.writeNewFile(p, bytes);
  }

 protected:
  int openRegular(const std::string&, std::unique_ptr<pc::DiskFile>&) override { return 53; }

 private:
  pc::HostDisk host_;
  int writes_ = 0;
};

}  // namespace

TEST(PlotFiles, FileThatCannotBeWrittenIsReportedAndTheRunGoesOn) {
  if (!haveFont()) GTEST_SKIP() << "no console font installed";
  TempDir dir;
  FirstWriteFails disk;
  Session s("2\r10\r1\r 1\r", {1994, 7, 15}, "", &disk);
  SavingRun r = runSaving(s, dir.path());
  EXPECT_EQ(r.status, pc::kExitInputRanOut);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].find("plot-001-M2.png"), std::string::npos) << r.problems[0];
  EXPECT_NE(r.problems[0].find("No space left on device"), std::string::npos) << r.problems[0];
  EXPECT_TRUE(decodePng(dir.file("plot-002-M2.png")).ok) << "the next plot is saved";
  EXPECT_EQ(s.row(10).substr(0, 22), "CONSTITUENT NO:  1, M2") << "nothing about it on the screen";
}

TEST(PlotFiles, DirectoryIsMadeWhenMissing) {
  if (!haveFont()) GTEST_SKIP() << "no console font installed";
  TempDir dir;
  Session s("2\r10\r4\r");
  SavingRun r = runSaving(s, dir.file("plots"));
  EXPECT_EQ(r.status, pc::kExitInputRanOut);
  EXPECT_EQ(filesIn(dir.file("plots")), std::vector<std::string>{"plot-001-K1.png"});
}

TEST(PlotFiles, DirectoryThatCannotBeUsedStopsTheStart) {
  TempDir dir;
  dir.write("file", "x");
  struct Case {
    std::string dir, reason;
  } cases[] = {{dir.file("file"), "is not a directory"},
               {dir.file("a/b"), "cannot be made (No such file or directory)"}};
  for (const Case& c : cases) {
    Session s("2\r10\r1\r");
    testing::internal::CaptureStderr();
    SavingRun r = runSaving(s, c.dir);
    std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.status, pc::kExitCouldNotStart) << c.dir;
    EXPECT_NE(told.find(c.reason), std::string::npos) << told;
    std::string screen;
    for (int row = 1; row <= s.screen().rows(); ++row) screen += s.row(row);
    EXPECT_EQ(screen.find("SCALE FACTOR"), std::string::npos) << "the dialogue never began";
  }
}
