// Whole sessions of the argument program's dialogue in the scripted back end.
#include <gtest/gtest.h>

#include "../support/session.h"
#include "helixor/driver.h"

using namespace helixor;

using testing_support::historyScreens;
using testing_support::screenRow;
using testing_support::Session;

namespace {

// The session outlives the run, so after the exit status comes back a test can still read the
// screen, history and printer text from s.
int runBuild(Session& s, const BuildSettings& build) {
  return s.run([&](pc::Machine& m) { return runHelixor(m, build); });
}

// Keys that answer the data-directory question with a fixture holding M2 and M4.
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/minimal\r";

// 30 + 7 + 25 + 11 = 73 characters, so comparisons with a full row append 7 blanks. The date is
// the one a Session has when the test gives none.
const std::string kTitle = std::string(30, ' ') + "HELIXOR" + std::string(25, ' ') + " 1994/07/15";

}  // namespace

TEST(HelixorDialogue, StartUpScreenAndQuestions) {
  Session s("");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitInputRanOut);
  EXPECT_EQ(s.columns(1, 31, 37), "HELIXOR");
  EXPECT_EQ(s.columns(1, 64, 73), "1994/07/15") << "the date ends in column 73";
  EXPECT_EQ(s.row(1), kTitle + std::string(7, ' '));
  EXPECT_EQ(s.columns(3, 1, 41), "ENTER PATH TO DIRECTORY WITH DATA FILES  ");
  EXPECT_EQ(s.screen().cursorRow(), 3);
  EXPECT_EQ(s.screen().cursorColumn(), 41);
  EXPECT_EQ(s.screen().cell(1, 1).attr, 0x1E) << "yellow on blue";
}

