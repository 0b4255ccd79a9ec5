/*
 * Drives the entry of a date interval and the field editor beneath it with scripted keys, then
 * checks the resulting record and the screen. The helper enter sets up the interval with the
 * machine's date, runs the dialogue and hands back the record with the run's status. Its flag
 * picks two things at once: whether the end day is included and which form of date parsing
 * applies, so the tests that use both flags cover those pairs and not the other two combinations.
 */
#include <gtest/gtest.h>

#include "../support/session.h"
#include "pcbridge/date_interval.h"

using namespace lib;

using testing_support::Session;

namespace {

// The byte sequences a terminal sends for the cursor keys; the tests join them to typed text.
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kLeft = "\x1b[D";
const std::string kRight = "\x1b[C";

// The status starts at -1, so a run that did not finish normally cannot pass for the 0 the
// dialogue returns.
struct Entry {
  DateInterval interval;
  int status = -1;
};

// Runs the entry of one interval with the given keys, today being 1994/07/15.
Entry enter(Session& s, bool inclusive) {
  Entry e;
  e.interval.endInclusive = inclusive;
  e.interval.textForm = inclusive ? DateTextForm::fixedColumns : DateTextForm::split;
  e.status = s.run([&](pc::Machine& m) {
    Console con(m);
    initDateInterval(e.interval, m.today());
    enterDateInterval(con, e.interval);
    return 0;
  });
  return e;
}

// Keys that overwrite a whole field with an 11-character date text.
std::string field(const std::string& text) {
  return kHome + text + "\r";
}

}  // namespace

TEST(DateInterval, FirstCaseOffersTodayAtColumn46) {
  Session s("\r\r");
  Entry e = enter(s, false);
  ASSERT_EQ(e.status, 0);
  // The 15 blanks and the 30 characters of the prompt fill columns 1 to 45, so the field begins at
  // 46 with the blank of its five-character year.
  EXPECT_EQ(s.columns(3, 1, 45), std::string(15, ' ') + "STARTING DATE ( YYYY/MM/DD) = ");
  EXPECT_EQ(s.columns(3, 46, 56), " 1994/07/15");
  EXPECT_EQ(s.columns(3, 47, 50), "1994");
  EXPECT_EQ(s.columns(6, 1, 45), std::string(15, ' ') + "ENDING   DATE ( YYYY/MM/DD) = ");
  EXPECT_EQ(s.columns(6, 46, 56), " 1994/07/15");
  EXPECT_EQ(s.screen().cursorRow(), 6);
  EXPECT_EQ(s.screen().cursorColumn(), 46);
}

TEST(DateInterval, TwoEntersGiveASpanOfZeroInEveryBuild) {
  for (bool inclusive : {false, true}) {
    Session s("\r\r");
    Entry e = enter(s, inclusive);
    ASSERT_EQ(e.status, 0);
    EXPECT_EQ(e.interval.startDate.jd, 2449548.5);
    // When the end is inclusive, its date is moved on by one day. Entering 07/15 twice then covers
    // one day, from 2449548.5 to 2449549.5, with the middle at 2449549.0.
    EXPECT_EQ(e.interval.midJd, inclusive ? 2449549.0 : 2449548.5);
    EXPECT_EQ(e.interval.endDate.text, inclusive ? " 1994/07/16" : " 1994/07/15");
  }
}

// The limit applies to the span after the inclusive end has moved. From 1994/01/01, 1995/04/26 is
// 480 days on, so an inclusive entry may go no further than 04/25. An inclusive 1993/12/31 would
// move onto the start date itself and is still refused as lying before it.
TEST(DateInterval, SpanLimitsOfBothKinds) {
  struct Case {
    bool inclusive;
    std::string end;
    double acceptedSpan;  // end jd - start jd when accepted, -1 when refused
    const char* message;
  } cases[] = {
      {false, " 1995/04/26", 480, nullptr},
      {false, " 1995/04/27", -1, "INTERVAL GREATER THAN 480 DAYS - ENTER NEW DATES"},
      {false, " 1993/12/31", -1, "END BEFORE START - ENTER NEW DATES"},
      {true, " 1995/04/25", 480, nullptr},
      {true, " 1995/04/26", -1, "INTERVAL GREATER THAN 480 DAYS - ENTER NEW DATES"},
      {true, " 1993/12/31", -1, "END BEFORE START - ENTER NEW DATES"},
      {true, " 1994/01/01", 1, nullptr},
  };
  for (const Case& c : cases) {
    // A refused interval is asked again; the script then gives start = end = 1994/01/01.
    Session s(field(" 1994/01/01") + field(c.end) + "\r\r");
    Entry e = enter(s, c.inclusive);
    ASSERT_EQ(e.status, 0) << c.end;
    // The message may have left the screen by the time the second try is accepted, so the history
    // is searched along with the final screen.
    std::string hist = s.history() + pc::screenHistoryText(s.screen());
    double span = e.interval.endDate.jd - e.interval.startDate.jd;
    if (c.acceptedSpan >= 0) {
      EXPECT_EQ(hist.find("ENTER NEW DATES"), std::string::npos) << c.end;
      EXPECT_EQ(span, c.acceptedSpan) << c.end;
    } else {
      EXPECT_NE(hist.find(std::string(15, ' ') + c.message), std::string::npos) << c.end;
      EXPECT_EQ(span, c.inclusive ? 1 : 0) << "the second try, start = end, is accepted";
    }
  }
}

