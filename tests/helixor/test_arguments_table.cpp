// Whole cases of the three builds on the fixture files: the table head, the rows by
// column, the entry numbers, the screen pause, the printed copy and the failures.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "../support/session.h"
#include "batch/data_halt.h"
#include "helixor/arguments_table.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/driver.h"

using namespace lib;
using namespace tide;
using namespace helixor;

using namespace testing_support;

namespace {

// The trailing slash is required because the names of the case directories are appended to this
// path directly.
const std::string kFixtures = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/";
const std::string kTitle = std::string(30, ' ') + "HELIXOR" + std::string(25, ' ') + " 1994/07/15";
// Each label stands over its field: N ends in column 6, NAME starts at 8, V0 at 14, U at 23, V0 +
// U at 32 and NODE FCT at 41. The column checks below rest on this layout.
const std::string kColumnHead = "     N NAME  V0       U        V0 + U   NODE FCT";
// This end date holds for kHelixor only. The other two builds show the day after the typed one, so
// their tests spell out 2001/01/01.
const std::string kDates = " 2000/01/01  TO   2000/12/31";

// Keys of one case from the start: data directory, print answer, latitude (helixor only),
// the interval 2000/01/01 to 2000/12/31 and the elements-report answer.
std::string caseKeys(const std::string& dir, bool print, const BuildSettings& build) {
  // The order of the keys is the order of the questions, so a question added to the dialogue must
  // be added here at the same place. The escape sequence is the Home key: it puts the cursor at
  // the start of the offered date, so that the typed date replaces it instead of following it.
  // Tests that send a bare return take the offered date.
  std::string keys = kFixtures + dir + "\r" + (print ? "y\r" : "n\r");
  if (build.asksLatitude) keys += "50\r";
  return keys + "\x1b[H 2000/01/01\r\x1b[H 2000/12/31\rn\r";
}

int runBuild(Session& s, const BuildSettings& build) {
  return s.run([&](pc::Machine& m) { return runHelixor(m, build); });
}

// The row of entry 1 (M2 of the fixture) from the elements of 2000/01/01, computed here.
std::string expectedM2Row() {
  ElementsRecord e;
  // The middle is the mean of 2451544.5 and 2451909.5, the start of the typed end day, as kHelixor
  // does not count that day in. The other builds would need 2451727.5.
  e = computeMeanElements(loadElementPolynomials(), {.startJd = 2451544.5, .middleJd = 2451727.0});
  // fmod keeps the sign of its dividend, so two whole turns are added first; without them tau
  // would come out negative whenever h is smaller than s.
  double tau = std::fmod(e.h - e.s + 4 * M_PI, 2 * M_PI);
  double v = std::fmod(2 * tau - 2 * e.s + 2 * e.h, 2 * M_PI) * 180 / M_PI;
  char row[80];
  // The fixture's M2 has u = 0 and f = 1, so V0 + U equals V0 and the same number fills both
  // columns.
  std::snprintf(row, sizeof row, "     1 M2    %7.3f    0.000  %7.3f   1.0000", v, v);
  return row;
}

}  // namespace

