// The PC's constituent table: 150 entries, components among the first 45, the halt in its
// capitals; and the longest interval of its cases.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/main_constituents.h"
#include "helixor/core/constituents/shallow_water.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"
#include "pcbridge/date_interval_rule.h"
#include "pcbridge/pc_table.h"

using namespace lib;

namespace {

// Builds constituent files as text, runs them through the core's readers or the model check, and
// compares the entry number reached or the halt's message, source and line. Two routes meet the
// same limits: dialoguePasses hands kPcTableLimits to the readers, so a halt comes while a record
// is read, whereas checkTableLimits is applied to a model already read without them. In both,
// compounds are numbered after the main constituents plus a gap, so the gap uses up table entries
// too. The last test stands apart and checks the longest span under each rule for the interval's
// end.
const std::string kMain = "      M2      2 -2  2  0  0  0 0.00   0\r\n";

std::string mainLines(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += kMain;
  return text;
}

// The passes of the dialogue over the two texts, as the programs hold them to the table.
int dialoguePasses(const std::string& x, const std::string& y, int gap) {
  const tide::ElementsRecord e = tide::elementsAt(tide::CaseInstants::at(2451545.0));
  tide::ConstituentTable table;
  tide::tidefile::TextLines xl(x, "TIDE3X.DAT"), yl(y, "TIDE3Y.DAT");
  // The wrapper must surround both passes: either reader can run out of entries, and the tests
  // below accept the halt only as DataFileDamaged, not as the core's TableFull.
  return inPcTable([&] {
    const int last = tide::readMainConstituentRecords(
        xl, table, e, {}, tide::Nodal::omit, [](int) {}, kPcTableLimits);
    // Numbering resumes after the mains and the gap: 140 mains, a gap of 2 and 8 compounds return
    // 150, and a ninth would need entry 151.
    return tide::readShallowWaterRecords(
        yl, table, last + gap, [](int) {}, kPcTableLimits);
  });
}

struct HaltCase {
  const char* what;
  int mains, compounds, gap;
  std::string file;  // of the halt; empty when the table holds them
  long line;
};

TEST(PcTable, TheDialoguesTableHoldsEntries1To150AndHaltsInItsOwnWords) {
  const HaltCase cases[] = {
      {"150 mains", 150, 0, 0, "", 0},
      {"151 mains", 151, 0, 0, "TIDE3X.DAT", 151},
      {"140 mains, 10 compounds", 140, 10, 0, "", 0},
      {"140 mains, 11 compounds", 140, 11, 0, "TIDE3Y.DAT", 11},
      {"140 mains, a gap of 2, 8 compounds", 140, 8, 2, "", 0},
      {"140 mains, a gap of 2, 9 compounds", 140, 9, 2, "TIDE3Y.DAT", 9},
  };
  for (const HaltCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string y;
    for (int k = 0; k < c.compounds; ++k) y += "      A    1     1 M2\r\n";
    try {
      EXPECT_EQ(dialoguePasses(mainLines(c.mains), y, c.gap), c.mains + c.gap + c.compounds);
      EXPECT_TRUE(c.file.empty()) << "no halt";
    } catch (const tide::TableFull&) {
      ADD_FAILURE() << "the core's words reached the dialogue";
    } catch (const tide::DataFileDamaged& halt) {
      EXPECT_EQ(halt.message(), "TOO MANY CONSTITUENTS - THE TABLE HOLDS 150 ENTRIES");
      EXPECT_EQ(halt.source(), c.file);
      EXPECT_EQ(halt.line(), c.line);
    }
  }
}

TEST(PcTable, TheDialoguesLookupSeesOnlyTheFirst45Entries) {
  std::string x = mainLines(46);
  // Four characters replace four (M2 and two blanks), so the line keeps its length and the next
  // offset still lands on a name. Index 44 is entry 45, since the lines count from 0 here.
  x.replace(44 * kMain.size() + 6, 4, "IN45");
  x.replace(45 * kMain.size() + 6, 4, "AT46");
  EXPECT_EQ(dialoguePasses(x, "      A    1     1 IN45\r\n", 0), 47);
  try {
    dialoguePasses(x, "      A    1     1 M2\r\n      B    1     1 AT46\r\n", 0);
    FAIL() << "entry 46 is beyond the lookup";
  } catch (const tide::DataFileDamaged& halt) {
    EXPECT_EQ(halt.message(), "CONSTITUENT AT46 NOT FOUND");
    EXPECT_EQ(halt.line(), 2);
  }
}

TEST(PcTable, TheLimitsOfAModel) {
  const std::string main = "      M2      2 -2  2  0  0  0 0.00   0\r\n";
  std::string mains;
  for (int k = 0; k < 46; ++k) mains += main;
  mains.replace(45 * main.size() + 6, 4, "AT46");
  auto model = [&](const std::string& x, const std::string& y) {
    tide::tidefile::TextLines xl(x, "X"), yl(y, "Y");
    return tide::readConstituentModel(xl, yl);
  };
  EXPECT_NO_THROW(checkTableLimits(model(mains, "      A    1     1 M2\r\n"), 2, "X", "Y"));
  try {
    checkTableLimits(model(mains, "      A    1     1 AT46\r\n"), 0, "X", "Y");
    FAIL() << "entry 46 is beyond the lookup";
  } catch (const tide::DataFileDamaged& e) {
    EXPECT_EQ(e.message(), "CONSTITUENT AT46 NOT FOUND");
    EXPECT_EQ(e.source(), "Y");
  }
  std::string many;
  for (int k = 0; k < 103; ++k) many += "      B    1     1 M2\r\n";
  // 46 mains, a gap of 2 and 102 compounds fill 150 entries; a 103rd does not fit.
  EXPECT_THROW(checkTableLimits(model(mains, many), 2, "X", "Y"), tide::DataFileDamaged);
  // Takes off one whole record of 23 characters, CR and LF included, leaving 102: 46 + 2 + 102 =
  // 150.
  many.resize(many.size() - 23);
  EXPECT_NO_THROW(checkTableLimits(model(mains, many), 2, "X", "Y"));
}

TEST(PcTable, ACaseSpansAt480DaysFromItsStartToItsEndInstant) {
  struct Case {
    tide::IntervalEnd rule;
    double endDateDays;   // the end date, days after the start date
    const char* refusal;  // nullptr when the interval is taken
  };
  const Case cases[] = {
      {tide::IntervalEnd::exclusive, 480, nullptr},
      {tide::IntervalEnd::exclusive, 481, "the interval is longer than 480 days"},
      {tide::IntervalEnd::inclusive, 479, nullptr},
      {tide::IntervalEnd::inclusive, 480, "the interval is longer than 479 days"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endDateDays);
    // An inclusive end counts the end date's own day, so dates 479 days apart already span 480,
    // and the refusal quotes the limit as typed, 479.
    const tide::CaseInterval iv =
        tide::caseIntervalOfDays(2451544.5, 2451544.5 + c.endDateDays, c.rule);
    if (!c.refusal) {
      EXPECT_NO_THROW(checkIntervalSpan(iv, c.rule));
      continue;
    }
    try {
      checkIntervalSpan(iv, c.rule);
      ADD_FAILURE() << "taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.refusal, 0), 0u) << e.what();
    }
  }
  EXPECT_EQ(maxTypedSpan(tide::IntervalEnd::exclusive), 480);
  EXPECT_EQ(maxTypedSpan(tide::IntervalEnd::inclusive), 479);
}

}  // namespace
