// The constituent menu: the choice of an entry from a typed answer, the answers that leave
// the menu, and the menu screen column by column.
#include <gtest/gtest.h>

#include "../support/session.h"
#include "../support/text.h"
#include "orbitron/driver.h"
#include "orbitron/node_menu.h"
#include "platform/pc_error.h"

using namespace tide;
using namespace orbitron;

using testing_support::padded;
using testing_support::Session;

namespace {

StandardConstituentTable namedTable() {
  StandardConstituentTable t;
  loadStandardNames(t);
  return t;
}

int runExplorer(Session& s) {
  return s.run([](pc::Machine& m) {
    std::vector<std::string> problems;
    return runOrbitron(m, "", problems);
  });
}

}  // namespace

TEST(NodeMenuChoice, NumberThenNameThenNext) {
  const StandardConstituentTable table = namedTable();
  struct Case {
    // A leading number other than zero is rounded, halves to even, and returned; otherwise the
    // whole answer must equal a name; an empty answer gives current + 1. 38 stands for no match,
    // as for M, or for "M2 " with its blank. So 37.5 gives 38, and 0, not taken as a number, gives
    // 38 too. Numbers are not held to the table: -3 and 32767 come back as they are, so a caller
    // must check the range before using the result as an index.
    const char* answer;
    int16_t current;
    int16_t chosen;
  } cases[] = {
      {"M2", 0, 1},   {"K1", 9, 4},   {"MS4", 0, 37}, {"2N2", 0, 2},       {"2Q1", 5, 2},
      {"2SM2", 0, 2}, {"2MK3", 0, 2}, {"14", 0, 14},  {"1", 30, 1},        {"3.5", 0, 4},
      {"2.5", 0, 2},  {"0.4", 7, 0},  {"-0.4", 7, 0}, {"37.5", 0, 38},     {"1E1", 0, 10},
      {"1D1", 0, 10}, {"4XYZ", 0, 4}, {"+6", 0, 6},   {"38", 0, 38},       {"Q", 3, 38},
      {"XYZ", 0, 38}, {"0", 5, 38},   {"M", 0, 38},   {"M2 ", 0, 38},      {"", 0, 1},
      {"", 36, 37},   {"", 37, 38},   {"-3", 0, -3},  {"32767", 0, 32767},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseConstituent(c.answer, table, c.current), c.chosen)
        << "\"" << c.answer << "\" from " << c.current;
}

TEST(NodeMenuChoice, NumberOutsideSixteenBitsIsTheOverflowError) {
  const StandardConstituentTable table = namedTable();
  // 32768 and -32769 are the first values past each end. 9E999 is too large even for a double and
  // must still end in the same error.
  for (const char* answer : {"32768", "-32769", "1E5", "1D300", "9E999"}) {
    try {
      chooseConstituent(answer, table, 0);
      ADD_FAILURE() << answer << " was accepted";
    } catch (const pc::RunTimeError& e) {
      EXPECT_EQ(e.number(), pc::kOverflow) << answer;
    }
  }
  // Rounding comes before the range check, so 32767.4 is still accepted.
  EXPECT_EQ(chooseConstituent("32767.4", table, 0), 32767);
  EXPECT_EQ(chooseConstituent("-32768", table, 0), -32768);
}

// The test looks at the first two characters only and is given capitals here; the sessions accept
// "qq" because the answer is raised to capitals first.
TEST(NodeMenuChoice, OnlyTwoLeadingQsLeave) {
  for (const char* answer : {"QQ", "QQQ", "QQ1", "QQ M2"})
    EXPECT_TRUE(leavesNodeMenu(answer)) << answer;
  for (const char* answer : {"Q", "", " QQ", "XQQ", "Q Q"})
    EXPECT_FALSE(leavesNodeMenu(answer)) << answer;
  EXPECT_EQ(upperCase("qq m2 k1 2n2 lda2"), "QQ M2 K1 2N2 LDA2");
}