TEST(ArgumentsTable, HelixorScreenHeadRowsAndThePauseAfterRow14) {
  Session s(caseKeys("rules", false, kHelixor));  // no key for the pause
  // Running out of keys is the proof of the pause: had the program gone on without waiting, it
  // would have shown row 15 before it asked for input.
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitInputRanOut) << "waits at the pause";
  std::vector<std::string> expected = {
      kTitle,      "", kDates,          "", "  R1 = -0.91674,  R2 = +1.99024", "",
      kColumnHead, "", expectedM2Row(),
  };
  for (size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(withoutTrailingBlanks(s.row(int(r) + 1)), expected[r]) << r + 1;
  EXPECT_EQ(s.columns(7, 32, 37), "V0 + U");
  EXPECT_EQ(s.columns(7, 41, 48), "NODE FCT") << "over the factor's columns 41 to 48";
  // Row K on screen line K + 8; the shallow-water heading after the main rows, then the
  // first shallow-water constituent numbered two higher than the next free number.
  const char* names[] = {"M2  ", "O1  ", "K1  ", "S2  ", "    ", " N2 ", "UP  "};
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(s.columns(k + 8, 1, 7),
              "   " + std::string(k < 10 ? "  " : " ") + std::to_string(k) + " ");
    EXPECT_EQ(s.columns(k + 8, 8, 13), std::string(names[k - 1]) + "  ");
    EXPECT_EQ(s.columns(k + 8, 17, 17), ".") << "V0 has three decimals";
    EXPECT_EQ(s.columns(k + 8, 43, 43), ".") << "f has four decimals";
  }
  EXPECT_EQ(s.columns(13, 1, 20), "     5         0.000") << "empty name, V0 = 0";
  EXPECT_EQ(withoutTrailingBlanks(s.row(16)), "");
  EXPECT_EQ(withoutTrailingBlanks(s.row(17)), "    SHALLOW WATER CONSTITUENTS");
  EXPECT_EQ(s.columns(18, 1, 11), "    10 M4  ");
  EXPECT_EQ(s.columns(22, 1, 11), "    14 NONE");
  EXPECT_EQ(withoutTrailingBlanks(s.row(23)), "") << "the pause comes after row 14";
}

TEST(ArgumentsTable, OverflowingValuesAreWidenedNotCut) {
  // The blank is the key for the pause, and the last answer declines another case.
  Session s(caseKeys("rules", false, kHelixor) + " " + "n\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitNormal);
  std::string all = s.history() + pc::screenHistoryText(s.screen());
  // A field of ###.### holds seven characters and -180.000 needs eight, so the number is written
  // in full behind a percent sign and the rest of the row moves right. The row may have left the
  // screen by the end of the run, hence the search through history and screen together.
  EXPECT_NE(all.find("\n    15 SUM     0.000  %-180.000  %-180.000   0.0000\n"), std::string::npos)
      << all;
  EXPECT_NE(all.find("\n    16 MN4 "), std::string::npos);
}

TEST(ArgumentsTable, PrintedCopyHasNoLatitudeLineHeadingOrPause) {
  Session s(caseKeys("rules", true, kHelixor) + "n\r");  // no pause key needed
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitNormal);
  std::string printed = s.printed();
  std::string head = kTitle + "\r\n\r\n" + kDates + "\r\n\r\n" + kColumnHead + "\r\n\r\n";
  ASSERT_EQ(printed.substr(0, head.size()), head);
  auto screens = historyScreens(s.history());
  // The screen rows of the table are what the printer got, row for row.
  const auto& table = screens[screens.size() - 1];
  std::string rows;
  // A table row is known by a digit in column 6, the last place of the entry number. The other
  // lines have something else there: the column head an N, the date line a slash, the R1 line an
  // equals sign and the shallow-water heading a letter.
  for (const std::string& line : table)
    if (line.size() > 6 && std::isdigit(static_cast<unsigned char>(line[5]))) rows += line + "\r\n";
  // The form feed closes a finished table. Comparing the whole remainder also proves that nothing
  // but rows stands between the head and that mark.
  EXPECT_EQ(printed.substr(head.size()), rows + "\f\r\n");
  EXPECT_NE(rows.find("     7 UP "), std::string::npos);
  // Paper has no heading, yet the numbers still jump from 7 to 10, because the gap belongs to the
  // numbering and not to the screen.
  EXPECT_NE(rows.find("UP      0.000   90.000   90.000   0.0000\r\n    10 M4 "), std::string::npos)
      << "no heading between the passes on paper";
}

