// The batch commands against the dialogue: for random intervals from 1800 to 2200, random
// latitudes, all three builds and several data directories, the CSV values rounded with
// the table's row templates give the printed table's rows character for character, the
// text format is the printed table with LF line ends, the JSON holds the same numbers, and
// the elements command gives the elements report and its values.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/session.h"
#include "../support/text.h"
#include "helixor/batch_command.h"
#include "helixor/driver.h"
#include "lib/templates.h"
#include "pcbridge/dateprcs.h"

using namespace lib;
using namespace helixor;

using testing_support::readCsv;
using testing_support::readFile;
using testing_support::Session;
using testing_support::splitLines;
using testing_support::TempDir;

namespace {

const std::string kSource = SUITE_SOURCE_DIR;
// The date must equal the one batchRun passes with --today, or the text output and the dialogue's
// print could not be compared byte for byte.
const pc::SystemDate kToday{2026, 12, 23};

// The latitude is kept as text so that the dialogue and the command line receive the same digits;
// formatting a number twice could give two slightly different latitudes.
struct CaseSpec {
  const BuildSettings* build;
  std::string dir;
  DateRecord start, end;  // the dates as typed
  std::string latitude;   // as typed; helixor only
};

// The dialogue takes the date with a leading blank, the same form as in its date line; the command
// line gets its dates from option instead.
std::string typed(const DateRecord& d) {
  char text[32];
  std::snprintf(text, sizeof text, " %04d/%02d/%02d", d.year, d.month, d.day);
  return text;
}

std::string option(const DateRecord& d, bool dashes) {
  char text[32];
  std::snprintf(text, sizeof text, dashes ? "%04d-%02d-%02d" : "%04d/%02d/%02d", d.year, d.month,
                d.day);
  return text;
}

std::string lf(const std::string& crlf) {
  std::string out;
  // A carriage return is dropped only in front of a line feed. One that stands alone is kept and
  // so would show up as a difference.
  for (size_t i = 0; i < crlf.size(); ++i)
    if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) out += crlf[i];
  return out;
}

// The printed bytes of the case in the dialogue, printing on; the elements report is
// copied to the printer when printElements.
std::string interactivePrinted(const CaseSpec& c, bool printElements) {
  std::string keys = c.dir + "\ry\r";
  if (c.build->asksLatitude) keys += c.latitude + "\r";
  // Home comes before each date so that it replaces the offered one. The answer on the elements
  // report follows the dates, and the final n declines another case.
  keys += "\x1b[H" + typed(c.start) + "\r\x1b[H" + typed(c.end) + "\r" +
          (printElements ? "y\r" : "n\r") + "n\r";
  Session s(keys, kToday);
  EXPECT_EQ(s.run([&](pc::Machine& m) { return runHelixor(m, *c.build); }), 0) << s.history();
  return lf(s.printed());
}

// Runs the batch command in process with its output in a file; returns the file's bytes.
std::string batchRun(const CaseSpec& c, const std::string& command, const std::string& format,
                     bool dashes = false) {
  TempDir dir;
  std::vector<std::string> args = {c.build->programName, command};
  // The elements command gets neither a data directory nor a latitude, since its values depend on
  // the interval alone.
  if (command == "table") args.insert(args.end(), {"--data", c.dir});
  args.insert(args.end(),
              {"--from", option(c.start, dashes), "--to", option(c.end, dashes), "--format", format,
               "--output", dir.file("out"), "--today", "2026/12/23"});
  if (command == "table" && c.build->asksLatitude)
    args.insert(args.end(), {"--latitude", c.latitude});
  std::vector<char*> argv;
  // The pointers go into the strings of args, so args must be complete before this loop: a later
  // insertion could move the strings and leave argv pointing at freed memory.
  for (std::string& a : args) argv.push_back(a.data());
  EXPECT_EQ(runHelixorBatch(static_cast<int>(argv.size()), argv.data(), *c.build), 0);
  // The file is read while dir still exists; its bytes are returned as a copy that outlives the
  // directory.
  return readFile(dir.file("out"));
}

// The table rows of a printed table: the lines after the column head and its empty line,
// up to the closing form feed.
std::vector<std::string> printedRows(const std::string& printed) {
  std::vector<std::string> all = splitLines(printed), rows;
  size_t k = 0;
  while (k < all.size() && all[k].rfind("     N NAME", 0) != 0) ++k;
  // The step of two passes the column head and the empty line under it. If no head was found, k is
  // already past the end and the result is empty, which the caller's check for at least two rows
  // catches.
  for (k += 2; k < all.size() && all[k] != "\f"; ++k) rows.push_back(all[k]);
  return rows;
}

