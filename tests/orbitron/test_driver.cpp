// Whole sessions of the node-factor explorer in the scripted back end: start-up, the scale
// and interval questions, the choice of a constituent, the plots on the graphics screen,
// the way back from the menu, the error report and the end.
#include <gtest/gtest.h>

#include "../support/explorer_fixtures.h"
#include "../support/session.h"
#include "../support/text.h"
#include "orbitron/driver.h"

using namespace orbitron;

using testing_support::historyScreens;
using testing_support::litOffBar;
using testing_support::padded;
using testing_support::screenRow;
using testing_support::Session;
using testing_support::withoutOuterBlanks;

namespace {

// Plays the session's keys through the whole program and returns its exit code. A script that
// stops at a question ends with kExitInputRanOut and leaves the screen as it stood there, which is
// how the tests below look at a prompt, a menu or a plot.
int runExplorer(Session& s) {
  return s.run([](pc::Machine& m) {
    std::vector<std::string> problems;
    return runOrbitron(m, "", problems);
  });
}

// 30 blanks put the name in columns 31 to 38, and 25 more put the ten-character date in columns 64
// to 73.
const std::string kTitle = std::string(30, ' ') + "ORBITRON" + std::string(25, ' ') + "1994/07/15";

// The expected text row 10 above a plot: 16 characters of label, the number right-aligned in two,
// a comma and a blank, the name in a field of six, then 16 blanks, 42 columns in all.
// screenSequence cuts the number and the name out at these same offsets, 16 and 20.
std::string header(int k, const std::string& name) {
  char number[8];
  std::snprintf(number, sizeof number, "%2d", k);
  std::string field = name;
  field.resize(6, ' ');
  return padded("CONSTITUENT NO: " + std::string(number) + ", " + field + std::string(16, ' '));
}

// The screens of a session, in order, each told by what it is: "progress", "scale",
// "menu <answer>" or "plot <k> <name>". The final screen is the last one.
std::vector<std::string> screenSequence(const Session& s) {
  std::vector<std::string> kinds;
  for (const auto& screen : historyScreens(s.history())) {
    const std::string row3 = screenRow(screen, 3), row10 = screenRow(screen, 10);
    if (row10.rfind("CONSTITUENT NO: ", 0) == 0) {
      kinds.push_back(withoutOuterBlanks("plot " + withoutOuterBlanks(row10.substr(16, 2)) + " " +
                                         withoutOuterBlanks(row10.substr(20, 6))));
    } else if (row3.rfind("NODE VECTOR VS. LONGITUDE OF LUNAR NODE", 0) == 0) {
      // The prompt on row 14 is 26 characters long, so the typed answer starts at offset 26. An
      // answer of Enter alone leaves nothing there, and the outer trim turns the entry into plain
      // "menu".
      kinds.push_back(
          withoutOuterBlanks("menu " + withoutOuterBlanks(screenRow(screen, 14).substr(26))));
    } else if (withoutOuterBlanks(row10) == "COMPUTING ASTRONOMICAL FACTORS") {
      kinds.push_back("progress");
    } else if (row3.rfind("SCALE FACTOR (-1 TO END) = ", 0) == 0) {
      kinds.push_back("scale");
    } else {
      kinds.push_back("other");
    }
  }
  return kinds;
}

using Sequence = std::vector<std::string>;

}  // namespace

TEST(OrbitronSession, StartUpEvaluatesTheElementsThenAsksTheScale) {
  Session s("");
  EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut);
  auto screens = historyScreens(s.history());
  ASSERT_GE(screens.size(), 1u);
  // The message stands alone on row 10: nine empty rows come before it and no row follows it.
  std::vector<std::string> progress(9, "");
  progress.push_back(std::string(19, ' ') + "COMPUTING ASTRONOMICAL FACTORS");
  EXPECT_EQ(screens[0], progress);
  EXPECT_EQ(s.columns(1, 31, 38), "ORBITRON");
  EXPECT_EQ(s.columns(1, 64, 73), "1994/07/15") << "the date ends in column 73";
  EXPECT_EQ(s.row(1), padded(kTitle));
  EXPECT_EQ(s.row(2), padded(""));
  EXPECT_EQ(s.row(3), padded("SCALE FACTOR (-1 TO END) ="));
  EXPECT_EQ(s.screen().cursorRow(), 3);
  // The prompt has 26 visible characters and a blank after the equals sign, so typing starts in
  // column 28.
  EXPECT_EQ(s.screen().cursorColumn(), 28);
  EXPECT_EQ(s.screen().mode(), pc::ScreenMode::text);
  EXPECT_EQ(s.screen().cell(1, 31).attr, 0x1E) << "yellow on blue";
}

