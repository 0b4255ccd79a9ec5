// The one-call interface of the core: a case, its interval rules, the calendar, and the
// standard constituents at an instant, at a node and over a node sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/constituent_passes.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/errors.h"
#include "helixor/core/time/calendar.h"

using namespace tide;

namespace {

// SUITE_SOURCE_DIR has to be defined by the build as a string. Wrapping it in std::string first is
// what lets + append to it.
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";

TEST(Calendar, JulianDaysOfKnownDates) {
  struct Case {
    CalendarDate date;
    Calendar calendar;
    double jd;
  } cases[] = {
      {{2000, 1, 1}, Calendar::civil, 2451544.5},    // J2000.0 is 2451545.0 at 12 h
      {{1582, 10, 15}, Calendar::civil, 2299160.5},  // first Gregorian day
      {{1582, 10, 4}, Calendar::civil, 2299159.5},   // last Julian day, the day before
      {{1900, 1, 1}, Calendar::civil, 2415020.5},
      {{1, 1, 1}, Calendar::julian, 1721423.5},
      {{1, 1, 1}, Calendar::gregorian, 1721425.5},
      {{2000, 3, 1}, Calendar::julian, 2451617.5},  // 13 days behind the Gregorian
      {{9999, 12, 31}, Calendar::civil, 5373483.5},
  };
  // Exact equality is sound here because a day starting at 0 h ends in .5, which a double of this
  // size holds without rounding.
  for (const Case& c : cases) EXPECT_EQ(julianDay(c.date, c.calendar), c.jd) << dateText(c.date);
}

TEST(Calendar, EveryDayRoundTripsAndImpossibleDatesAreRefused) {
  // The 800 days start at 1582 September 25 (Julian), cross the reform at 2299160.5 and end in
  // December 1584, so the Gregorian leap day of 1584 is among them.
  for (double jd = 2299150.5; jd < 2299150.5 + 800; ++jd) {
    const bool julian = isJulianCalendarDay(jd);
    // Adding 0.75 moves 0 h to 18 h of the same day: 2299150.5 becomes 2299151.25. Rounding to the
    // nearest day instead of dropping the fraction would return the next date and fail the round
    // trip.
    const CalendarDate d = dateOfJulianDay(jd + 0.75, julian).date;  // the time of day drops
    EXPECT_EQ(julianDay(d, julian ? Calendar::julian : Calendar::gregorian), jd);
  }
  // One date for each way to be impossible: a common year, a century year not divisible by 400, a
  // 30-day month, a year below and a year above the range, and a 13th month.
  const CalendarDate bad[] = {{2001, 2, 29}, {1900, 2, 29}, {2000, 4, 31},
                              {0, 1, 1},     {10000, 1, 1}, {2000, 13, 1}};
  for (const CalendarDate& d : bad)
    EXPECT_THROW(julianDay(d), std::invalid_argument) << dateText(d);
  // 2000 is divisible by 400 and so keeps its leap day: January 1 at 2451544.5 plus 31 + 28 days
  // is 2451603.5.
  EXPECT_EQ(julianDay({2000, 2, 29}), 2451603.5);
  // The Julian 1900 February 29 is the Gregorian March 13.
  EXPECT_EQ(julianDay({1900, 2, 29}, Calendar::julian), 2415091.5);
  // The ten days the reform left out are no date of the civil calendar (told the Julian
  // calendar, 1582/10/10 is its own, the Gregorian 1582/10/20); the days either side are.
  EXPECT_EQ(julianDay({1582, 10, 10}, Calendar::julian), 2299165.5);
  // Read as Gregorian, the same figures name a day ten days earlier than read as Julian: 2299155.5
  // against 2299165.5.
  EXPECT_EQ(julianDay({1582, 10, 10}, Calendar::gregorian), 2299155.5);
  for (int day = 5; day <= 14; ++day) {
    const CalendarDate d{1582, 10, day};
    try {
      julianDay(d);
      ADD_FAILURE() << dateText(d) << " read";
    } catch (const std::invalid_argument& e) {
      // The text is checked as well as the type, since an impossible day or month also throws
      // std::invalid_argument. The gap of the reform must be given as its own reason.
      EXPECT_NE(std::string(e.what()).find("does not exist in the civil calendar"),
                std::string::npos)
          << e.what();
    }
  }
  EXPECT_EQ(julianDay({1582, 10, 4}) + 1, julianDay({1582, 10, 15}));
}

// Months and spans of whole years of the civil calendar, within the years 1 to 9999: the
// Julian days of their first days, Julian before 1582 October 15 and Gregorian after.
TEST(Calendar, MonthStartsAndYearSpansStayInTheRange) {
  // kFirstJulianDay is January 1 of year 1 in the Julian calendar, because the civil calendar is
  // Julian that far back.
  EXPECT_EQ(monthStartJulianDay(1, 1), kFirstJulianDay);
  // Month 13 stands for January of the following year, so this is the day after 9999/12/31, an end
  // that lies just outside the range.
  EXPECT_EQ(monthStartJulianDay(9999, 13), kEndJulianDay);
  EXPECT_EQ(monthStartJulianDay(2023, 13), julianDay({2024, 1, 1}));
  EXPECT_EQ(monthStartJulianDay(1582, 11) - monthStartJulianDay(1582, 10), 21);  // 31 less 10
  // 1500 divides by 100 but not by 400, so Gregorian rules would give February 28 days.
  EXPECT_EQ(monthStartJulianDay(1500, 3) - monthStartJulianDay(1500, 2), 29);    // Julian leap
  // Months run from 1 to 13. Year 10000 is refused even for month 1, although 9999 with month 13
  // names that same day.
  for (auto [year, month] : {std::pair{0, 1}, {10000, 1}, {2000, 0}, {2000, 14}})
    EXPECT_THROW(monthStartJulianDay(year, month), std::invalid_argument) << year << "-" << month;
  // 19 years: 6940 days and the 4 or 5 leap days among them.
  const YearSpan s = yearSpan(2000, 19);
  EXPECT_EQ(s.startJd, 2451544.5);
  // The years 2000 to 2018 hold the leap years 2000, 2004, 2008, 2012 and 2016: 6935 + 5 = 6940
  // days, ending at 2019 January 1.
  EXPECT_EQ(s.endJd - s.startJd, 19 * 365 + 5);
  // 9981 to 9999 is the last span of 19 years that fits. Starting one year later, as in the
  // refusals below, runs past the range.
  EXPECT_EQ(yearSpan(9981, 19).endJd, kEndJulianDay);
  EXPECT_EQ(yearSpan(1, 19).startJd, kFirstJulianDay);
  // The span of 1582 is ten days short.
  EXPECT_EQ(yearSpan(1582, 1).endJd - yearSpan(1582, 1).startJd, 355);
  for (auto [first, years] : {std::pair{9982, 19}, {9990, 19}, {0, 19}, {2000, 0}, {9999, 2}}) {
    try {
      yearSpan(first, years);
      ADD_FAILURE() << first << " + " << years;
    } catch (const std::invalid_argument& e) {
      // A span of no years is refused too, but only the spans that leave the range have to name
      // that range in their message.
      if (years > 0) {
        EXPECT_NE(std::string(e.what()).find("the years 1 to 9999"), std::string::npos) << e.what();
      }
    }
  }
}

TEST(CaseInterval, EndRulesAndLimits) {
  // January 1 to 31 is 30 days when the end day is left out, so the middle falls 15 days after the
  // start, at 0 h.
  const CaseInterval ex = caseInterval({2000, 1, 1}, {2000, 1, 31}, IntervalEnd::exclusive);
  EXPECT_EQ(ex.startJd, 2451544.5);
  EXPECT_EQ(ex.endJd, 2451574.5);
  EXPECT_EQ(ex.middleJd, 2451559.5);
  // Counting the end day adds one day to the end and half a day to the middle: 31 days, halfway at
  // 12 h of January 16.
  const CaseInterval in = caseInterval({2000, 1, 1}, {2000, 1, 31}, IntervalEnd::inclusive);
  EXPECT_EQ(in.endJd, 2451575.5);
  EXPECT_EQ(in.middleJd, 2451560.0);
  // Equal dates are accepted under both rules, though the exclusive one leaves an interval of zero
  // days whose start, middle and end coincide.
  EXPECT_NO_THROW(caseInterval({2000, 1, 1}, {2000, 1, 1}, IntervalEnd::exclusive));
  EXPECT_NO_THROW(caseInterval({2000, 1, 1}, {2000, 1, 1}, IntervalEnd::inclusive));
  // With the end day counted, this interval would have zero length, like the exclusive case
  // accepted above. It must still be refused, so the order is a matter of the dates and not of the
  // adjusted end.
  EXPECT_THROW(caseInterval({2000, 1, 2}, {2000, 1, 1}, IntervalEnd::inclusive),
               std::invalid_argument);
  // Any span the arithmetic holds: a century, its middle instant halfway.
  const CaseInterval century =
      caseIntervalOfDays(2451544.5, 2451544.5 + 36524, IntervalEnd::inclusive);
  EXPECT_EQ(century.endJd, 2451544.5 + 36525);
  EXPECT_EQ(century.middleJd, 2451544.5 + 36525.0 / 2);
  // The end date is read in the start date's calendar: 1582/10/10 exists in the Julian one.
  EXPECT_EQ(caseInterval({1582, 10, 1}, {1582, 10, 10}, IntervalEnd::exclusive).endJd, 2299165.5);
}

TEST(CaseConvention, EachTreatmentsIntervalRuleAndNumbering) {
  // Latitude factors: the interval ends at 0 h of the end date; omitted or fixed factors:
  // it ends after the end day.
  struct Case {
    Nodal treatment;
    IntervalEnd end;
    bool latitude;
  };
  for (const Case& c : {Case{Nodal::satellites, IntervalEnd::exclusive, true},
                        Case{Nodal::omit, IntervalEnd::inclusive, false},
                        Case{Nodal::fixed, IntervalEnd::inclusive, false}}) {
    const CaseConvention got = caseConventionOf(c.treatment);
    EXPECT_EQ(got.treatment, c.treatment);
    EXPECT_EQ(got.intervalEnd, c.end) << satellitesKey(c.treatment);
    // Whether a treatment takes a latitude matters to callers: computeCase refuses a missing
    // latitude for the satellites and a superfluous one when they are omitted.
    EXPECT_EQ(got.takesLatitude(), c.latitude) << satellitesKey(c.treatment);
  }
}

// Runs the same interval through computeCase and through its separate steps (elements, latitude
// factors, arguments table) and compares with exact equality, so the one call may not reorder or
// round the arithmetic differently.
TEST(CaseCall, EqualsTheStepByStepPathBitForBit) {
  const CaseInterval iv = caseInterval({1994, 7, 15}, {1994, 8, 15}, IntervalEnd::exclusive);
  struct Case {
    Nodal treatment;
    std::optional<Latitude> latitude;
    // What the step-by-step path is handed directly. computeCase gets only the treatment and the
    // latitude and has to arrive at the same factors.
    LatitudeFactors factors;
  } cases[] = {
      {Nodal::satellites, Latitude{-33.5}, latitudeFactors(-33.5)},
      {Nodal::omit, std::nullopt, LatitudeFactors{}},
      {Nodal::fixed, std::nullopt, fixedLatitudeFactors()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(satellitesKey(c.treatment));
    const CaseResult r =
        computeCase({.interval = iv, .treatment = c.treatment, .latitude = c.latitude}, kData);
    const ElementsRecord e = elementsAt(iv.instants());
    tidefile::DirectoryFiles files(kData);
    const ArgumentsTable t = computeArgumentsTable(files, e, c.treatment, c.factors);
    // An assertion rather than an expectation, because the loop below indexes both row lists with
    // one k.
    ASSERT_EQ(r.rows.size(), t.rows.size());
    EXPECT_EQ(r.mainCount, t.mainCount);
    EXPECT_EQ(r.factors.R1, c.factors.R1);
    EXPECT_EQ(r.elements.N, elementDegrees(e.N));
    for (size_t k = 0; k < t.rows.size(); ++k) {
      // Row numbers count from 1 while the index counts from 0.
      EXPECT_EQ(r.rows[k].number, static_cast<int>(k) + 1);
      EXPECT_EQ(r.rows[k].name, unpaddedName(t.rows[k].constituent.name));
      EXPECT_EQ(r.rows[k].V0, t.rows[k].constituent.V0);
      EXPECT_EQ(r.rows[k].u, t.rows[k].constituent.u);
      EXPECT_EQ(r.rows[k].f, t.rows[k].constituent.f);
    }
  }
}

TEST(CaseCall, LatitudeRules) {
  const CaseInterval iv = caseInterval({2000, 1, 1}, {2000, 1, 2}, IntervalEnd::exclusive);
  using T = Nodal;
  EXPECT_THROW(computeCase({.interval = iv, .treatment = T::satellites, .latitude = {}}, kData),
               std::invalid_argument);
  // A latitude the treatment has no use for is an error, not something to ignore quietly.
  EXPECT_THROW(computeCase({.interval = iv, .treatment = T::omit, .latitude = Latitude{50}}, kData),
               std::invalid_argument);
  // 0 lies within the range of latitudes, so it gets an exception type of its own: R1 divides by
  // the sine of the latitude.
  EXPECT_THROW(
      computeCase({.interval = iv, .treatment = T::satellites, .latitude = Latitude{0}}, kData),
      LatitudeAtEquator);
  // NaN compares false with everything, so a range check that only asks whether the value is below
  // -90 or above 90 would let it through.
  for (double bad : {91.0, -90.5, double(NAN), double(INFINITY)})
    EXPECT_THROW(checkLatitude(Latitude{bad}), std::invalid_argument) << bad;
  EXPECT_NO_THROW(checkLatitude(Latitude{-90}));
  // The request itself is valid here, which leaves the directory that does not exist as the cause
  // of the error.
  EXPECT_THROW(
      computeCase({.interval = iv, .treatment = T::omit, .latitude = {}}, kData + "/nowhere"),
      DataFileError);
}

TEST(StandardConstituents, TheSweepEqualsTheTableAtEveryNodeAndM2FollowsTheNode) {
  for (int k = 1; k <= kStandardCount; ++k) {
    const StandardNodeSweep sweep(k);
    for (double n : {0.0, 17.25, 90.0, 180.0, 333.3}) {
      const StandardFactor a = sweep.at(n);
      // Constituents are numbered from 1 but the table is indexed from 0, hence k - 1.
      const StandardFactor b = standardFactorsAtNode(n)[static_cast<size_t>(k - 1)];
      EXPECT_EQ(a.f, b.f) << b.name << " at " << n;
      EXPECT_EQ(a.u, b.u) << b.name << " at " << n;
      EXPECT_EQ(a.name, b.name);
      EXPECT_EQ(standardNumberOf(b.name), k);
    }
  }
  // f(M2) = cos^4(I/2) / mean: smallest (about 0.963) when the node is at 0, largest (about
  // 1.037) at 180 degrees (Schureman 1958, table 14).
  EXPECT_NEAR(standardFactorsAtNode(0)[0].f, 0.963, 0.002);
  EXPECT_NEAR(standardFactorsAtNode(180)[0].f, 1.037, 0.002);
  EXPECT_EQ(standardFactorsAt(2451545.0)[0].name, "M2");
  EXPECT_EQ(standardNumberOf("k1"), 4);
  // 0 means the name is not a standard constituent. It cannot clash with a real number, as those
  // start at 1.
  EXPECT_EQ(standardNumberOf("XX9"), 0);
  // The loop above builds a sweep for each number up to kStandardCount, so that count has to stay
  // below 38 for both to hold.
  EXPECT_THROW(StandardNodeSweep(38), std::invalid_argument);
}

}  // namespace

namespace {

TEST(CaseCall, FromAModelEqualsReadingTheFilesBitForBit) {
  tidefile::DirectoryFiles files(kData);
  const ConstituentModel model = readConstituentModel(files);
  // A fixed seed gives the same 60 cases on each run. The unsigned product wraps around on
  // overflow, which the language defines.
  unsigned seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int k = 0; k < 60; ++k) {
    const double start = 2378496.5 + static_cast<double>(next() % 146000);  // 1800 to 2200
    // Whole days from 0 to 479, so empty intervals and intervals of more than a year can both
    // occur.
    const double days = static_cast<double>(next() % 480);
    const Nodal satelliteConventions[] = {Nodal::satellites, Nodal::omit, Nodal::fixed};
    const Nodal t = satelliteConventions[next() % 3];
    std::optional<Latitude> phi;
    // Draws hundredths of a degree from -89.499 to 89.491. The added 0.001 keeps the latitude off
    // the equator: a draw of 8950 would otherwise give exactly 0. This draw happens only for the
    // satellites, so changing the condition shifts all later cases.
    if (t == Nodal::satellites)
      phi = Latitude{static_cast<double>(next() % 17900) / 100 - 89.5 + 0.001};
    const CaseRequest request{
        .interval = caseIntervalOfDays(start, start + days, IntervalEnd::exclusive),
        .treatment = t,
        .latitude = phi};
    const CaseResult a = computeCase(request, model);
    const CaseResult b = computeCase(request, files);
    ASSERT_EQ(a.rows.size(), b.rows.size());
    EXPECT_EQ(a.mainCount, b.mainCount);
    for (size_t i = 0; i < a.rows.size(); ++i) {
      SCOPED_TRACE(b.rows[i].name + " at " + std::to_string(start));
      EXPECT_EQ(a.rows[i].name, b.rows[i].name);
      EXPECT_EQ(a.rows[i].V0, b.rows[i].V0);
      EXPECT_EQ(a.rows[i].u, b.rows[i].u);
      EXPECT_EQ(a.rows[i].f, b.rows[i].f);
    }
  }
}

}  // namespace