std::string rowFromCsv(const std::vector<std::string>& f) {
  const auto num = [](const std::string& s) { return std::stod(s); };
  // The templates are those of the table row: the number ends in column 6, the name fills four
  // columns from 8 (both backslashes count), and V0, u, V0 + u and f start at 14, 23, 32 and 41. A
  // number too wide for its field gets its percent sign back here.
  return applyTemplate("   ### ", {static_cast<int16_t>(std::stoi(f[0]))}) +
         applyTemplate("\\  \\  ", {f[1]}) + applyTemplate("###.###  ", {num(f[2])}) +
         applyTemplate("###.###  ", {num(f[3])}) + applyTemplate("###.###  ", {num(f[4])}) +
         applyTemplate("##.####", {num(f[5])});
}

std::vector<CaseSpec> randomCases(int perBuild) {
  // The fixed seed makes a failing case come back on the next run. The order of the draws is part
  // of this: an added or removed call of rng changes every case after it.
  std::mt19937 rng(20261223);
  DateRecord first, last;
  first.year = 1800, first.month = 1, first.day = 1;
  last.year = 2200, last.month = 12, last.day = 31;
  dateToJd(first);
  dateToJd(last);
  // The main data directory stands twice, so half of the cases use it.
  const std::string dirs[] = {kSource + "/data", kSource + "/data",
                              kSource + "/tests/helixor/fixtures/rules",
                              kSource + "/tests/helixor/fixtures/minimal"};
  std::vector<CaseSpec> cases;
  for (const BuildSettings* b : {&kHelixor, &kHelixorOmit, &kHelixorPlain}) {
    for (int n = 0; n < perBuild; ++n) {
      CaseSpec c{b, dirs[n % 4], {}, {}, ""};
      // A build that counts the end day in adds one day to the interval, so a typed span of 479
      // days already gives 480, the same greatest length as in the other build.
      const int maxSpan = b->intervalEndInclusive ? 479 : 480;
      // Now and then the longest and the shortest interval.
      const int span = n % 10 == 0 ? maxSpan : n % 10 == 1 ? 0 : int(rng() % (maxSpan + 1));
      // Keeping maxSpan days free at the end of the range leaves the end date inside it for every
      // span, even with the one day more of the inclusive builds.
      c.start.jd = first.jd + double(rng() % int(last.jd - first.jd - maxSpan));
      jdToDate(c.start);
      c.end.jd = c.start.jd + span;
      jdToDate(c.end);
      if (b->asksLatitude) {
        char text[32];
        double lat;
        // A small latitude can round to zero in its text, as 0.3 does with no decimals, and a
        // latitude of zero ends in an error report. The test is made on the text for this reason;
        // "-0" is caught as well, because -0.0 compares equal to 0.
        do {
          lat = std::uniform_real_distribution<double>(-89.999, 89.999)(rng);
          std::snprintf(text, sizeof text, "%.*f", int(rng() % 6), lat);
        } while (std::stod(text) == 0);
        c.latitude = text;
      }
      cases.push_back(c);
    }
  }
  return cases;
}

}  // namespace

