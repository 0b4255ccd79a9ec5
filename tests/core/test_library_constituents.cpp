// The library path's constituent set (the data files and data/constituents-library.txt)
// against the names that the stations of an open tide database use
// (tests/core/fixtures/database_constituent_names.txt) and the IHO standard list.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/iho_list.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/compound_names.h"
#include "helixor/core/constituents/constituent_names.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/errors.h"

using namespace tide;

namespace {

using testing_support::ihoList;
using testing_support::IhoRow;

const std::string kRoot = SUITE_SOURCE_DIR;

std::vector<std::string> databaseNames() {
  std::ifstream in(kRoot + "/tests/core/fixtures/database_constituent_names.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    names.push_back(line.substr(0, line.find(' ')));
  }
  return names;
}

ConstituentModel librarySet() {
  tidefile::DirectoryFiles files(kRoot + "/data");
  return readLibraryConstituentModel(files);
}

bool namesRow(const IhoRow& r, const std::string& name) {
  return normalisedConstituentName(r.name) == normalisedConstituentName(name);
}

}  // namespace

TEST(LibraryConstituents, TheSetIsTheDataFilesAndTheLibraryFile) {
  tidefile::DirectoryFiles files(kRoot + "/data");
  const ConstituentModel data = readConstituentModel(files);
  const ConstituentModel all = librarySet();
  ASSERT_GT(all.mains.size(), data.mains.size());
  ASSERT_GT(all.compounds.size(), data.compounds.size());
  // Well beyond the dialogue's 150 table entries and its 45 lookup entries.
  EXPECT_GT(all.size(), 120u);
  for (size_t i = 0; i < data.mains.size(); ++i) {
    EXPECT_EQ(all.identity(i).name, data.identity(i).name);
    EXPECT_EQ(all.identity(i).k, data.identity(i).k);
  }
  const size_t added = all.mains.size() - data.mains.size();
  for (size_t j = 0; j < data.compounds.size(); ++j) {
    const size_t i = data.mains.size() + j;
    EXPECT_EQ(all.identity(i + added).name, data.identity(i).name);
    EXPECT_EQ(all.identity(i + added).k, data.identity(i).k);
  }
}

TEST(LibraryConstituents, EveryDatabaseNameThatTheIhoListDefinesIsResolved) {
  const ConstituentModel all = librarySet();
  const std::vector<IhoRow> rows = ihoList();
  const std::vector<std::string> names = databaseNames();
  ASSERT_GT(names.size(), 150u);
  std::set<std::string> unresolved;
  for (const std::string& name : names) {
    const std::optional<size_t> i = findConstituent(all, name);
    bool listed = false;
    for (const IhoRow& r : rows) listed = listed || namesRow(r, name);
    if (!i) {
      EXPECT_FALSE(listed) << name << " is in the IHO list but not resolved";
      EXPECT_FALSE(canonicalConstituentName(name)) << name;
      unresolved.insert(name);
      continue;
    }
    // The constituent found is a row of that name in the list (the same six multipliers
    // and, modulo a turn, the same phase), for every name the list has.
    const ConstituentIdentity id = all.identity(*i);
    if (!listed) continue;
    bool sameTerm = false, samePhase = false;
    for (const IhoRow& r : rows) {
      if (!namesRow(r, name) || r.k != id.k) continue;
      sameTerm = true;
      const double quarters = id.phaseCycles * 4 - r.quarterTurns;
      samePhase = samePhase || std::fabs(quarters - 4 * std::round(quarters / 4)) < 1e-9;
    }
    // M(KS)2's row contradicts itself (its speed is not its Doodson number's,
    // data/README.md); the list's 3ML8 row alone has phase 0 where L2 brings a half turn;
    // 3KM5 is the published tables' K1 + K2 + M2, half a turn from the list's 3 K1 + M2.
    if (name == "M(KS)2") continue;
    EXPECT_TRUE(sameTerm) << name << " -> " << id.name << " " << id.doodson;
    if (name != "3ML8" && name != "3KM5") {
      EXPECT_TRUE(samePhase) << name << " -> " << id.name << " " << id.phaseCycles;
    }
  }
  // Names that no list defines: a service's own (_KV), overtides the letters cannot make
  // (3L2, 3N2, R3, T3: none of their multiples has their species) and compounds that the
  // IHO list does not hold, in the database's spellings (2MN8 for 2(MN)8, M2KS2 for
  // M2(KS)2: the library holds those of the published tables by their names).
  const std::set<std::string> expected = {"3L2",   "3N2",    "R3",     "T3",     "SA_KV",
                                          "S1_KV", "OQ2_KV", "ALP1",   "2KMSN2", "2MLNS6",
                                          "2MN8",  "2MS8",   "2SNMK2", "M2KS2",  "OO2"};
  EXPECT_EQ(unresolved, expected);
}