TEST(HelixorDialogue, PrintQuestionThenCaseScreen) {
  // The keys end after the printing question, so the run stops at the latitude. The history shows
  // two blanks before data: the prompt's own and the typed one.
  Session s(" data \rn\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitInputRanOut);
  std::string hist = s.history();
  // The start-up screen went to the history when the case screen cleared it.
  EXPECT_NE(
      hist.find("ENTER PATH TO DIRECTORY WITH DATA FILES  data\n\nPRINT RESULTS (Y/N) ?  n\n\f\n"),
      std::string::npos)
      << hist;
  EXPECT_EQ(s.row(1), kTitle + std::string(7, ' '));
  EXPECT_EQ(s.columns(3, 1, 21), "LATITUDE (N+, S-) =  ");
  EXPECT_EQ(s.screen().cursorColumn(), 21);
}

TEST(HelixorDialogue, CaseRunsLatitudeDatesElementsAndAnotherCase) {
  // In order: directory, n to printing, latitude 50, Enter twice to keep the dates offered, n to
  // printing the elements, n to another case. A question added to the dialogue or taken from it
  // shifts the later answers, so this string must change with it.
  Session s(kData + "n\r50\r\r\rn\rn\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitNormal);
  auto screens = historyScreens(s.history());
  ASSERT_GE(screens.size(), 4u);
  const auto& caseScreen = screens[1];
  EXPECT_EQ(screenRow(caseScreen, 3).substr(0, 22), "LATITUDE (N+, S-) = 50");
  // substr counts from 0, so offset 15 is column 16. The date field starts in column 46 with a
  // blank, which puts the year in columns 47 to 50.
  EXPECT_EQ(screenRow(caseScreen, 6).substr(15, 41), "STARTING DATE ( YYYY/MM/DD) =  1994/07/15");
  EXPECT_EQ(screenRow(caseScreen, 6).substr(46, 4), "1994");
  EXPECT_EQ(screenRow(caseScreen, 9).substr(15, 41), "ENDING   DATE ( YYYY/MM/DD) =  1994/07/15");
  // Rows in the history carry no trailing blanks and the screen ends at its last used row, so nine
  // empty strings and one text equal the whole screen.
  std::vector<std::string> progress(9, "");
  progress.push_back(std::string(19, ' ') + "COMPUTING ASTRONOMICAL FACTORS");
  EXPECT_EQ(screens[2], progress) << "the progress message on row 10 from column 20";
  // The history holds the screens already cleared; the one still showing has to be appended to
  // search the whole session.
  std::string all = s.history() + pc::screenHistoryText(s.screen());
  EXPECT_NE(all.find("\n         "
                     "     PRINT UPDATED ELEMENTS (Y/N) ?  n\n"),
            std::string::npos);
  EXPECT_NE(all.find("\nDO ANOTHER CASE (Y/N) ?n\n"), std::string::npos);
  EXPECT_EQ(s.printed(), "") << "printing not asked: nothing goes to the printer";
}

TEST(HelixorDialogue, AnotherCaseStartsOnAClearedScreen) {
  Session s(kData + "n\r50\r\r\rn\ry\r-33.5\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitInputRanOut);
  EXPECT_EQ(s.row(1), kTitle + std::string(7, ' '));
  EXPECT_EQ(s.columns(3, 1, 25), "LATITUDE (N+, S-) = -33.5");
  EXPECT_EQ(s.columns(6, 46, 56), " 1994/07/15");
}

TEST(HelixorDialogue, OtherBuildsAskNoLatitude) {
  for (const BuildSettings* b : {&kHelixorOmit, &kHelixorPlain}) {
    // One answer fewer than for kHelixor: the two dates follow the printing question at once, and
    // their rows move up from 6 and 9 to 5 and 8.
    Session s(kData + "n\r\r\rn\rn\r");
    EXPECT_EQ(runBuild(s, *b), pc::kExitNormal) << b->programName;
    auto caseScreen = historyScreens(s.history())[1];
    EXPECT_EQ(screenRow(caseScreen, 1), kTitle + std::string(7, ' ')) << b->programName;
    EXPECT_EQ(screenRow(caseScreen, 5).substr(15, 41), "STARTING DATE ( YYYY/MM/DD) =  1994/07/15")
        << b->programName;
    EXPECT_EQ(screenRow(caseScreen, 8).substr(45, 11), " 1994/07/15") << b->programName;
    std::string all = s.history() + pc::screenHistoryText(s.screen());
    EXPECT_NE(all.find("\n      1994/07/15   TO    1994/07/16\n"), std::string::npos)
        << "the elements report shows the day after the typed end";
  }
}

TEST(HelixorDialogue, LatitudeThatIsNoNumberIsAskedAgain) {
  Session s(kData + "n\rnorth\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitInputRanOut);
  EXPECT_EQ(s.columns(4, 1, 15), "Redo from start");
  EXPECT_EQ(s.columns(5, 1, 20), "LATITUDE (N+, S-) = ");
}

TEST(HelixorDialogue, OverflowingDatePartEndsInTheErrorReport) {
  // \x1b[H is the Home key: it puts the cursor at the start of the offered date, so the typed text
  // with its leading blank covers the field.
  Session s(kData + "n\r50\r\x1b[H 99999/01/01\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitErrorReport);
  // The report uses print zones of 14 columns, starting in columns 1, 15, 29 and 43. Number 6 is
  // BASIC's overflow error.
  EXPECT_EQ(s.columns(7, 1, 46), "ERROR #" + std::string(7, ' ') + " 6 " + std::string(11, ' ') +
                                     " AT LINE " + std::string(5, ' ') + " 0  ");
}

TEST(HelixorDialogue, PrinterThatCannotBeOpenedStopsBeforeTheDialogue) {
  Session s(kData + "n\r", {1994, 7, 15}, "/nonexistent-dir/LPT1");
  testing::internal::CaptureStderr();
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitCouldNotStart);
  // Not part of the PC's screen: told on standard error, in one line.
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("/nonexistent-dir/LPT1\" cannot be opened (No such file or directory)"),
            std::string::npos)
      << told;
  EXPECT_EQ(s.row(1).find("/nonexistent-dir/LPT1"), std::string::npos);
  EXPECT_EQ(s.history().find("ENTER PATH"), std::string::npos);
  EXPECT_EQ(pc::screenHistoryText(s.screen()).find("ENTER PATH"), std::string::npos);
}

TEST(HelixorDialogue, TitleKeepsTheStartUpDate) {
  // On the last day of a year one more day changes year, month and day, so a title or field taken
  // from an advanced end date would read 2027/01/01.
  Session s(kData + "n\r\r\rn\rn\r", {2026, 12, 31});
  EXPECT_EQ(runBuild(s, kHelixorPlain), pc::kExitNormal);
  auto caseScreen = historyScreens(s.history())[1];
  EXPECT_EQ(screenRow(caseScreen, 1).substr(62, 11), " 2026/12/31");
  EXPECT_EQ(screenRow(caseScreen, 5).substr(45, 11), " 2026/12/31");
  EXPECT_EQ(screenRow(caseScreen, 8).substr(45, 11), " 2026/12/31")
      << "the end field shows what was typed";
}

TEST(HelixorDialogue, ElementsReportOfTheYear2000InACase) {
  Session s(kData + "n\r50\r\x1b[H 2000/01/01\r\x1b[H 2000/12/31\ry\rn\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitNormal);
  // The report is the screen that the table head clears.
  std::vector<std::string> report;
  // screen[3] is row 4, while screenRow counts from 1. The size is tested first because a screen
  // can have fewer rows.
  for (const auto& screen : historyScreens(s.history()))
    if (screen.size() >= 4 && screen[3].find("ELEMENTS EVALUATED AT START") != std::string::npos)
      report = screen;
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(screenRow(report, 3).substr(0, 35), "      2000/01/01   TO    2000/12/31");
  EXPECT_EQ(screenRow(report, 4).substr(57, 10), "2451544.50");
  EXPECT_EQ(screenRow(report, 6).substr(50, 10), "211.737952");
  // The middle of the interval: 2000/12/31 is 365 days after the start, and (2451544.5 +
  // 2451909.5) / 2 = 2451727.0.
  EXPECT_EQ(screenRow(report, 11).substr(57, 10), "2451727.00");
  EXPECT_EQ(screenRow(report, 13).substr(49, 11), " 115.405708");
  EXPECT_EQ(screenRow(report, 20).substr(51, 9), "-2.045564");
  EXPECT_EQ(screenRow(report, 25).substr(9, 38), "     PRINT UPDATED ELEMENTS (Y/N) ?  y");
  // The screen copy: rows 1 to 24 as printed lines, then the empty line and the form feed.
  std::string printed = s.printed();
  // Each row is 80 characters plus CR LF, so 24 rows give 1968 bytes and the tail 5 more. The
  // length is asserted first because substr throws when its start lies past the end.
  ASSERT_GE(printed.size(), 24u * 82 + 5);
  for (int r = 1; r <= 24; ++r)
    EXPECT_EQ(printed.substr((r - 1) * 82, 82), screenRow(report, r) + "\r\n") << r;
  EXPECT_EQ(printed.substr(24 * 82, 5), "\r\n\f\r\n");
  EXPECT_EQ(printed.size(), 24u * 82 + 5) << "printing the table was not asked for";
}
