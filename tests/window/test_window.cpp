// The programs run with --window on a virtual X display of the test's own: screenshots of
// the window against the saved PNG plots and against the screen model's rendering, the
// whole-number scaling, the blinking cursor, and the ways a run in a window ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "../support/e2e.h"
#include "../support/session.h"
#include "../support/xvfb.h"
#include "helixor/driver.h"
#include "platform/pc_font.h"
#include "platform/png_writer.h"

using namespace helixor;

using testing_support::crop;
using testing_support::differences;
using testing_support::enlarge;
using testing_support::Picture;
using testing_support::pictureOf;
using testing_support::readPngPicture;
using testing_support::Session;
using testing_support::TempDir;
using testing_support::VirtualDisplay;
using testing_support::WindowProgram;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/minimal";

#define SKIP_WITHOUT_XVFB()         \
  if (!testing_support::haveXvfb()) \
  GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (.ci/install-deps installs them)"

// The saved plot, once it is whole (it may still be being written when it appears).
Picture waitForPng(const std::string& path, int ms = 20000) {
  Picture p;
  for (int t = 0; t < ms && (p = readPngPicture(path)).empty(); t += 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return p;
}

const pc::PcFont& font() {
  static const pc::PcFont f = [] {
    std::string error;
    std::optional<pc::PcFont> loaded = pc::loadDefaultPcFont(error);
    if (!loaded) ADD_FAILURE() << error;
    return loaded.value_or(pc::PcFont{});
  }();
  return f;
}

// The helixor screen the model holds after these keys (the scripted back end, in process).
struct ModelScreen {
  Picture picture;
  int cursorX = 0, cursorY = 0;  // the cursor cell's top left pixel
  pc::Rgb cursorColour{}, cellBackground{};
};
ModelScreen helixorModel(const std::string& keys) {
  Session s(keys);
  s.run([](pc::Machine& m) { return runHelixor(m, kHelixor); });
  const pc::ScreenModel& screen = s.screen();
  const pc::Cell& cell = screen.cell(screen.cursorRow(), screen.cursorColumn());
  return ModelScreen{pictureOf(pc::renderScreen(screen, font())), (screen.cursorColumn() - 1) * 8,
                     (screen.cursorRow() - 1) * 16, pc::kPcColours[cell.attr & 15],
                     pc::kPcColours[cell.attr >> 4]};
}

// Whether the screenshot at 1x shows the model's text screen (640 x 400 in the middle of
// the 640 x 480 window), with the cursor's underline (rows 13 and 14 of its cell) either
// drawn in the cell's colour or not. cursorShown tells which.
bool showsTextScreen(const Picture& shot, const ModelScreen& model, bool* cursorShown = nullptr) {
  if (shot.width != 640 || shot.height != 480) return false;
  if (differences(crop(shot, 0, 0, 640, 40), crop(shot, 0, 440, 640, 40)) != 0) return false;
  for (const pc::Rgb& p : crop(shot, 0, 0, 640, 40).pixels)
    if (!(p == pc::Rgb{0, 0, 0})) return false;
  Picture text = crop(shot, 0, 40, 640, 400);
  Picture withCursor = model.picture;
  for (int y = 13; y <= 14; ++y)
    for (int x = 0; x < 8; ++x)
      withCursor.pixels[static_cast<size_t>(model.cursorY + y) * 640 + model.cursorX + x] =
          model.cursorColour;
  const bool plain = differences(text, model.picture) == 0;
  const bool drawn = differences(text, withCursor) == 0;
  if (cursorShown) *cursorShown = drawn && !plain;
  return plain || drawn;
}

std::vector<std::string> windowCommand(const std::string& program,
                                       const std::vector<std::string>& more) {
  std::vector<std::string> argv{kBin + "/" + program, "--window"};
  argv.insert(argv.end(), more.begin(), more.end());
  return argv;
}

void expectNoSanitizerReport(const WindowProgram& p) {
  const std::string err = p.standardError();
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
}

// orbitron in a window on a display of its own, dated 2024/03/05, saving its plots in
// dir/plots.
struct SavingExplorer {
  VirtualDisplay display;
  TempDir dir;
  WindowProgram orbitron{
      display, dir.path(),
      windowCommand("orbitron", {"--today", "2024/03/05", "--save-plots", "plots"})};
  // True once Xvfb runs and the window has come up.
  bool started() { return !display.name().empty() && !orbitron.window("orbitron").empty(); }
};

}  // namespace