TEST(OrbitronSession, TitleCarriesTheDateWithoutLeadingBlank) {
  Session s("", {2024, 3, 5});
  runExplorer(s);
  EXPECT_EQ(s.columns(1, 31, 38), "ORBITRON");
  EXPECT_EQ(s.columns(1, 39, 73), std::string(25, ' ') + "2024/03/05");
  EXPECT_EQ(s.columns(1, 74, 80), std::string(7, ' '));
}

TEST(OrbitronSession, NegativeScaleEndsAtOnce) {
  // The sign decides, not the value -1: a scale as small as -0.01 ends the run too, before the
  // interval is asked for.
  for (const char* scale : {"-1", "-0.01", "-1000"}) {
    Session s(std::string(scale) + "\r");
    EXPECT_EQ(runExplorer(s), pc::kExitNormal) << scale;
    EXPECT_EQ(s.row(3), padded(std::string("SCALE FACTOR (-1 TO END) = ") + scale)) << scale;
    EXPECT_EQ(s.row(5), padded("")) << "no interval prompt";
  }
}

TEST(OrbitronSession, IntervalPromptAndMenu) {
  Session s("2\r");
  EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut);
  EXPECT_EQ(s.row(3), padded("SCALE FACTOR (-1 TO END) = 2"));
  EXPECT_EQ(s.row(4), padded(""));
  EXPECT_EQ(s.row(5), padded("INTERVAL IN DEGREES FOR LONG. ASC. NODE ="));
  EXPECT_EQ(s.screen().cursorColumn(), 43);
  Session t("2\r10\r");
  EXPECT_EQ(runExplorer(t), pc::kExitInputRanOut);
  EXPECT_EQ(t.row(3), padded("NODE VECTOR VS. LONGITUDE OF LUNAR NODE"));
}

TEST(OrbitronSession, ScaleFactorsSetTheBar) {
  // M1 draws a point of its own off the bar for every longitude at scales 1 and 2.
  struct Case {
    const char* scale;
    // The pixel scale is 100 times the answer, and the bar is centred on column 240: scale 1 gives
    // 240 - 50 = 190, and 2.55 gives 112.5, which goes to the even 112. An answer of 0 plots as 2
    // does. An offBar of -1 means that the count is not checked.
    int pixelScale, x0, offBar;
  } cases[] = {{"1", 100, 190, 36},
               {"2", 200, 140, 36},
               {"0", 200, 140, 36},
               {"2.55", 255, 112, -1},
               {"327", 32700, -16110, 0}};
  for (const Case& c : cases) {
    Session s(std::string(c.scale) + "\r10\r18\r");
    EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut) << c.scale;
    const pc::ScreenModel& screen = s.screen();
    ASSERT_EQ(screen.mode(), pc::ScreenMode::graphics) << c.scale;
    EXPECT_EQ(s.row(10), header(18, "M1")) << c.scale;
    // At scale 327 the bar starts at column -16110 and ends far past 639, so only its visible part
    // can be read back.
    for (int x = std::max(c.x0, 0); x <= std::min(c.x0 + c.pixelScale, 639); ++x)
      ASSERT_EQ(screen.pixel(x, 280), 15) << c.scale << ": bar pixel " << x;
    // The pixels next to the two ends must be dark, which fixes the bar's exact length; they are
    // read only where they lie on the screen.
    if (c.x0 > 0) {
      EXPECT_EQ(screen.pixel(c.x0 - 1, 280), 0) << c.scale;
    }
    if (c.x0 + c.pixelScale < 639) {
      EXPECT_EQ(screen.pixel(c.x0 + c.pixelScale + 1, 280), 0) << c.scale;
    }
    if (c.offBar >= 0) {
      EXPECT_EQ(litOffBar(screen, c.x0, c.pixelScale), c.offBar) << c.scale;
    }
  }
}

