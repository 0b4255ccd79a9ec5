/*
 * Feeds scripted keystrokes to askNumber through a Session, then checks the value returned and the
 * rows left on the screen. A refused reply stays on its row, the refusal takes the next one and
 * the prompt is printed again below, so three bad replies put the accepted one on row 7.
 */
#include <gtest/gtest.h>

#include "../support/console_session.h"
#include "lib/console.h"
#include "pcbridge/ask_number.h"

using namespace lib;

using testing_support::Session;
using testing_support::withConsole;

TEST(Console, AskNumberRefusesWithRedoFromStart) {
  Session s("abc\r12abc\r1,2\r-2.5e1\r");
  double value = 0;
  withConsole(s, [&](Console& con) { value = askNumber(con, "N = "); });
  EXPECT_EQ(value, -25);
  EXPECT_EQ(s.row(1).substr(0, 7), "N = abc");
  EXPECT_EQ(s.row(2).substr(0, 16), "Redo from start ");
  EXPECT_EQ(s.row(3).substr(0, 9), "N = 12abc");
  EXPECT_EQ(s.row(4).substr(0, 15), "Redo from start");
  EXPECT_EQ(s.row(5).substr(0, 7), "N = 1,2");
  EXPECT_EQ(s.row(6).substr(0, 15), "Redo from start");
  EXPECT_EQ(s.row(7).substr(0, 10), "N = -2.5e1");
  EXPECT_EQ(s.screen().cursorRow(), 8);
  EXPECT_EQ(s.screen().cursorColumn(), 1);
}

TEST(Console, EmptyNumberIsZeroAndBackspaceErases) {
  // The literal is split because a hex escape would swallow the 5 after \x7f.
  Session s(
      "\r12\x7f"
      "5\r");
  double a = -1, b = -1;
  withConsole(s, [&](Console& con) {
    a = askNumber(con, "A? ");
    b = askNumber(con, "B? ");
  });
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 15);
  EXPECT_EQ(s.row(2).substr(0, 6), "B? 15 ");
}