TEST(ArgumentsTable, OmitBuildHeadNumberingAndNoPause) {
  Session s(caseKeys("rules", true, kHelixorOmit) + "n\r");
  EXPECT_EQ(runBuild(s, kHelixorOmit), pc::kExitNormal);
  std::string printed = s.printed();
  std::string head = kTitle + "\r\n\r\nLATITUDE DEPENDENT SATELLITES OMITTED\r\n\r\n" +
                     " 2000/01/01  TO   2001/01/01\r\n\r\n" + kColumnHead + "\r\n\r\n";
  EXPECT_EQ(printed.substr(0, head.size()), head);
  EXPECT_NE(printed.find("     7 UP  "), std::string::npos);
  EXPECT_NE(printed.find("\r\n     8 M4  "), std::string::npos) << "numbered right after the mains";

  Session screen(caseKeys("rules", false, kHelixorOmit) + "n\r");  // no pause key
  EXPECT_EQ(runBuild(screen, kHelixorOmit), pc::kExitNormal) << "never pauses";
  auto table = historyScreens(screen.history()).back();
  // The 37 characters of the text and 43 blanks make the full 80 columns.
  EXPECT_EQ(screenRow(table, 3), "LATITUDE DEPENDENT SATELLITES OMITTED" + std::string(43, ' '));
  EXPECT_EQ(screenRow(table, 7).substr(0, 48), kColumnHead);
  EXPECT_EQ(screenRow(table, 9).substr(0, 6), "     1");
  EXPECT_EQ(screenRow(table, 16).substr(0, 11), "     8 M4  ") << "no heading lines";
}

TEST(ArgumentsTable, PlainBuildHasASixLineHead) {
  Session s(caseKeys("rules", false, kHelixorPlain) + "n\r");
  EXPECT_EQ(runBuild(s, kHelixorPlain), pc::kExitNormal);
  auto table = historyScreens(s.history()).back();
  EXPECT_EQ(withoutTrailingBlanks(screenRow(table, 3)), " 2000/01/01  TO   2001/01/01");
  EXPECT_EQ(withoutTrailingBlanks(screenRow(table, 5)), kColumnHead);
  EXPECT_EQ(screenRow(table, 7).substr(0, 11), "     1 M2  ");
  // Without the extra head line and its empty line, entry K stands on line K + 6 here, against K +
  // 8 in the other two builds.
  EXPECT_EQ(screenRow(table, 14).substr(0, 11), "     8 M4  ");
}

TEST(ArgumentsTable, MissingFileEndsInErrorReportAfterTheHead) {
  TempDir empty;
  Session s(empty.path() + "\rn\r50\r\r\rn\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitErrorReport);
  EXPECT_EQ(withoutTrailingBlanks(s.row(7)), kColumnHead);
  EXPECT_EQ(s.columns(9, 1, 45), "ERROR #" + std::string(7, ' ') + " 53 " + std::string(10, ' ') +
                                     " AT LINE " + std::string(5, ' ') + " 0 ");
  // A missing directory is reported as 76, a missing file in an existing directory as 53.
  Session noDir(empty.path() + "/nowhere\rn\r50\r\r\rn\r");
  EXPECT_EQ(runBuild(noDir, kHelixor), pc::kExitErrorReport);
  EXPECT_EQ(noDir.columns(9, 15, 18), " 76 ");
}

TEST(ArgumentsTable, ZeroLatitudeFailsBeforeTheHead) {
  // The formula for R1 divides by the sine of the latitude, which is zero here. R1 and R2 are part
  // of the head, so the run stops before any of the column head is shown.
  Session s(kFixtures + "rules\rn\r0\r\r\rn\r");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitErrorReport);
  EXPECT_EQ(s.history().find(kColumnHead), std::string::npos);
  EXPECT_NE(pc::screenHistoryText(s.screen()).find("ERROR #        11 "), std::string::npos);
}

