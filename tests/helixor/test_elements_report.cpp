/*
 * Runs the elements report for one fixed interval on a modelled machine and compares its screen
 * and printer output character by character. The keys of the answer are handed to the Session
 * before the run; showExample then builds the dates, the middle day and the elements, each from
 * the results before it, and shows the report, which takes its answer from those keys. The tests
 * read the screen and the printed text from the same Session once the run has ended.
 */
#include <gtest/gtest.h>

#include "../support/session.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/elements_report.h"

using namespace lib;
using namespace tide;
using namespace helixor;

using testing_support::Session;

namespace {

// 30 + 7 + 25 + 11 = 73 characters, which is why the check of row 1 adds 7 blanks to reach 80
// columns.
const std::string kTitle = std::string(30, ' ') + "HELIXOR" + std::string(25, ' ') + " 2000/01/01";

// The report of the interval 2000/01/01 to 2000/12/31, answered with the given keys.
int showExample(Session& s) {
  return s.run([](pc::Machine& m) {
    Console con(m);
    openPrinterChannel(con);
    DateInterval iv;
    iv.startDate.text = " 2000/01/01";
    parseDateText(iv.startDate, DateTextForm::split);
    iv.endDate.text = " 2000/12/31";
    // Copied after the start date is parsed and before the end date is, so the end date is read
    // with the calendar the start date ended up with.
    iv.endDate.calendar = iv.startDate.calendar;
    parseDateText(iv.endDate, DateTextForm::split);
    // (2451544.5 + 2451909.5) / 2 = 2451727.0, the day expected in row 11.
    iv.midJd = (iv.startDate.jd + iv.endDate.jd) / 2;
    ElementsRecord e;
    e = computeMeanElements(loadElementPolynomials(),
                            {.startJd = iv.startDate.jd, .middleJd = iv.midJd});
    // Takes the record filled by the call above as its input, so the two calls cannot change
    // places.
    e = deriveLunarQuantities(e, {.startJd = iv.startDate.jd, .middleJd = iv.midJd});
    showElementsReport(con, kTitle, iv, e);
    return 0;
  });
}

}  // namespace

TEST(ElementsReport, RowsOfTheExampleCase) {
  Session s("n\r");
  ASSERT_EQ(showExample(s), 0);
  EXPECT_EQ(s.row(1), kTitle + std::string(7, ' '));
  EXPECT_EQ(s.row(2), std::string(80, ' '));
  EXPECT_EQ(s.columns(3, 1, 35), "      2000/01/01   TO    2000/12/31");
  EXPECT_EQ(s.columns(4, 1, 67),
            "     ELEMENTS EVALUATED AT START  OF INTERVAL, JD        2451544.50");
  EXPECT_EQ(s.columns(4, 58, 67), "2451544.50");
  EXPECT_EQ(s.columns(11, 1, 67),
            "     ELEMENTS EVALUATED AT MIDDLE OF INTERVAL, JD        2451727.00");
  struct Row {
    int row;
    const char* label;
    const char* value;  // columns 50 to 60
  } rows[] = {
      {6, "     MEAN LONGITUDE OF MOON           (s)   ", " 211.737952"},
      {7, "     MEAN LONGITUDE OF SUN            (h)   ", " 279.973829"},
      {8, "     MEAN LONGITUDE OF LUNAR PERIGEE  (p)   ", "  83.297634"},
      {9, "     MEAN LONGITUDE OF SOLAR PERIGEE  (p1)  ", " 282.940438"},
      {13, "     LONGITUDE OF NODE OF LUNAR ORBIT (N)   ", " 115.405708"},
      {14, "     OBLIQUITY OF ECLIPTIC            (w)   ", "  23.439216"},
      {15, "     INCLINATION OF LUNAR ORBIT       (i)   ", "   5.145396"},
      {17, "     OBLIQUITY OF LUNAR ORBIT         (I)   ", "  21.706529"},
      {18, "     RT. ASC. OF INTERSECTION         (NU)  ", "  12.652316"},
      {19, "     LONG. IN ORBIT OF INTERSECTION   (XI)  ", "  11.691361"},
      {20, "     CONSTITUENT M1 ARGUMENT TERM     (QU)  ", "  -2.045564"},
      {21, "     CONSTITUENT L2 ARGUMENT TERM     (R)   ", "  -0.699887"},
      {22, "     LUNISOLAR   K1 ARGUMENT TERM     (NU') ", "   8.517808"},
      {23, "     CONSTITUENT K2 ARGUMENT TERM     (NU'')", "   8.297820"},
  };
  // The four column ranges together cover columns 1 to 80, so a stray character anywhere in a row
  // fails the test.
  for (const Row& r : rows) {
    EXPECT_EQ(s.columns(r.row, 1, 44), r.label) << r.row;
    EXPECT_EQ(s.columns(r.row, 45, 49), "     ") << r.row;
    EXPECT_EQ(s.columns(r.row, 50, 60), r.value) << r.row;
    EXPECT_EQ(s.columns(r.row, 61, 80), std::string(20, ' ')) << r.row;
  }
  EXPECT_EQ(s.columns(20, 52, 52), "-") << "the sign of QU in column 52";
  for (int blank : {5, 10, 12, 16, 24}) EXPECT_EQ(s.row(blank), std::string(80, ' ')) << blank;
  // The question starts in column 10 and is 37 characters long, which puts the echoed answer in
  // column 47.
  EXPECT_EQ(s.columns(25, 1, 47), std::string(9, ' ') + "     PRINT UPDATED ELEMENTS (Y/N) ?  n");
  EXPECT_EQ(s.screen().cursorRow(), 25) << "the question keeps its line";
  EXPECT_EQ(s.screen().scrollCount(), 0);
  EXPECT_EQ(s.printed(), "");
}

TEST(ElementsReport, YesCopiesRowsOneToTwentyFourToThePrinter) {
  Session s("Yes\r");
  ASSERT_EQ(showExample(s), 0);
  std::string expected;
  for (int r = 1; r <= 24; ++r) expected += s.row(r) + "\r\n";
  expected += "\r\n\f\r\n";
  std::string printed = s.printed();
  // 24 rows of 80 characters plus CR LF, then an empty line (2) and a form feed with its line end
  // (3): 1973 in all.
  EXPECT_EQ(printed.size(), 24u * 82 + 2 + 3);
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(printed.substr(82 * 5, 82), s.row(6) + "\r\n");
  EXPECT_EQ(printed.find("PRINT UPDATED"), std::string::npos) << "row 25 is not copied";
}

TEST(ElementsReport, OnlyAnswersStartingWithYCopy) {
  for (std::string answer : {"y", "YES", "  y"}) {
    Session s(answer + "\r");
    ASSERT_EQ(showExample(s), 0);
    EXPECT_EQ(s.printed().size(), 24u * 82 + 5) << answer;
  }
  // The empty string is Enter alone, and "xy" shows that a Y further on in the answer does not
  // count.
  for (std::string answer : {"N", "n", "", "maybe", "xy"}) {
    Session s(answer + "\r");
    ASSERT_EQ(showExample(s), 0);
    EXPECT_EQ(s.printed(), "") << answer;
  }
}