TEST(NodeMenuScreen, RowsAndColumns) {
  // No constituent is answered, so the run stops with the menu still on the screen.
  Session s("2\r10\r", {2024, 3, 5});
  EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut);
  const std::string title = std::string(30, ' ') + "ORBITRON" + std::string(25, ' ') + "2024/03/05";
  EXPECT_EQ(s.row(1), padded(title));
  const std::string headings[] = {"", "NODE VECTOR VS. LONGITUDE OF LUNAR NODE", "",
                                  "OTHER PARAMETERS FOR 2000.0", ""};
  for (int r = 2; r <= 6; ++r) EXPECT_EQ(s.row(r), padded(headings[r - 2])) << r;
  // Rows 7 to 10: ten names a row, each in an 8-column slot, the last row holding seven.
  const char* names[37] = {"M2",   "S2", "N2",  "K1",   "M4",   "O1",   "M6", "MK3", "S4",  "MN4",
                           "NU2",  "S6", "MU2", "2N2",  "OO1",  "LDA2", "S1", "M1",  "J1",  "MM",
                           "SSA",  "SA", "MSF", "MF",   "RHO1", "Q1",   "T2", "R2",  "2Q1", "P1",
                           "2SM2", "M3", "L2",  "2MK3", "K2",   "M8",   "MS4"};
  for (int k = 1; k <= 37; ++k) {
    // Entry 11 starts the second row, at row 8, column 1; entry 37 falls in row 10, column 49, so
    // its slot ends in column 56 and the rest of that row is blank.
    const int row = 7 + (k - 1) / 10, column = 1 + 8 * ((k - 1) % 10);
    std::string slot = names[k - 1];
    slot.resize(8, ' ');
    EXPECT_EQ(s.columns(row, column, column + 7), slot) << names[k - 1];
  }
  EXPECT_EQ(s.columns(10, 57, 80), std::string(24, ' '));
  EXPECT_EQ(s.row(11), padded(""));
  EXPECT_EQ(s.row(12), padded("[ENTER FOR NEXT, QQQ TO END]"));
  EXPECT_EQ(s.row(13), padded(""));
  EXPECT_EQ(s.columns(14, 1, 27), "CONSTITUENT NAME OR NO. =  ");
  EXPECT_EQ(s.screen().cursorRow(), 14);
  // The prompt's 26 characters, the last one a blank, put the typed answer in column 27.
  EXPECT_EQ(s.screen().cursorColumn(), 27);
  EXPECT_EQ(s.screen().mode(), pc::ScreenMode::text) << "no plot yet: still the text screen";
  EXPECT_EQ(s.screen().cell(7, 1).attr, 0x1E);
}

TEST(NodeMenuScreen, AfterAPlotTheMenuIsOnTheGraphicsScreen) {
  Session s("2\r10\r1\r ");
  EXPECT_EQ(runExplorer(s), pc::kExitInputRanOut);
  EXPECT_EQ(s.screen().mode(), pc::ScreenMode::graphics);
  EXPECT_EQ(s.screen().rows(), 30);
  EXPECT_EQ(s.columns(3, 1, 39), "NODE VECTOR VS. LONGITUDE OF LUNAR NODE");
  // The tenth slot fills the row to column 80 exactly and must not push the following names down a
  // row.
  EXPECT_EQ(s.columns(7, 73, 80), "MN4     ");
  EXPECT_EQ(s.columns(14, 1, 26), "CONSTITUENT NAME OR NO. = ");
  EXPECT_EQ(s.screen().cell(7, 1).attr, 0x0F) << "white on black";
  // A coarse grid is enough to find a leftover plot: row 280, where the bar was drawn, is a
  // multiple of 7 and so is among the rows sampled.
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 3) ASSERT_EQ(s.screen().pixel(x, y), 0) << "the plot was cleared";
}