TEST(ArgumentsTable, DataHaltsKeepWhatWasShownAndPrinted) {
  // No answer about another case follows the keys, since a data halt ends the whole run.
  Session s(caseKeys("mismatch", true, kHelixor));
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitDataHalt);
  EXPECT_EQ(s.columns(9, 1, 11), "     1 M2  ");
  EXPECT_EQ(withoutTrailingBlanks(s.row(10)), "CONSTITUENT NAMES DISAGREE");
  EXPECT_NE(s.printed().find("\r\n     1 M2  "), std::string::npos) << "printed rows are delivered";
  EXPECT_EQ(s.printed().find('\f'), std::string::npos) << "the table was not ended";

  Session lookup(caseKeys("lookup", false, kHelixor));
  EXPECT_EQ(runBuild(lookup, kHelixor), pc::kExitDataHalt);
  EXPECT_EQ(lookup.columns(10, 1, 11), "     2 S2  ") << "the end mark ends TIDE3X.DAT";
  EXPECT_EQ(lookup.columns(13, 1, 11), "     5 M4  ") << "tide3y.dat found for TIDE3Y.DAT";
  // The names are compared with regard to case: M2 does not answer to m2. The message pads the
  // name to four characters, which gives three blanks before NOT.
  EXPECT_EQ(withoutTrailingBlanks(lookup.row(14)), "CONSTITUENT m2   NOT FOUND");

  Session truncated(caseKeys("truncated", false, kHelixor));
  EXPECT_EQ(runBuild(truncated, kHelixor), pc::kExitErrorReport);
  EXPECT_EQ(truncated.columns(10, 1, 18), "ERROR #        62 ");
}

TEST(ArgumentsTable, ARecordThatCannotBeWhatItClaimsHalts) {
  // A byte-order mark shifts the first line; a negative count would read the satellite
  // line as a constituent of its own.
  const std::pair<const char*, const char*> cases[] = {
      {"bom", "LINE 1 IS NOT A MAIN CONSTITUENT LINE"},
      {"negative", "CONSTITUENT M2   HAS A NEGATIVE SATELLITE COUNT -2"},
  };
  for (const auto& [dir, message] : cases) {
    Session s(caseKeys(dir, false, kHelixor));
    EXPECT_EQ(runBuild(s, kHelixor), pc::kExitDataHalt) << dir;
    EXPECT_EQ(withoutTrailingBlanks(s.row(9)), message) << "in place of the first row";
  }
}

TEST(ArgumentsTable, EveryCaseStartsWithAnEmptyTable) {
  // A shallow-water component that only an earlier case's table could hold is not found.
  TempDir dir;
  dir.write("TIDE3X.DAT", "      M2      2 -2  2  0  0  0 0.00   0\r\n");
  dir.write("TIDE3Y.DAT", "      NEW  1     1 OLD\r\n");
  // There are no keys because the table is built directly, without the dialogue. The state
  // therefore has to be set up by hand, with the printer channel opened and the data directory
  // filled in before the call.
  Session s("");
  int status = s.run([&](pc::Machine& m) {
    HelixorState st(m, kHelixorPlain);
    Console& con = st.con;
    openPrinterChannel(con);
    st.dataDirectory = dir.path();
    // OLD is planted as if left by an earlier case. The files name only M2 and NEW, so a lookup
    // that finds OLD can only have found this entry.
    st.table.entry[3] = ConstituentEntry{"OLD ", 10, 0, 1};
    try {
      buildArgumentsTable(st);
    } catch (const DataHalt& h) {
      writeLine(con, Channel::screen, h.what());
      return 2;
    }
    return 0;
  });
  EXPECT_EQ(status, 2);
  EXPECT_NE(pc::screenHistoryText(s.screen()).find("CONSTITUENT OLD  NOT FOUND"),
            std::string::npos);
}