TEST(OrbitronSession, IntervalsGiveOnePointEach) {
  struct Case {
    const char* interval;
    // The counts are those of longitudes from 0 up to 360 less the interval, both included.
    // Interval 7 has its limit at 353 and its last point at 350, so 51 points; 360 leaves
    // longitude 0 alone; 361 puts the limit below 0 and draws none. An answer of 0 gives the same
    // count as 10.
    int points;
  } cases[] = {{"10", 36}, {"0", 36}, {"7", 51}, {"360", 1}, {"-10", 0}, {"361", 0}};
  for (const Case& c : cases) {
    Session s(std::string("2\r") + c.interval + "\r18\r");
    EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut) << c.interval;
    EXPECT_EQ(s.row(10), header(18, "M1")) << c.interval << ": header drawn in every case";
    EXPECT_EQ(litOffBar(s.screen(), 140, 200), c.points) << "interval " << c.interval;
    EXPECT_EQ(s.screen().pixel(340, 280), 15) << "bar drawn in every case";
  }
}

TEST(OrbitronSession, ConstantVectorsSitOnTheEndsOfTheBar) {
  // S2 (f = 1, u = 0) on the right end of the bar; entry 0 (f = 0) on the origin.
  for (const char* answer : {"S2", "0.4"}) {
    Session s(std::string("2.55\r10\r") + answer + "\r");
    EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut);
    EXPECT_EQ(litOffBar(s.screen(), 112, 255), 0) << answer;
    EXPECT_EQ(s.screen().pixel(112, 280), 15);
    EXPECT_EQ(s.screen().pixel(367, 280), 15);
    EXPECT_EQ(s.screen().pixel(368, 280), 0);
    EXPECT_EQ(s.screen().pixel(111, 280), 0);
  }
}

TEST(OrbitronSession, AnswersChooseTheConstituent) {
  struct Case {
    // A leading number wins over a name, so 2N2 is read as 2 and plots S2; the real 2N2 needs its
    // number, 14. Halves go to the even entry: 3.5 gives 4 and 2.5 gives 2. Outer blanks and
    // quotation marks are gone, and small letters raised, before the answer is matched.
    const char* answer;
    int k;
    const char* name;
  } cases[] = {
      {"M2", 1, "M2"},   {"m2", 1, "M2"},        {"1", 1, "M2"},    {"k1", 4, "K1"},
      {"4", 4, "K1"},    {"2N2", 2, "S2"},       {"2q1", 2, "S2"},  {"2SM2", 2, "S2"},
      {"2MK3", 2, "S2"}, {"14", 14, "2N2"},      {"3.5", 4, "K1"},  {"2.5", 2, "S2"},
      {"0.4", 0, ""},    {" lda2 ", 16, "LDA2"}, {"37", 37, "MS4"}, {"\"mm\"", 20, "MM"},
  };
  for (const Case& c : cases) {
    Session s(std::string("2\r10\r") + c.answer + "\r");
    EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut) << c.answer;
    EXPECT_EQ(s.screen().mode(), pc::ScreenMode::graphics) << c.answer;
    EXPECT_EQ(s.row(10), header(c.k, c.name)) << c.answer;
  }
}

TEST(OrbitronSession, AnswersThatSelectNothingShowTheMenuAgainWithKReset) {
  // After each of these the menu comes back without a plot, and Enter then plots M2.
  for (std::string answer : {"38", "Q", "XYZ", "0", "-3", "-0.6", "1000", "M2X"}) {
    Session s("2\r10\r" + answer + "\r\r");
    EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut) << answer;
    EXPECT_EQ(screenSequence(s),
              (Sequence{"progress", "scale", "menu " + answer, "menu", "plot 1 M2"}))
        << answer;
  }
}

TEST(OrbitronSession, EnterStepsThroughTheTableAndWrapsAfterMs4) {
  // A blank after each plot is the key that dismisses it; a carriage return answers the menu.
  // Enter after entry 37 steps to 38, which selects nothing, so the menu appears twice and a
  // second Enter is needed to plot M2. Interval 360 keeps every plot to one longitude.
  Session s("2\r360\r\r \r \r 36\r \r \r\r");
  EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut);
  EXPECT_EQ(screenSequence(s), (Sequence{"progress", "scale", "menu", "plot 1 M2", "menu",
                                         "plot 2 S2", "menu", "plot 3 N2", "menu 36", "plot 36 M8",
                                         "menu", "plot 37 MS4", "menu", "menu", "plot 1 M2"}));
}

