/*
 * Checks the PC screen kept in memory: text and cursor movement, scrolling, colour attributes,
 * pixels and the version counters that tell what changed. Each test drives a fresh ScreenModel and
 * reads the result back through its accessors, with rows and columns counted from 1 and pixels
 * from 0. An observer has to be set before the scroll or clear it is to hear of.
 */
#include <gtest/gtest.h>

#include "platform/screen_model.h"

using pc::ScreenModel;

TEST(ScreenModel, WritesAtCursorAndWrapsAfterColumn80) {
  ScreenModel s;
  s.moveCursor(3, 79);
  s.putText("ABC");
  EXPECT_EQ(s.screenChar(3, 79), 'A');
  EXPECT_EQ(s.screenChar(3, 80), 'B');
  EXPECT_EQ(s.screenChar(4, 1), 'C');
  EXPECT_EQ(s.cursorRow(), 4);
  EXPECT_EQ(s.cursorColumn(), 2);
}

// The 80th character leaves the cursor on row 1 with the wrap pending, and the line end uses that
// wrap up. Wrapping at once would put the cursor on row 3 and leave a blank row after each full
// line.
TEST(ScreenModel, FullRowFollowedByLineEndAdvancesOneRow) {
  ScreenModel s;
  s.putText(std::string(80, 'x'));
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_TRUE(s.wrapPending());
  s.lineEnd();
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(ScreenModel, LineEndOnLastRowScrollsAndTellsObserver) {
  // Declared before the model, so it outlives the model that holds a pointer to it. rowScrolledOff
  // reads the row through the model, which works only if the call comes before the text is lost.
  struct Recorder : pc::ScreenObserver {
    std::string off;
    int clears = 0;
    void rowScrolledOff(const ScreenModel& s, int row) override { off += s.rowText(row); }
    void beforeClear(const ScreenModel&) override { ++clears; }
  } rec;
  ScreenModel s;
  s.setObserver(&rec);
  s.putText("top");
  s.moveCursor(25, 1);
  s.putText("bottom");
  s.lineEnd();
  EXPECT_EQ(rec.off.substr(0, 3), "top");
  EXPECT_EQ(s.rowText(24).substr(0, 6), "bottom");
  EXPECT_EQ(s.cursorRow(), 25);
  EXPECT_EQ(s.scrollCount(), 1);
  s.clear();
  s.clear();  // a blank screen is not reported again
  EXPECT_EQ(rec.clears, 1);
}

TEST(ScreenModel, WritingTheLastCellDoesNotScroll) {
  ScreenModel s;
  s.moveCursor(25, 80);
  s.putChar('Z');
  EXPECT_EQ(s.scrollCount(), 0);
  EXPECT_EQ(s.screenChar(25, 80), 'Z');
}

TEST(ScreenModel, ColoursGoIntoTheAttribute) {
  ScreenModel s;
  s.setColours(14, 1);
  s.clear();
  // The background is the high four bits and the foreground the low four: 1 * 16 + 14 = 0x1E.
  // Clearing fills the cells with the current colours.
  EXPECT_EQ(s.cell(1, 1).attr, 0x1E);
  s.putChar('A');
  EXPECT_EQ(s.cell(1, 1).attr, 0x1E);
}

TEST(ScreenModel, GraphicsModeHasThirtyTextRowsAndClippedPixels) {
  ScreenModel s;
  s.setGraphicsMode();
  EXPECT_EQ(s.rows(), 30);
  EXPECT_EQ(s.foreground(), 15);
  s.setPixel(-1, 5, 15);
  s.setPixel(640, 5, 15);
  s.setPixel(639, 479, 15);
  EXPECT_EQ(s.pixel(639, 479), 15);
  s.drawLine(140, 280, 340, 280, 15);
  // Both ends belong to the line: 201 pixels from 140 to 340, with the neighbours on either side
  // still 0.
  for (int x = 140; x <= 340; ++x) EXPECT_EQ(s.pixel(x, 280), 15) << x;
  EXPECT_EQ(s.pixel(139, 280), 0);
  EXPECT_EQ(s.pixel(341, 280), 0);
  s.drawLine(600, 10, 700, 10, 4);  // leaves the screen: clipped, no fault
  EXPECT_EQ(s.pixel(639, 10), 4);
}

TEST(ScreenModel, RowsKeepTheirTextAndColoursThroughManyScrolls) {
  ScreenModel s;
  s.moveCursor(25, 1);
  for (int k = 0; k < 60; ++k) {
    s.setColours(k % 16, 1);
    s.putText("line " + std::to_string(k));
    s.lineEnd();
  }
  // Row 24 holds the last line, row 1 the 36th; the bottom row is blank, in the colours.
  for (int r = 1; r <= 24; ++r) {
    // Starting on row 25, each of the 60 line ends scrolls once, so k = 59 ends on row 24 (35 +
    // 24). Its attribute is 0x10 | 59 % 16 = 0x1B.
    const int k = 35 + r;
    EXPECT_EQ(s.rowText(r),
              "line " + std::to_string(k) + std::string(80 - 5 - (k < 10 ? 1 : 2), ' '));
    EXPECT_EQ(s.cell(r, 1).attr, 0x10 | (k % 16)) << r;
  }
  EXPECT_EQ(s.rowText(25), std::string(80, ' '));
  // The extent counts text and not colour: a blank row has 0 even with a coloured background.
  EXPECT_EQ(s.rowExtent(25), 0);
  EXPECT_TRUE(s.rowExtent(24) >= 7);
}

TEST(ScreenModel, RowVersionsTellWhichRowsAndCellsChanged) {
  ScreenModel s;
  s.moveCursor(5, 10);
  const uint64_t row4 = s.rowVersion(4), row5 = s.rowVersion(5);
  s.putText("ab");
  EXPECT_EQ(s.rowVersion(4), row4);
  EXPECT_GT(s.rowVersion(5), row5);
  s.moveCursor(25, 1);
  s.lineEnd();  // a scroll moves every row
  EXPECT_GT(s.rowVersion(4), row4);

  s.setGraphicsMode();
  // Read after the mode switch, so that only setPixel lies between the readings. It lights x =
  // 343, y = 287; x = 344 would already belong to column 44.
  const uint64_t cell = s.pixelCellVersion(18, 43), other = s.pixelCellVersion(18, 44);
  const uint64_t row17 = s.rowVersion(17);
  s.setPixel(42 * 8 + 7, 17 * 16 + 15, 15);  // the last pixel of text cell (18, 43)
  EXPECT_GT(s.pixelCellVersion(18, 43), cell);
  EXPECT_EQ(s.pixelCellVersion(18, 44), other);
  EXPECT_EQ(s.rowVersion(17), row17) << "pixels are told cell by cell";
}