TEST(BatchTable, RandomCasesAgreeWithTheDialogueRowForRow) {
  for (const CaseSpec& c : randomCases(60)) {
    SCOPED_TRACE(std::string(c.build->programName) + " " + c.dir + typed(c.start) + " to" +
                 typed(c.end) + " latitude " + c.latitude);
    const std::string printed = interactivePrinted(c, false);
    const std::vector<std::string> rows = printedRows(printed);
    ASSERT_GE(rows.size(), 2u);

    EXPECT_EQ(batchRun(c, "table", "text"), printed);

    // Dates go in with dashes when the start day is even and with slashes otherwise, so both
    // spellings are tried over the cases.
    const auto csv = readCsv(batchRun(c, "table", "csv", c.start.day % 2 == 0));
    ASSERT_EQ(csv.size(), rows.size() + 1);
    EXPECT_EQ(csv[0], (std::vector<std::string>{"number", "name", "v0", "u", "v0_plus_u", "f",
                                                "speed", "doodson"}));
    for (size_t k = 0; k < rows.size(); ++k) {
      ASSERT_EQ(csv[k + 1].size(), 8u);
      // u in (-180, 180] and V0 + u in [0, 360): the printer's u and V0 + U whole turns
      // apart (to its rounding), the other columns as printed. The printed numbers are the
      // row's third and second last words (a '%' marks a number wider than its field).
      std::vector<std::string> fields = csv[k + 1];
      const double u = std::stod(fields[3]), sum = std::stod(fields[4]);
      EXPECT_GT(u, -180);
      EXPECT_LE(u, 180);
      EXPECT_GE(sum, 0);
      EXPECT_LT(sum, 360);
      std::vector<std::string> words;
      std::istringstream row(rows[k]);
      // The percent sign is taken off so that the word can be read as a number.
      for (std::string w; row >> w;) words.push_back(w[0] == '%' ? w.substr(1) : w);
      ASSERT_GE(words.size(), 4u) << rows[k];
      for (auto [value, field] : {std::pair{u, 3}, std::pair{sum, 4}}) {
        // Counting from the end makes up for an empty name. With six words, field 3 is index 3;
        // with five, it is index 2, which is again u. The unsigned subtraction may wrap below
        // zero, but adding the field brings it back.
        const std::string shown = words[words.size() - 6 + static_cast<size_t>(field)];
        // The remainder removes whole turns: -180.000 on paper against 180 in the CSV differ by
        // -360, which leaves 0. The tolerance is half a unit of the third printed decimal plus a
        // little for floating-point error.
        EXPECT_NEAR(std::remainder(std::stod(shown) - value, 360.0), 0, 0.0005 + 1e-9) << rows[k];
        // The printed angle replaces the CSV one, as a different whole turn would give other
        // characters. Number, name, V0 and f stay from the CSV and must reproduce the row on their
        // own.
        fields[static_cast<size_t>(field)] = shown;
      }
      EXPECT_EQ(rowFromCsv(fields), rows[k]);
      // For an empty name the search gives npos, and npos + 1 wraps to 0, which equals the size.
      // Leading blanks are allowed.
      EXPECT_EQ(csv[k + 1][1].find_last_not_of(' ') + 1, csv[k + 1][1].size()) << "no padding";
    }

    const nlohmann::json j = nlohmann::json::parse(batchRun(c, "table", "json"));
    ASSERT_EQ(j["constituents"].size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
      const nlohmann::json& e = j["constituents"][k];
      EXPECT_EQ(e["number"].get<int>(), std::stoi(csv[k + 1][0]));
      EXPECT_EQ(e["name"].get<std::string>(), csv[k + 1][1]);
      // The comparison is exact, without a tolerance, so both formats must write the same number
      // of digits, or enough of them to restore the same double.
      EXPECT_EQ(e["v0"].get<double>(), std::stod(csv[k + 1][2]));
      EXPECT_EQ(e["u"].get<double>(), std::stod(csv[k + 1][3]));
      EXPECT_EQ(e["v0_plus_u"].get<double>(), std::stod(csv[k + 1][4]));
      EXPECT_EQ(e["f"].get<double>(), std::stod(csv[k + 1][5]));
      EXPECT_EQ(e["speed"].get<double>(), std::stod(csv[k + 1][6]));
      if (csv[k + 1][7].empty())
        EXPECT_TRUE(e["doodson"].is_null());
      else
        EXPECT_EQ(e["doodson"].get<std::string>(), csv[k + 1][7]);
      EXPECT_EQ(e["doodson_numbers"].size(), 6u);
    }
  }
}