TEST(DateInterval, AcceptedSpanSetsTheMiddle) {
  Session s(field(" 1994/01/01") + field(" 1995/04/26"));
  Entry e = enter(s, false);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.interval.endDate.jd - e.interval.startDate.jd, 480);
  EXPECT_EQ(e.interval.midJd, (e.interval.startDate.jd + e.interval.endDate.jd) / 2);
}

TEST(DateInterval, RefusedIntervalOffersTheStartDateAgainInBothFields) {
  Session s(field(" 1994/01/01") + field(" 1993/01/01") + "\r\r");
  Entry e = enter(s, false);
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(e.interval.startDate.text, " 1994/01/01");
  // The refused 1993/01/01 is not offered again: Enter alone in the ending field takes the start
  // date.
  EXPECT_EQ(e.interval.endDate.text, " 1994/01/01");
}

TEST(DateInterval, PartialTypingKeepsTheRestOfTheField) {
  // Typed over the start of " 1994/07/15": the text becomes "1994/7/5/15".
  Session split("1994/7/5\r\r");
  Entry a = enter(split, false);
  EXPECT_EQ(a.interval.startDate.text, " 1994/07/05");
  Session fixed("1994/7/5\r\r");
  Entry b = enter(fixed, true);
  // The fixed columns of that text hold "1994/", "/5" and "15". The month reads as 0, which is
  // December of the year before.
  EXPECT_EQ(b.interval.startDate.text, " 1993/12/15");
}

TEST(DateInterval, JulianStartMakesTheEndJulian) {
  Session s(field(" 1582/10/01") + field(" 1582/10/20"));
  Entry e = enter(s, false);
  EXPECT_EQ(e.interval.startDate.calendar, "JUL");
  EXPECT_EQ(e.interval.endDate.calendar, "JUL");
  // Taken alone, 1582/10/20 would be Gregorian and lie just 9 days after the Julian 10/01. Read in
  // the start date's calendar it gives 19.
  EXPECT_EQ(e.interval.endDate.jd - e.interval.startDate.jd, 19);
}

// The field keeps its five characters throughout: typing replaces, Backspace leaves a blank and
// the cursor stops at either end.
TEST(EditField, KeyByKey) {
  struct Case {
    std::string keys;
    std::string result;
  } cases[] = {
      {"", "ABCDE"},
      {"\x7f", "ABCDE"},  // Backspace at the first position
      {"xy", "xyCDE"},
      {"xy\x7f", "x CDE"},             // Backspace blanks, nothing moves
      {kEnd + "12345", "ABCD5"},       // typing at the end replaces the last
      {kEnd + kRight + "z", "ABCDz"},  // Right at the end does nothing
      {kRight + kRight + kLeft + "q", "AqCDE"},
      {kLeft + "q", "qBCDE"},  // Left at the first position does nothing
      {"abc" + kHome + "Z", "ZbcDE"},
      {"\x1b[2~\x1b[3~\x1b[A\x1bOP", "ABCDE"},  // other extended keys: nothing
      {"\t", "\tBCDE"},                         // control characters are stored
  };
  for (const Case& c : cases) {
    Session s(c.keys + "\r");
    std::string text = "ABCDE";
    // Screen columns count from 1, so 0 shows that the editor never returned.
    int column = 0;
    s.run([&](pc::Machine& m) {
      Console con(m);
      editField(con, text);
      column = m.screen().cursorColumn();
      return 0;
    });
    EXPECT_EQ(text, c.result) << c.keys;
    EXPECT_EQ(s.row(1).substr(0, 5), c.result) << c.keys;
    EXPECT_EQ(column, 1) << "Enter puts the cursor back at the field start";
    EXPECT_TRUE(s.screen().cursorVisible());
  }
}