TEST(LibraryConstituents, NamesAreFoundByEverySpelling) {
  const ConstituentModel all = librarySet();
  struct Case {
    const char* given;
    const char* name;  // nullptr: not found
  } cases[] = {
      {"M2", "M2"},     {"lambda2", "LDA2"}, {"M(KS)2", "H2"},   {"MSqm", "MSQM"},
      {"msqm", "MSQM"}, {"ma2", "MA2"},      {"MB2", "MB2"},     {"2mo5", "2MO5"},
      {"N4", "N4"},     {"S3", "S3"},        {"MP1", "MP1"},     {"4MSK11", "4MSK11"},
      {"M10", "M10"},   {"3L2", nullptr},    {"SA_KV", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<size_t> i = findConstituent(all, c.given);
    if (c.name) {
      ASSERT_TRUE(i) << c.given;
      EXPECT_EQ(all.identity(*i).name, c.name) << c.given;
    } else {
      EXPECT_FALSE(i) << c.given;
    }
  }
}

TEST(LibraryConstituents, ArgumentsOfTheAddedMainConstituents) {
  const ConstituentModel all = librarySet();
  const size_t n = all.size();
  const size_t M2 = *findConstituent(all, "M2"), MA2 = *findConstituent(all, "MA2"),
               MB2 = *findConstituent(all, "MB2"), MSQM = *findConstituent(all, "MSQM"),
               MSF = *findConstituent(all, "MSF");
  const std::vector<double> days = {2451545.25, 2455197.5, 2469807.9};
  std::vector<double> V0(days.size() * n), u(V0.size()), f(V0.size());
  argumentsAt(all, days, Nodal::satellites, latitudeFactors(45), {V0, u, f});
  const ElementPolynomials poly = loadElementPolynomials();
  auto turn = [](double a) { return a - 360 * std::round(a / 360); };
  for (size_t t = 0; t < days.size(); ++t) {
    ElementsRecord e;
    e = computeMeanElements(poly, CaseInstants::at(days[t]));
    const double h = e.h * 180 / 3.141592653589793;
    const double* v = &V0[t * n];
    // The annual sidelines of M2 as usually taken: its argument less or plus h, f 1, u 0.
    EXPECT_NEAR(turn(v[MA2] - (v[M2] - h)), 0, 1e-9);
    EXPECT_NEAR(turn(v[MB2] - (v[M2] + h)), 0, 1e-9);
    EXPECT_EQ(f[t * n + MA2], 1);
    EXPECT_EQ(u[t * n + MB2], 0);
    // MSqm = MSf + Mf in argument; its node factor is the potential's (about 1 +- 0.41).
    const double msf = v[MSF], mf = v[*findConstituent(all, "MF")];
    EXPECT_NEAR(turn(v[MSQM] - (msf + mf)), 0, 1e-9);
    EXPECT_GT(f[t * n + MSQM], 0.55);
    EXPECT_LT(f[t * n + MSQM], 1.45);
  }
}

TEST(LibraryConstituents, ADamagedLibraryFileIsRefusedWithItsName) {
  const std::string mains =
      "      M2      2  0  0  0  0  0 0.00   0\r\n"
      "      S2      2  2 -2  0  0  0 0.00   0\r\n";
  struct Case {
    const char* library;
    const char* words;
  } cases[] = {
      {"MS4 = M2 - S2\n", "IS M2 + S2, NOT M2 - S2"},
      {"MA4 = M2\n", "A and B"},
      {"MK4 = M2 + K2\n", "K2 is not a main constituent"},
      {"M2 = M2\n", "TWICE"},
      {"MS4\n", "WITHOUT ="},
      {"      S2      2  2 -2  0  0  0 0.00   0\n", "TWICE"},
  };
  for (const Case& c : cases) {
    tidefile::TextLines x(mains, "TIDE3X.DAT"), y("", "TIDE3Y.DAT"),
        lib(c.library, "constituents-library.txt");
    try {
      readLibraryConstituentModel(x, y, lib);
      ADD_FAILURE() << c.library;
    } catch (const DataFileDamaged& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
  tidefile::TextLines x(mains, "TIDE3X.DAT"), y("", "TIDE3Y.DAT"),
      lib("# comment\n\nMS4 = M2 + S2\n      K2      2  2  0  0  0  0 0.00   0\nMK4 = M2 + K2\n",
          "constituents-library.txt");
  const ConstituentModel m = readLibraryConstituentModel(x, y, lib);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m.identity(3).name, "MS4");
  EXPECT_EQ(m.identity(4).doodson, "475.555");
}

// Every bad line of the data files or the library file is reported with its line: the halt
// message stays the data file's own, the line and the file travel beside it, and what()
// says all three. Each is a tide::Error of the kind data.
TEST(LibraryConstituents, ADamagedLineIsReportedWithItsLine) {
  const std::string mains =
      "      M2      2  0  0  0  0  0 0.00   1\r\n"
      "      M2    0 -1  0 .50 0.0373\r\n"
      "      S2      2  2 -2  0  0  0 0.00   0\r\n";
  struct Case {
    std::string x, y, library;
    std::string file;
    long line;
    std::string message;
  };
  const Case cases[] = {
      {mains, "", "# comment\n\nMS4 = M2 + S2\nMS4\n", "constituents-library.txt", 4,
       "LINE WITHOUT = : MS4"},
      {mains, "", "\nM4 = 2 M2\nMS4 = M2 - S2\n", "constituents-library.txt", 3,
       "COMPOUND MS4 IS M2 + S2, NOT M2 - S2"},
      {mains, "",
       "# one\n      K2      2  2  0  0  0  0 0.00   0\n      S2      2  2 -2  0  0  0 0.00   0\n",
       "constituents-library.txt", 3, "CONSTITUENT S2 TWICE"},
      {mains, "",
       "# the main records' own lines are the file's\n"
       "      K2      2  2  0  0  0  0 0.00   1\n"
       "      K1    0 -1  0 .50 0.0373\n",
       "constituents-library.txt", 3, "CONSTITUENT NAMES DISAGREE"},
      {"      S2      2  2 -2  0  0  0 0.00   0\r\n"
       "      M2      2  0  0  0  0  0 0.00   1\r\n"
       "      S2    0 -1  0 .50 0.0373\r\n",
       "", "", "TIDE3X.DAT", 3, "CONSTITUENT NAMES DISAGREE"},
      {"      M2      2  0  0  0  0  0 0.00   0\r\n      S2      2  0  0  0  0  0 0.00  -1\r\n", "",
       "", "TIDE3X.DAT", 2, "CONSTITUENT S2   HAS A NEGATIVE SATELLITE COUNT -1"},
      {mains, "      M4   1     2 M2\r\n      MK3  2     1 M2           1 K1\r\n", "", "TIDE3Y.DAT",
       2, "CONSTITUENT K1   NOT FOUND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    tidefile::TextLines x(c.x, "TIDE3X.DAT"), y(c.y, "TIDE3Y.DAT"),
        lib(c.library, "constituents-library.txt");
    try {
      readLibraryConstituentModel(x, y, lib);
      ADD_FAILURE() << "no error";
    } catch (const tide::Error& e) {
      EXPECT_EQ(e.kind(), tide::Error::Kind::data);
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(std::string(e.what()),
                c.file + " line " + std::to_string(c.line) + ": " + c.message);
      EXPECT_NE(dynamic_cast<const DataFileDamaged*>(&e), nullptr);
    }
  }
}
