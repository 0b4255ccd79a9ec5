/*
 * Checks the console layer by typing prepared keys into a Session, running a body on its Console
 * through withConsole and reading the outcome back. Expectations on the current column sit inside
 * the body, where the Console exists; those on screen rows, attributes and printed bytes follow
 * the run. The cases pin down the column rules that screen and printer output share or differ in,
 * and how typed answers are read.
 */
#include <gtest/gtest.h>

#include "../support/console_session.h"
#include "lib/console.h"
#include "lib/error_report.h"

using namespace lib;

using testing_support::Session;
using testing_support::withConsole;

// Blanks around an answer are dropped, while those inside quotes are kept. An unquoted comma or
// text after the closing quote gets the answer refused; a quote left open simply runs to the end
// of the input.
TEST(ParseTextAnswer, BlanksQuotesAndCommas) {
  struct Case {
    std::string typed;
    bool accepted;
    std::string answer;
  } cases[] = {
      {"  C:\\TIDES  ", true, "C:\\TIDES"},
      {"", true, ""},
      {"   ", true, ""},
      {"a,b", false, ""},
      {"a,", false, ""},
      {"\"a,b\"", true, "a,b"},
      {"  \" x \"  ", true, " x "},
      {"\"abc\" x", false, ""},
      {"\"open", true, "open"},
      {"yes", true, "yes"},
  };
  for (const Case& c : cases) {
    std::string answer;
    EXPECT_EQ(parseTextAnswer(c.typed, answer), c.accepted) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(answer, c.answer) << c.typed;
    }
  }
}

TEST(Console, YesNoTakesTheFirstLetter) {
  struct Case {
    std::string typed;
    bool yes;
  } cases[] = {{"y", true},  {"Yes", true}, {"YES", true}, {"  y", true},
               {"n", false}, {"", false},   {"no", false}, {"x", false}};
  for (const Case& c : cases) {
    Session s(c.typed + "\r");
    // Starts as the opposite of the expected value, so the case fails if the body never assigns
    // it.
    bool yes = !c.yes;
    withConsole(s, [&](Console& con) { yes = askYesNo(con, "PRINT RESULTS (Y/N) ?  "); });
    EXPECT_EQ(yes, c.yes) << c.typed;
  }
}

// The prompt of 10 characters starts in column 10, the echoed y lands in column 20 and the cursor
// rests in column 21. Enter must not move it down, since a line feed on row 25 would scroll the
// screen.
TEST(Console, KeepLineQuestionLeavesTheCursorBehindTheAnswer) {
  Session s("y\r");
  withConsole(s, [&](Console& con) {
    locateCursor(con, 25, 10);
    askYesNo(con, "     Q ?  ", true);
  });
  EXPECT_EQ(s.screen().cursorRow(), 25);
  EXPECT_EQ(s.screen().cursorColumn(), 21);
  EXPECT_EQ(s.screen().scrollCount(), 0);
  EXPECT_EQ(s.columns(25, 10, 20), "     Q ?  y");
}

// Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. A number is written with a minus
// sign or a blank before it and one blank after it, so 53 takes columns 15 to 18.
TEST(Console, PrintZonesAndPlainNumbers) {
  Session s("");
  withConsole(s, [&](Console& con) {
    writeText(con, Channel::screen, "ERROR #");
    zoneSeparator(con, Channel::screen);
    writePlainNumber(con, Channel::screen, 53);
    zoneSeparator(con, Channel::screen);
    writePlainNumber(con, Channel::screen, -3);
    zoneSeparator(con, Channel::screen);
    writePlainNumber(con, Channel::screen, 0);
    zoneSeparator(con, Channel::screen);
    EXPECT_EQ(channelColumn(con, Channel::screen), 57);
    writeText(con, Channel::screen, "abc");
    zoneSeparator(con, Channel::screen);  // at column 60: the line ends
    EXPECT_EQ(channelColumn(con, Channel::screen), 1);
    EXPECT_EQ(s.screen().cursorRow(), 2);
    writeText(con, Channel::screen, std::string(14, 'z'));
    // After 14 characters the cursor is already in column 15, yet the separator moves on to 29 and
    // leaves a whole zone empty.
    zoneSeparator(con, Channel::screen);  // exactly at a zone start: the next zone
    EXPECT_EQ(channelColumn(con, Channel::screen), 29);
  });
  EXPECT_EQ(s.columns(1, 1, 7), "ERROR #");
  EXPECT_EQ(s.columns(1, 15, 18), " 53 ");
  EXPECT_EQ(s.columns(1, 29, 31), "-3 ");
  EXPECT_EQ(s.columns(1, 43, 45), " 0 ");
  EXPECT_EQ(s.columns(1, 46, 60), std::string(11, ' ') + "abc ");
}

