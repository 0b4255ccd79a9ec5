// The computing core used on its own, as the batch commands and bindings use it: a whole
// case from a data directory, the numbering of its rows, and errors that say in words
// which file failed and why. This binary links the core alone (no console, no terminal).
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/constituent_passes.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"
#include "helixor/core/nodal/nodeprcs.h"

using namespace tide;

namespace {

const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";
const std::string kFixtures = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/";
constexpr double kJd2000 = 2451544.5;  // 2000/01/01 0 h

TEST(CoreCase, ShippedDataGivesNumberedRows) {
  const ElementsRecord e = elementsAt({.startJd = kJd2000, .middleJd = kJd2000 + 183});
  {
    tidefile::DirectoryFiles files(kData);
    const ArgumentsTable t =
        computeArgumentsTable(files, e, Nodal::satellites, latitudeFactors(50));
    ASSERT_EQ(t.mainCount, 45);
    ASSERT_EQ(t.rows.size(), 45u + 28u);
    for (size_t k = 0; k < t.rows.size(); ++k) EXPECT_EQ(t.rows[k].number, static_cast<int>(k) + 1);
    EXPECT_EQ(t.rows[0].constituent.name, "SA  ");
    for (const NumberedConstituent& row : t.rows) {
      EXPECT_GE(row.constituent.V0, 0);
      EXPECT_LT(row.constituent.V0, 360);
      EXPECT_GT(row.constituent.f, 0.5);
      EXPECT_LT(row.constituent.f, 1.6);
    }
  }
}

TEST(CoreCase, M2OfTheDataAgreesWithTheClosedFormula) {
  // V0(M2) = 2 (h - s) at the start; its f and u from the satellites agree with the
  // closed formula of the standard constituents to the accuracy of the satellite sums.
  const ElementsRecord e = elementsAt(CaseInstants::at(kJd2000));
  tidefile::DirectoryFiles files(kData);
  const ArgumentsTable t = computeArgumentsTable(files, e, Nodal::omit, LatitudeFactors{});
  const ConstituentEntry* m2 = nullptr;
  for (const NumberedConstituent& row : t.rows)
    if (row.constituent.name == "M2  ") m2 = &row.constituent;
  ASSERT_NE(m2, nullptr);
  const double deg = 180 / 3.141592653589793;
  EXPECT_NEAR(m2->V0, std::fmod(2 * (e.h - e.s) * deg + 720, 360), 1e-9);
  StandardConstituentTable std;
  loadStandardNames(std);
  computeStandardFactors(std, e);
  EXPECT_NEAR(m2->f, std.entry[1].f, 2e-3);
  EXPECT_NEAR(std::remainder(m2->u - std.entry[1].u * deg, 360), 0, 0.1);
}

TEST(CoreCase, ErrorsNameTheFileAndWhatFailed) {
  const ElementsRecord e = elementsAt(CaseInstants::at(kJd2000));
  using Failure = DataFileError::Failure;
  struct Case {
    std::string dir;
    Failure failure;  // of a DataFileError, unless halt is set
    int errorNumber;
    std::string halt;  // the halt message of a damaged file
  };
  const Case cases[] = {
      {kFixtures + "nowhere", Failure::open, ENOENT, ""},
      {kFixtures + "truncated", Failure::pastEnd, 0, ""},
      {kFixtures + "mismatch", Failure::open, 0, "CONSTITUENT NAMES DISAGREE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    tidefile::DirectoryFiles files(c.dir);
    try {
      computeArgumentsTable(files, e, Nodal::omit, {});
      ADD_FAILURE() << "no error";
    } catch (const DataFileError& error) {
      EXPECT_TRUE(c.halt.empty());
      EXPECT_EQ(error.path(), c.dir + "/TIDE3X.DAT");
      EXPECT_EQ(error.failure(), c.failure);
      EXPECT_EQ(error.errorNumber(), c.errorNumber);
      EXPECT_NE(std::string(error.what()).find(c.dir + "/TIDE3X.DAT"), std::string::npos);
    } catch (const DataFileDamaged& damaged) {
      EXPECT_EQ(damaged.message(), c.halt);
      EXPECT_EQ(damaged.source(), c.dir + "/TIDE3X.DAT");
    }
  }
}

TEST(CoreCase, LatitudeAtTheEquatorIsADomainError) {
  EXPECT_THROW(latitudeFactors(0), std::domain_error);
  EXPECT_THROW(latitudeFactors(-0.0), LatitudeAtEquator);
  EXPECT_NO_THROW(latitudeFactors(1e-3));
}

TEST(CoreCase, NodeStepSetsTheNodeAndKeepsTheOtherElements) {
  ElementsRecord e = elementsAt(CaseInstants::at(2451545.0));
  const double s = e.s, w = e.w;
  StandardConstituentTable t;
  loadStandardNames(t);
  computeStandardFactorsAtNode(t, e, 180, 2451545.0);
  EXPECT_EQ(e.N, 3.141592653589793);
  EXPECT_EQ(e.s, s);
  EXPECT_EQ(e.w, w);
  // At N = 180 degrees the lunar orbit is least inclined to the equator: f(M2) is largest.
  EXPECT_GT(t.entry[1].f, 1.03);
  EXPECT_NEAR(std::remainder(t.entry[1].u, 2 * 3.141592653589793), 0, 1e-12);
}

}  // namespace

// The library's own exceptions share one base that says their kind; a caller may catch
// tide::Error, or std::runtime_error, for any of them.
TEST(CoreCase, TheLibrarysErrorsShareOneBase) {
  tidefile::DirectoryFiles nowhere(kFixtures + "nowhere"), truncated(kFixtures + "truncated"),
      mismatch(kFixtures + "mismatch");
  const ElementsRecord e = elementsAt(CaseInstants::at(kJd2000));
  struct Case {
    tidefile::DataFiles* files;
    Error::Kind kind;
    long line;
  };
  const Case cases[] = {{&nowhere, Error::Kind::file, 0},
                        {&truncated, Error::Kind::file, 0},
                        {&mismatch, Error::Kind::data, 3}};
  for (const Case& c : cases) {
    try {
      computeArgumentsTable(*c.files, e, Nodal::omit, {});
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.line(), c.line);
      EXPECT_NE(error.file().find("/TIDE3X.DAT"), std::string::npos);
      EXPECT_NE(dynamic_cast<const std::runtime_error*>(&error), nullptr);
    }
  }
  EXPECT_EQ(NonFiniteHeight("h").kind(), Error::Kind::nonFinite);
  EXPECT_EQ(NonFiniteCase("c").kind(), Error::Kind::nonFinite);
  EXPECT_EQ(ArithmeticOverflow("o").kind(), Error::Kind::overflow);
}