TEST(ArgumentsTable, TwoCasesInARowGiveTheSameRows) {
  // The second case offers the same start date; the end is typed again.
  std::string again = "y\r\r\x1b[H 2000/12/31\rn\rn\r";
  Session s(caseKeys("rules", false, kHelixorPlain) + again);
  EXPECT_EQ(runBuild(s, kHelixorPlain), pc::kExitNormal);
  auto screens = historyScreens(s.history() + pc::screenHistoryText(s.screen()));
  std::vector<std::vector<std::string>> tables;
  for (const auto& sc : screens)
    if (!sc.empty() && sc.size() > 4 && sc[4] == kColumnHead) tables.push_back(sc);
  ASSERT_EQ(tables.size(), 2u);
  for (size_t r = 6; r < 20; ++r) EXPECT_EQ(tables[0][r], tables[1][r]) << r;
}

namespace {

// A data directory with `mains` main constituents (no satellites) and `shallow`
// shallow-water constituents made of the first one.
void writeGeneratedFiles(const TempDir& dir, int mains, int shallow) {
  std::string x, y;
  char line[64];
  for (int k = 1; k <= mains; ++k) {
    std::snprintf(line, sizeof line, "      C%-3d    2 -2  2  0  0  0 0.00   0\r\n", k);
    x += line;
  }
  for (int k = 1; k <= shallow; ++k) {
    std::snprintf(line, sizeof line, "      S%-3d 1     2 C1\r\n", k);
    y += line;
  }
  dir.write("TIDE3X.DAT", x);
  dir.write("TIDE3Y.DAT", y);
}

}  // namespace

TEST(ArgumentsTable, FirstShallowWaterEntryAfter45Mains) {
  TempDir dir;
  writeGeneratedFiles(dir, 45, 2);
  struct Case {
    const BuildSettings* build;
    const char* firstShallowRow;
  } cases[] = {
      {&kHelixor, "    48 S1  "}, {&kHelixorOmit, "    46 S1  "}, {&kHelixorPlain, "    46 S1  "}};
  for (const Case& c : cases) {
    // Printing is on so that kHelixor, too, runs to its end without a key for a pause.
    std::string keys = dir.path() + "\ry\r" + (c.build->asksLatitude ? "50\r" : "") + "\r\rn\rn\r";
    Session s(keys);
    EXPECT_EQ(runBuild(s, *c.build), pc::kExitNormal) << c.build->programName;
    std::string printed = s.printed();
    EXPECT_NE(printed.find("    45 C45 "), std::string::npos) << c.build->programName;
    EXPECT_NE(printed.find("\r\n" + std::string(c.firstShallowRow)), std::string::npos)
        << c.build->programName;
  }
}

TEST(ArgumentsTable, PausesAfterRows14And36And58With50Mains) {
  TempDir dir;
  writeGeneratedFiles(dir, 50, 10);
  // Two keys for two pauses: the run must then wait at the third, after row 58.
  Session s(dir.path() + "\rn\r50\r\r\rn\r" + "ab");
  EXPECT_EQ(runBuild(s, kHelixor), pc::kExitInputRanOut);
  std::string all = s.history() + pc::screenHistoryText(s.screen());
  EXPECT_NE(all.find("\n    50 C50 "), std::string::npos);
  EXPECT_NE(all.find("\n    53 S1  "), std::string::npos) << "first shallow-water row";
  EXPECT_NE(all.find("\n    58 S6  "), std::string::npos);
  EXPECT_EQ(all.find("    59 S7  "), std::string::npos) << "waiting after row 58";
  EXPECT_EQ(withoutTrailingBlanks(s.row(25)), "") << "row 58 stands on the last-but-one line";
  EXPECT_EQ(s.columns(24, 1, 11), "    58 S6  ");

  // With one key less the run waits after row 36.
  Session early(dir.path() + "\rn\r50\r\r\rn\r" + "a");
  EXPECT_EQ(runBuild(early, kHelixor), pc::kExitInputRanOut);
  EXPECT_EQ(early.columns(24, 1, 11), "    36 C36 ");
}