// The report first ends the line that "partial" left open, hence row 2. Its items start in zones
// 1, 15, 29 and 43, and it ends its own line, which leaves the cursor on row 3.
TEST(Console, ErrorReportZones) {
  Session s("");
  withConsole(s, [&](Console& con) {
    writeText(con, Channel::screen, "partial");
    writeErrorReport(con, 53, false);
  });
  EXPECT_EQ(s.row(2).substr(0, 46), "ERROR #" + std::string(7, ' ') + " 53 " +
                                        std::string(10, ' ') + " AT LINE " + std::string(5, ' ') +
                                        " 0  ");
  EXPECT_EQ(s.screen().cursorRow(), 3);
}

// An item is moved whole to a new line if it would not fit: 70 + 11 is 81, so the b's go to row 2.
// One longer than 80 characters also starts on a fresh line and then wraps, 80 and 10; from column
// 1 no extra line is inserted.
TEST(Console, ItemThatWouldPassColumn80StartsANewLine) {
  Session s("");
  withConsole(s, [&](Console& con) {
    writeText(con, Channel::screen, std::string(70, 'a'));
    writeText(con, Channel::screen, std::string(11, 'b'));
    writeText(con, Channel::screen, std::string(90, 'c'));  // from column 12: a new line
    writeLineEnd(con, Channel::screen);
    writeText(con, Channel::screen, std::string(90, 'd'));  // from column 1: wraps
  });
  EXPECT_EQ(s.row(1), std::string(70, 'a') + std::string(10, ' '));
  EXPECT_EQ(s.row(2), std::string(11, 'b') + std::string(69, ' '));
  EXPECT_EQ(s.row(3), std::string(80, 'c'));
  EXPECT_EQ(s.row(4), std::string(10, 'c') + std::string(70, ' '));
  EXPECT_EQ(s.row(5), std::string(80, 'd'));
  EXPECT_EQ(s.row(6).substr(0, 11), std::string(10, 'd') + " ");
}

// The 80th character ends the printer line by itself, so the 1920 single characters give 24 full
// lines. The line end written afterwards therefore yields an empty line.
TEST(Console, PrinterChannelEndsTheLineAfter80Characters) {
  Session s("");
  withConsole(s, [&](Console& con) {
    for (int k = 0; k < 1920; ++k)
      writeText(con, Channel::printer, std::string(1, static_cast<char>('a' + k / 80)));
    writeLineEnd(con, Channel::printer);
    writeLine(con, Channel::printer, "\f");
  });
  std::string expected;
  for (int r = 0; r < 24; ++r) expected += std::string(80, static_cast<char>('a' + r)) + "\r\n";
  expected += "\r\n\f\r\n";
  EXPECT_EQ(s.printed(), expected);
}

// The line length follows the column, not the number of characters sent: CR goes back to column 1,
// and the backspace from column 80 to 79. The two z's then fill columns 79 and 80, and only the
// second ends the line.
TEST(Console, PrinterColumnFollowsCarriageReturnAndBackspace) {
  Session s("");
  withConsole(s, [&](Console& con) {
    writeText(con, Channel::printer, std::string(79, 'x'));
    writeText(con, Channel::printer, "\r");
    EXPECT_EQ(channelColumn(con, Channel::printer), 1);
    writeText(con, Channel::printer, std::string(79, 'y') + "\b");
    EXPECT_EQ(channelColumn(con, Channel::printer), 79);
    writeText(con, Channel::printer, "zz");  // the 80th character ends the line
  });
  EXPECT_EQ(s.printed(), std::string(79, 'x') + "\r" + std::string(79, 'y') + "\bzz\r\n");
}

TEST(Console, SetUpScreenIsYellowOnBlue) {
  Session s("");
  withConsole(s, [](Console& con) {
    setUpScreen(con, true);
    writeText(con, Channel::screen, "A");
  });
  // Attribute 0x1E is foreground 14 on background 1. The corner cell was never written to, so it
  // shows that the whole screen takes the colours.
  EXPECT_EQ(s.screen().cell(1, 1).attr, 0x1E);
  EXPECT_EQ(s.screen().cell(25, 80).attr, 0x1E);
  EXPECT_EQ(s.screen().border(), 1);
}

TEST(Console, WaitForKeyConsumesOneKeyWithoutEcho) {
  Session s("xy\r");
  std::string answer;
  withConsole(s, [&](Console& con) {
    waitForKey(con);
    answer = askText(con, "? ");
  });
  EXPECT_EQ(answer, "y");
  EXPECT_EQ(s.row(1).substr(0, 4), "? y ");
}

// The prompt is 40 characters long, so 40 p's fit on row 1 and 20 go on to row 2. The q in column
// 21 is erased again, both on the screen and in the answer.
TEST(Console, LongAnswerWrapsAndBackspaceFollowsIt) {
  std::string path(60, 'p');
  Session s(path + "q\x7f\r");
  std::string answer;
  withConsole(
      s, [&](Console& con) { answer = askText(con, "ENTER PATH TO DIRECTORY WITH DATA FILES "); });
  EXPECT_EQ(answer, path);
  EXPECT_EQ(s.row(2).substr(0, 22), std::string(20, 'p') + "  ");
}