TEST(Window, RefusedWithoutADisplayOrWithScript) {
  struct Case {
    std::string environment, program, message;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {"env -u DISPLAY -u WAYLAND_DISPLAY", "helixor --window",
            "helixor: there is no display to open a window on", 4},
           {"env -u WAYLAND_DISPLAY DISPLAY=:9999", "orbitron --window",
            "orbitron: cannot open a window", 4},
           {"env", "helixor-omit --window --script", "--script and --window exclude each other",
            64},
       }) {
    testing_support::CommandResult r = testing_support::runCommand(
        c.environment + " LSAN_OPTIONS=" + testing_support::lsanOptions() + " " + kBin + "/" +
        c.program + " </dev/null 2>&1 >/dev/null");
    EXPECT_EQ(r.status, c.status) << c.program;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

TEST(Window, PlotsAtOneTimesEqualTheSavedPngs) {
  SKIP_WITHOUT_XVFB();
  SavingExplorer run;
  ASSERT_TRUE(run.started()) << run.orbitron.standardError();
  WindowProgram& orbitron = run.orbitron;

  struct Plot {
    std::string scale, interval, constituent, file;
  };
  const std::vector<Plot> plots{{"2", "10", "M2", "plot-001-M2.png"},
                                {"", "", "K1", "plot-002-K1.png"},
                                {"1", "10", "K1", "plot-003-K1.png"},
                                {"3", "5", "M2", "plot-004-M2.png"},
                                {"", "", "K1", "plot-005-K1.png"}};
  bool atMenu = false;
  for (const Plot& plot : plots) {
    if (!plot.scale.empty()) {
      if (atMenu) orbitron.type("QQ\r");
      orbitron.type(plot.scale + "\r" + plot.interval + "\r");
      atMenu = true;
    }
    orbitron.type(plot.constituent + "\r");
    const std::string png = run.dir.file("plots/" + plot.file);
    const Picture saved = waitForPng(png);
    ASSERT_EQ(saved.width, 640) << plot.file << " was not saved";
    ASSERT_EQ(saved.height, 480);
    Picture shot =
        orbitron.screenshotUntil([&](const Picture& p) { return differences(p, saved) == 0; });
    EXPECT_EQ(differences(shot, saved), 0) << plot.file << ": the window (" << shot.width << " x "
                                           << shot.height << ") differs from the saved plot";
    orbitron.type(" ");  // any key: back to the menu
  }
  orbitron.type("QQ\r-1\r");
  EXPECT_EQ(orbitron.wait(), 0) << orbitron.standardError() << orbitron.standardOutput();
  expectNoSanitizerReport(orbitron);
}

TEST(Window, TwiceTheSizeMakesEveryPixelATwoByTwoBlock) {
  SKIP_WITHOUT_XVFB();
  SavingExplorer run;
  ASSERT_TRUE(run.started()) << run.orbitron.standardError();
  WindowProgram& orbitron = run.orbitron;
  orbitron.type("3\r5\rK1\r");
  const Picture saved = waitForPng(run.dir.file("plots/plot-001-K1.png"));
  ASSERT_EQ(saved.width, 640);

  // 1300 x 1000 holds 2x (1280 x 960) with 10 and 20 pixels of black on each side; 3x
  // would need 1920 x 1440.
  orbitron.resize(1300, 1000);
  const Picture expected = crop(enlarge(saved, 2), -10, -20, 1300, 1000);
  Picture shot =
      orbitron.screenshotUntil([&](const Picture& p) { return differences(p, expected) == 0; });
  EXPECT_EQ(differences(shot, expected), 0) << shot.width << " x " << shot.height;

  orbitron.resize(640, 480);
  shot = orbitron.screenshotUntil([&](const Picture& p) { return differences(p, saved) == 0; });
  EXPECT_EQ(differences(shot, saved), 0) << "back at 1x";
  // Waiting for a key after the plot, without a cursor to blink, the window sleeps until an
  // event comes; a signal wakes it.
  ::kill(orbitron.pid(), SIGHUP);
  EXPECT_EQ(orbitron.wait(3000), 129) << orbitron.standardError();
}

TEST(Window, HelixorTextScreensEqualTheModelAndTheCursorBlinks) {
  SKIP_WITHOUT_XVFB();
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  display.addKeys({"eacute", "onehalf"});
  TempDir dir;
  WindowProgram helixor(display, dir.path(),
                        windowCommand("helixor", {"--today", "1994/07/15", "--printer", "lpt"}));
  ASSERT_FALSE(helixor.window("helixor").empty()) << helixor.standardError();

  // Typed text comes in the desktop's characters and reaches the program in the PC's:
  // e acute is 130, one half 171.
  std::string keys = "x\xC3\xA9\xC2\xBD";
  helixor.type(keys);
  std::string modelKeys = "x\x82\xAB";
  ModelScreen model = helixorModel(modelKeys);
  Picture shot =
      helixor.screenshotUntil([&](const Picture& p) { return showsTextScreen(p, model); });
  EXPECT_TRUE(showsTextScreen(shot, model)) << "the first question with the typed answer";

  // The cursor blinks: within a second it is seen drawn and not drawn.
  bool seenOn = false, seenOff = false;
  for (int k = 0; k < 20 && !(seenOn && seenOff); ++k) {
    bool on = false;
    if (showsTextScreen(helixor.screenshot(), model, &on)) (on ? seenOn : seenOff) = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  EXPECT_TRUE(seenOn && seenOff) << "cursor drawn: " << seenOn << ", hidden: " << seenOff;

  // Waiting at a question uses next to no CPU.
  const long before = helixor.cpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long used = helixor.cpuTicks() - before;
  EXPECT_LE(used, sysconf(_SC_CLK_TCK) * 3 / 100) << "more than 0.03 s of CPU in 3 s of waiting";
  std::printf("CPU while waiting at a question for 3 s: %.3f s\n",
              static_cast<double>(used) / static_cast<double>(sysconf(_SC_CLK_TCK)));

  // Backspace, Enter and a whole case up to the elements report.
  helixor.keys("BackSpace BackSpace BackSpace");
  helixor.type(kData + "\ry\r50\r\r\r");
  modelKeys += "\b\b\b" + kData + "\ry\r50\r\r\r";
  model = helixorModel(modelKeys);
  shot = helixor.screenshotUntil([&](const Picture& p) { return showsTextScreen(p, model); });
  EXPECT_TRUE(showsTextScreen(shot, model)) << "the elements report";

  // Closing the window at the next question ends the run as Ctrl-C does, with everything
  // sent to the printer in the printer file.
  helixor.type("y\r");
  modelKeys += "y\r";
  model = helixorModel(modelKeys);
  shot = helixor.screenshotUntil([&](const Picture& p) { return showsTextScreen(p, model); });
  ASSERT_TRUE(showsTextScreen(shot, model)) << "DO ANOTHER CASE (Y/N) ?";
  ASSERT_TRUE(helixor.closeWindow());
  EXPECT_EQ(helixor.wait(), 130) << helixor.standardError() << helixor.standardOutput();
  Session printed(modelKeys);
  printed.run([](pc::Machine& m) { return runHelixor(m, kHelixor); });
  ASSERT_FALSE(printed.printed().empty());
  EXPECT_EQ(testing_support::readFile(dir.file("lpt")), printed.printed());
  EXPECT_NE(helixor.standardOutput().find("DO ANOTHER CASE (Y/N) ?"), std::string::npos)
      << "the last screen stays in view in the terminal";
  expectNoSanitizerReport(helixor);
}

// A lost display (the X server gone, the program's connection killed, its window destroyed
// by another client) while the program waits at a question ends the run as a hang-up of
// the terminal does: 129, the reason in words on standard error, the printer file holding
// everything printed, the last screen on standard output.
TEST(Window, ALostDisplayEndsAsAHangUpWithThePrinterFlushed) {
  SKIP_WITHOUT_XVFB();
  struct Case {
    std::string how, message;
  };
  for (const Case& c : std::vector<Case>{
           {"server ends", "helixor: the connection to the window's display :"},
           {"connection killed", "helixor: the connection to the window's display :"},
           {"window destroyed", "helixor: the window was destroyed by another program"},
       }) {
    SCOPED_TRACE(c.how);
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempDir dir;
    WindowProgram helixor(display, dir.path(),
                          windowCommand("helixor", {"--today", "1994/07/15", "--printer", "lpt"}));
    ASSERT_FALSE(helixor.window("helixor").empty()) << helixor.standardError();
    const std::string keys = kData + "\ry\r50\r\r\ry\r";
    helixor.type(keys);
    const ModelScreen model = helixorModel(keys);
    Picture shot =
        helixor.screenshotUntil([&](const Picture& p) { return showsTextScreen(p, model); });
    ASSERT_TRUE(showsTextScreen(shot, model)) << "DO ANOTHER CASE (Y/N) ?";
    if (c.how == "server ends")
      display.stop();
    else if (c.how == "connection killed")
      helixor.killWindowClient();
    else
      ASSERT_TRUE(helixor.destroyWindow());
    EXPECT_EQ(helixor.wait(), 129) << helixor.standardError();
    EXPECT_NE(helixor.standardError().find(c.message), std::string::npos)
        << helixor.standardError();
    EXPECT_EQ(helixor.standardError().find("X connection"), std::string::npos)
        << "Xlib's own message: " << helixor.standardError();
    Session printed(keys);
    printed.run([](pc::Machine& m) { return runHelixor(m, kHelixor); });
    ASSERT_FALSE(printed.printed().empty());
    EXPECT_EQ(testing_support::readFile(dir.file("lpt")), printed.printed());
    EXPECT_NE(helixor.standardOutput().find("DO ANOTHER CASE (Y/N) ?"), std::string::npos);
    expectNoSanitizerReport(helixor);
  }
}

TEST(Window, EditingKeysGiveTheTerminalsKeyResults) {
  SKIP_WITHOUT_XVFB();
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  TempDir dir;
  WindowProgram helixor(display, dir.path(),
                        windowCommand("helixor", {"--today", "1994/07/15", "--printer", "lpt"}));
  ASSERT_FALSE(helixor.window("helixor").empty()) << helixor.standardError();
  helixor.type(kData + "\rn\r50\r");
  // In the start date's field: End, Left, a digit, Home, Right three times (the keypad's
  // Right without Num Lock once), a digit, Backspace; function and other keys that the
  // field does not use change nothing. The model gets the same keys as a terminal sends
  // them.
  helixor.keys("End Left 9 Home Right KP_Right Right 5 BackSpace F1 Up Insert Delete F10");
  const std::string modelKeys = kData + "\rn\r50\r" +
                                "\x1b[F\x1b[D9\x1b[H\x1b[C\x1b[C\x1b[C5\x7f"
                                "\x1bOP\x1b[A\x1b[2~\x1b[3~\x1b[21~";
  const ModelScreen model = helixorModel(modelKeys);
  Picture shot =
      helixor.screenshotUntil([&](const Picture& p) { return showsTextScreen(p, model); });
  EXPECT_TRUE(showsTextScreen(shot, model)) << "the start date edited";
  helixor.keys("ctrl+c");
  EXPECT_EQ(helixor.wait(), 130) << helixor.standardError();
}

TEST(Window, AnEndlessPlotEndsOnCloseCtrlCOrSignal) {
  SKIP_WITHOUT_XVFB();
  struct Case {
    std::string how;
    int status;
  };
  for (const Case& c : std::vector<Case>{{"close", 130}, {"ctrl+c", 130}, {"SIGTERM", 143}}) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempDir dir;
    WindowProgram orbitron(display, dir.path(), windowCommand("orbitron", {}));
    ASSERT_FALSE(orbitron.window("orbitron").empty()) << orbitron.standardError();
    // At an interval of 1e-20 degrees the repeated addition never moves the longitude.
    orbitron.type("2\r1e-20\rM2\r");
    // The plot is under way once the graphics screen shows its header on text row 10.
    Picture shot = orbitron.screenshotUntil([](const Picture& p) {
      if (p.width != 640 || p.height != 480 || !(p.at(2, 2) == pc::Rgb{0, 0, 0})) return false;
      for (int x = 0; x < 160; ++x)
        for (int y = 144; y < 160; ++y)
          if (p.at(x, y) == pc::Rgb{255, 255, 255}) return true;
      return false;
    });
    ASSERT_EQ(shot.height, 480) << c.how;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(orbitron.wait(0), -1) << c.how << ": still plotting";
    if (c.how == "close") {
      ASSERT_TRUE(orbitron.closeWindow());
    } else if (c.how == "ctrl+c") {
      orbitron.keys("ctrl+c");
    } else {
      ::kill(orbitron.pid(), SIGTERM);
    }
    EXPECT_EQ(orbitron.wait(5000), c.status) << c.how;
    EXPECT_NE(orbitron.standardOutput().find("CONSTITUENT NO:  1, M2"), std::string::npos)
        << c.how << ": " << orbitron.standardOutput();
    expectNoSanitizerReport(orbitron);
  }
}