TEST(BatchTable, JsonHeadSaysWhatTheNumbersAre) {
  DateRecord start, end;
  start.year = 2000, start.month = 1, start.day = 1;
  end.year = 2000, end.month = 12, end.day = 31;
  dateToJd(start);
  dateToJd(end);
  struct Expect {
    const BuildSettings* build;
    const char* satellites;
    double endJd;  // the inclusive builds end at the end of the typed day
    bool factors;
  };
  for (const Expect& x : {Expect{&kHelixor, "latitude-factors", 2451909.5, true},
                          Expect{&kHelixorOmit, "omit", 2451910.5, false},
                          Expect{&kHelixorPlain, "fixed-factors", 2451910.5, true}}) {
    SCOPED_TRACE(x.build->programName);
    // The latitude stands in all three cases, but batchRun passes it on only for the build that
    // asks for it; the others must report null.
    const CaseSpec c{x.build, kSource + "/data", start, end, "-33.5"};
    const nlohmann::json j = nlohmann::json::parse(batchRun(c, "table", "json"));
    EXPECT_EQ(j["program"], x.build->programName);
    EXPECT_EQ(j["satellites"], x.satellites);
    if (x.build->asksLatitude)
      EXPECT_EQ(j["latitude"].get<double>(), -33.5);
    else
      EXPECT_TRUE(j["latitude"].is_null());
    EXPECT_EQ(j["start"]["date"], "2000/01/01");
    EXPECT_EQ(j["start"]["jd"].get<double>(), 2451544.5);
    EXPECT_EQ(j["end"]["date"], "2000/12/31");
    EXPECT_EQ(j["end"]["jd"].get<double>(), x.endJd);
    // For kHelixor this is 2451727.0, for the other two 2451727.5, half a day later because of the
    // added end day.
    EXPECT_EQ(j["middle_jd"].get<double>(), (2451544.5 + x.endJd) / 2);
    EXPECT_EQ(j.contains("r1"), x.factors);
    EXPECT_EQ(j.contains("r2"), x.factors);
    if (x.build == &kHelixorPlain) {
      // The fixed factors, rounded to five places, are those that kHelixor shows for latitude 50.
      EXPECT_EQ(applyTemplate("+#.#####", {j["r1"].get<double>()}), "-0.91674");
      EXPECT_EQ(applyTemplate("+#.#####", {j["r2"].get<double>()}), "+1.99024");
    }
    if (x.build == &kHelixor) {
      // R1 = 0.36309 (1 - 5 sin^2 phi) / sin phi, R2 = 2.59808 sin phi.
      const double s = std::sin(-33.5 * M_PI / 180);
      EXPECT_NEAR(j["r1"].get<double>(), 0.36309 * (1 - 5 * s * s) / s, 1e-6);
      EXPECT_NEAR(j["r2"].get<double>(), 2.59808 * s, 1e-6);
    }
    for (const char* key :
         {"s", "h", "p", "p1", "N", "w", "i", "I", "nu", "xi", "nu1", "nu2", "qu", "r"})
      EXPECT_TRUE(j["elements"][key].is_number()) << key;
    EXPECT_NEAR(j["elements"]["w"].get<double>(), 23.44, 0.01) << "degrees";
  }
}

TEST(BatchElements, TheReportAndItsValuesAsTheDialoguePrintsThem) {
  const char* tokens[][2] = {{"s", "(s) "},     {"h", "(h) "},    {"p", "(p) "},  {"p1", "(p1)"},
                             {"N", "(N) "},     {"w", "(w) "},    {"i", "(i) "},  {"I", "(I) "},
                             {"nu", "(NU)"},    {"xi", "(XI)"},   {"qu", "(QU)"}, {"r", "(R) "},
                             {"nu1", "(NU') "}, {"nu2", "(NU'')"}};
  std::vector<CaseSpec> cases = randomCases(8);
  for (const CaseSpec& c : cases) {
    SCOPED_TRACE(std::string(c.build->programName) + typed(c.start) + " to" + typed(c.end));
    const std::string printed = interactivePrinted(c, true);
    const std::string report = batchRun(c, "elements", "text");
    // The dialogue prints the elements report before the table, so the two batch outputs joined in
    // this order must give its whole print.
    EXPECT_EQ(report + batchRun(c, "table", "text"), printed);

    const auto csv = readCsv(batchRun(c, "elements", "csv"));
    ASSERT_EQ(csv.size(), 2u);
    ASSERT_EQ(csv[0].size(), 16u);
    const std::vector<std::string> reportLines = splitLines(report);
    for (const auto& t : tokens) {
      size_t col = 0;
      while (col < csv[0].size() && csv[0][col] != t[0]) ++col;
      ASSERT_LT(col, csv[0].size()) << t[0];
      // The template is 16 characters wide, blanks included, and is compared with the end of the
      // line. The check therefore also covers the blanks in front of the number.
      const std::string value = applyTemplate("     ####.######", {std::stod(csv[1][col])});
      bool found = false;
      for (const std::string& line : reportLines)
        if (line.find(t[1]) != std::string::npos) {
          const std::string row = line.substr(0, line.find_last_not_of(' ') + 1);
          EXPECT_EQ(row.substr(row.size() - value.size()), value) << t[0];
          found = true;
        }
      // Without this check a label missing from the report would pass unnoticed, as the loop would
      // compare nothing.
      EXPECT_TRUE(found) << t[1];
    }
    const nlohmann::json j = nlohmann::json::parse(batchRun(c, "elements", "json"));
    EXPECT_EQ(j["elements"]["s"].get<double>(), std::stod(csv[1][2]));
    EXPECT_EQ(j["middle_jd"].get<double>(), std::stod(csv[1][1]));
  }
}