TEST(OrbitronSession, KeyAfterThePlotIsDiscardedAndLeadsToTheMenu) {
  // The q only dismisses the plot. It must not become the first letter of the next answer, so the
  // menu's answer field is still empty.
  Session s("2\r10\r1\rq");
  EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut);
  EXPECT_EQ(s.row(14), padded("CONSTITUENT NAME OR NO. ="));
}

TEST(OrbitronSession, QqReturnsToTheElementsAndTheScalePrompt) {
  for (std::string answer : {"QQ", "qq", "QQQ", "qqm2"}) {
    // The blank before the answer is taken as the key that dismisses the plot, so the menu itself
    // receives the answer with its two Qs in front.
    Session s("2\r10\r1\r " + answer + "\r");
    EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut) << answer;
    // The second "progress" shows that the elements are evaluated afresh. That matters because a
    // plot leaves its last longitude in them.
    EXPECT_EQ(screenSequence(s), (Sequence{"progress", "scale", "menu 1", "plot 1 M2",
                                           "menu " + answer, "progress", "scale"}));
    EXPECT_EQ(s.row(1), padded(kTitle)) << answer;
    EXPECT_EQ(s.row(2), padded(""));
    EXPECT_EQ(s.row(3), padded("SCALE FACTOR (-1 TO END) ="));
    EXPECT_EQ(s.screen().mode(), pc::ScreenMode::graphics) << "the graphics mode stays";
    EXPECT_EQ(s.screen().rows(), 30);
  }
}

TEST(OrbitronSession, SecondPassUsesItsOwnScaleAndInterval) {
  // The pass after QQ plots with the new values; the node is restored by the evaluation.
  Session s("2\r10\r1\r QQ\r1\r7\r18\r");
  EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut);
  EXPECT_EQ(s.row(10), header(18, "M1"));
  // Scale 1 puts the bar at 190 to 290 and interval 7 gives 51 points; values left from the first
  // pass would give 140 to 340 and 36.
  EXPECT_EQ(litOffBar(s.screen(), 190, 100), 51);
  EXPECT_EQ(s.screen().pixel(189, 280), 0);
  EXPECT_EQ(s.screen().pixel(190, 280), 15);
  EXPECT_EQ(s.screen().pixel(290, 280), 15);
}

TEST(OrbitronSession, RunEndsNormallyAfterQq) {
  // QQ only goes back to the scale question; it takes the negative scale there to end the program.
  Session s("2\r10\r1\r QQ\r-1\r");
  EXPECT_EQ(runExplorer(s), pc::kExitNormal);
  EXPECT_EQ(s.row(3), padded("SCALE FACTOR (-1 TO END) = -1"));
}

TEST(OrbitronSession, OverflowsEndInTheErrorReport) {
  // Four fields, each filled with blanks to 14 columns: the label, the error number 6, "AT LINE"
  // and the line number 0.
  const std::string report = "ERROR #" + std::string(7, ' ') + " 6 " + std::string(11, ' ') +
                             " AT LINE " + std::string(5, ' ') + " 0 " + std::string(11, ' ');
  struct Case {
    // The row tells where the run stopped. A scale too large is reported on row 6, under the
    // interval question on row 5, so that question is still answered first. A constituent number
    // outside -32768 to 32767 is reported on row 15, under the menu prompt; 1D5 is 100000.
    std::string keys;
    int row;
  } cases[] = {
      {"328\r10\r", 6},                                 // pixel scale 32800
      {"1E9\r0\r", 6},         {"2\r10\r40000\r", 15},  // constituent number
      {"2\r10\r-32769\r", 15}, {"2\r10\r1D5\r", 15},
  };
  for (const Case& c : cases) {
    // The cursor must end on the row after the report.
    Session s(c.keys);
    EXPECT_EQ(runExplorer(s), pc::kExitErrorReport) << c.keys;
    EXPECT_EQ(s.row(c.row), padded(report)) << c.keys;
    EXPECT_EQ(s.screen().cursorRow(), c.row + 1) << c.keys;
  }
}