namespace {

TEST(CaseCall, AModelOfADamagedFileHaltsAsTheTableDoes) {
  const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/";
  const CaseInterval iv = caseInterval({2000, 1, 1}, {2000, 1, 2}, IntervalEnd::exclusive);
  for (const char* name : {"bom", "negative", "mismatch"}) {
    SCOPED_TRACE(name);
    tidefile::DirectoryFiles files(fixtures + name);
    // Each string stays empty unless its call throws DataFileDamaged; an exception of another type
    // escapes and fails the test.
    std::string viaTable, viaModel;
    try {
      computeCase({.interval = iv, .treatment = Nodal::omit, .latitude = {}}, files);
    } catch (const DataFileDamaged& e) {
      viaTable = e.what();
    }
    try {
      readConstituentModel(files);
    } catch (const DataFileDamaged& e) {
      viaModel = e.what();
    }
    // Without this check, two calls that both accepted the damaged file would leave two empty
    // strings and pass as equal.
    EXPECT_FALSE(viaTable.empty());
    EXPECT_EQ(viaModel, viaTable);
  }
}

}  // namespace

namespace {

TEST(CaseCall, ACaseThatWouldNotBeFiniteIsRefusedWithItsReason) {
  const CaseInterval iv = caseInterval({2000, 1, 1}, {2000, 2, 1}, IntervalEnd::exclusive);
  // Latitudes whose sine is 0 have no R1 at all; one a little larger makes R1 so large
  // that the diurnal satellites overflow.
  EXPECT_THROW(checkLatitude(Latitude{5e-324}), LatitudeAtEquator);
  // 1e-300 is small enough to overflow later, yet its sine is not 0, so the refusal is a
  // NonFiniteCase and not LatitudeAtEquator.
  try {
    computeCase({.interval = iv, .treatment = Nodal::satellites, .latitude = Latitude{1e-300}},
                kData);
    FAIL() << "no refusal";
  } catch (const NonFiniteCase& e) {
    EXPECT_NE(std::string(e.what()).find("too close to the equator"), std::string::npos)
        << e.what();
  }
  // A ratio of 1e400 in a satellite: the file's record, named.
  const std::string x =
      "      K1      1  1  0  0  0  0 0.75   1\r\n"
      "      K1     0 -1  0 .50 1e400       \r\n";
  tidefile::TextLines xl(x, "X"), yl("", "Y");
  // Reading the model lies outside the try block: the record must load, and the refusal must come
  // from computing the case. 1e400 is beyond the largest double, about 1.8e308.
  const ConstituentModel model = readConstituentModel(xl, yl);
  try {
    computeCase({.interval = iv, .treatment = Nodal::omit, .latitude = {}}, model);
    FAIL() << "no refusal";
  } catch (const NonFiniteCase& e) {
    // No latitude is involved this time, so the message has to point to the constituent and its
    // record instead.
    EXPECT_NE(std::string(e.what()).find("K1"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("record"), std::string::npos) << e.what();
  }
}

}  // namespace

namespace {

TEST(CaseCall, RowsCarryTheirDoodsonNumbersAndSpeeds) {
  const CaseInterval iv = caseInterval({2000, 1, 1}, {2000, 1, 2}, IntervalEnd::exclusive);
  tidefile::DirectoryFiles files(kData);
  const ConstituentModel model = readConstituentModel(files);
  // Both overloads, from files and from a model, must fill in these columns.
  for (const CaseResult& r :
       {computeCase({.interval = iv, .treatment = Nodal::omit, .latitude = {}}, files),
        computeCase({.interval = iv, .treatment = Nodal::omit, .latitude = {}}, model)}) {
    // Returns a copy of the row. A missing name records a failure and yields an empty row, so the
    // remaining checks still run.
    auto row = [&](const std::string& name) {
      for (const ConstituentRow& c : r.rows)
        if (c.name == name) return c;
      ADD_FAILURE() << name;
      return ConstituentRow{};
    };
    // M2 is 255.555 at 28.9841042 degrees an hour, K1 165.555 at 15.0410686 (IHO list).
    EXPECT_EQ(row("M2").doodsonNumber, "255.555");
    EXPECT_NEAR(row("M2").speed, 28.9841042, 2e-7);
    // Every digit after the first is written with 5 added, so 165.555 stands for the multipliers
    // 1, 1, 0, 0, 0, 0.
    EXPECT_EQ(row("K1").doodsonNumber, "165.555");
    EXPECT_NEAR(row("K1").speed, 15.0410686, 2e-7);
    // Twice M2's multipliers of 2, 0, 0, 0, 0, 0. The parentheses keep the macro from splitting
    // the braced list at its commas.
    EXPECT_EQ(row("M4").doodson, (DoodsonMultipliers{4, 0, 0, 0, 0, 0}));
  }
}

}  // namespace
