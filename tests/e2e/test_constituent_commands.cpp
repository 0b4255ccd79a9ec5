// The constituent commands as a user runs them: the yearly tables against the core's
// arguments at their two instants and against the node's physics, arguments at instants,
// the conventions side by side, constituents chosen by their usual names, the identity
// columns and u ranges of the table outputs, and every refusal with its status.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/csv_reader.h"
#include "../support/e2e.h"
#include "../support/session.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/time/calendar.h"

using namespace testing_support;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
// The commands get this path as --data and the core opens the same directory through
// DirectoryFiles, so the printed values and the expected ones come from the same files.
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";

// The first word of the command line picks the program. As the cases below use them, helixor
// defaults to the satellites and so needs a latitude, helixor-omit defaults to omit and
// helixor-plain to fixed; --nodal overrides the default.
RunResult run(const TempDir& dir, const std::string& commandLine) {
  return runBuilt(dir, commandLine);
}

// Each call runs in a fresh temporary directory. A failed command is recorded with EXPECT, since
// gtest's ASSERT macros need a void function, so whatever was printed is still parsed and
// returned; a caller that indexes rows should check their count first.
std::vector<std::vector<std::string>> csvOf(const std::string& commandLine) {
  TempDir dir;
  const RunResult r = run(dir, commandLine);
  EXPECT_EQ(r.status, 0) << commandLine << "\n" << r.err;
  return readCsv(r.out);
}

// The reductions every machine output states: [0, 360) and (-180, 180], a value already
// in its range unchanged.
double inTurn(double a) {
  // The expected values are compared bit for bit with the printed ones, so a value already in
  // range must come back untouched by any arithmetic.
  if (a >= 0 && a < 360) return a;
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360;
  // A tiny negative remainder can round up to the excluded end: -1e-20 + 360 is exactly 360 in a
  // double, and becomes 0 here.
  return r >= 360 ? 0 : r;
}
double signedAngle(double a) {
  // The early return keeps small negative angles exact: -1e-20 sent through inTurn would come back
  // as 0. Outside the range, 190 gives -170, and -180 gives 180, because only the upper end
  // belongs to the range.
  if (a > -180 && a <= 180) return a;
  const double r = inTurn(a);
  return r > 180 ? r - 360 : r;
}

// Three flat arrays in step with each other, one block of the whole model per instant: constituent
// k at instant t is at t * model.size() + k.
struct Arguments {
  std::vector<double> V0, u, f;
};

// The shipped data files' constituents (compare), or with the library file's (arguments
// and yearly: the library path's set).
tide::ConstituentModel shippedModel(bool library = true) {
  // The choice decides which rows an index refers to, so a test must load the same set as the
  // command it checks before it compares row k with identity k.
  tide::tidefile::DirectoryFiles files(kData);
  return library ? tide::readLibraryConstituentModel(files) : tide::readConstituentModel(files);
}

// The expected side of most tests: the core called directly, without the command line. The
// latitude goes with the satellites treatment; the callers pass an empty one for omit and fixed.
// The vectors are sized beforehand because the core writes its results into them.
Arguments argumentsAt(const tide::ConstituentModel& m, const std::vector<double>& jds,
                      tide::Nodal t, std::optional<tide::Latitude> latitude) {
  Arguments a{std::vector<double>(jds.size() * m.size()),
              std::vector<double>(jds.size() * m.size()),
              std::vector<double>(jds.size() * m.size())};
  tide::argumentsAt(m, jds, t, tide::factorsOf(t, latitude), {a.V0, a.u, a.f});
  return a;
}

// Matches the model's own spelling exactly, with no aliases and no change of case, so callers pass
// LDA2 and not lam2. An unknown name fails the test and gives index 0, which lets the caller carry
// on without reading out of range.
size_t indexOf(const tide::ConstituentModel& m, const std::string& name) {
  for (size_t i = 0; i < m.size(); ++i)
    if (m.identity(i).name == name) return i;
  ADD_FAILURE() << "no " << name;
  return 0;
}

// January 1 at 0 h, so the value ends in .5: 2451544.5 for 2000.
double newYear(int y) {
  return tide::julianDay({y, 1, 1});
}

}  // namespace

TEST(YearlyTables, EachYearIsTheInstantPathVZeroAtJanuaryFirstUAndFAtMidYear) {
  const tide::ConstituentModel model = shippedModel();
  struct Case {
    std::string program, options;
    tide::Nodal treatment;
    std::optional<tide::Latitude> latitude;
  };
  using T = tide::Nodal;
  // The cases cover each program's own default treatment as well as --nodal overriding it, with a
  // latitude on both sides of the equator for the satellites.
  const Case cases[] = {
      {"helixor", " --latitude 45", T::satellites, tide::Latitude{45}},
      {"helixor-omit", "", T::omit, {}},
      {"helixor-plain", "", T::fixed, {}},
      {"helixor-plain", " --nodal satellites --latitude -60.5", T::satellites,
       tide::Latitude{-60.5}},
      {"helixor", " --nodal omit", T::omit, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + c.options);
    const auto rows = csvOf(c.program + " yearly --data " + kData +
                            " --from-year 1700 --to-year 2100" + c.options);
    // One header row, then every constituent for each of the 401 years. This has to be fatal,
    // because the loops below compute row positions from it.
    ASSERT_EQ(rows.size(), 1 + 401 * model.size());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"year", "name", "v0_plus_u", "u", "f", "speed",
                                                 "doodson"}));
    for (int year : {1700, 1701, 1999, 2000, 2100}) {  // 1700 and 2100 are no leap years
      // The middle is half way between two January firsts, so it depends on the year's length:
      // 2000 has 366 days and its middle is July 2, 0 h (2451727.5), while a 365-day year gives
      // July 2, 12 h. Both are exact in a double.
      const double start = newYear(year), middle = (start + newYear(year + 1)) / 2;
      // Both instants go into one call, so index k is January 1 and index n + k is the middle of
      // the year.
      const Arguments a = argumentsAt(model, {start, middle}, c.treatment, c.latitude);
      const size_t n = model.size();
      for (size_t k = 0; k < n; ++k) {
        // Rows run year by year in the model's order: for 1701 the first constituent is row 1 + n,
        // just after the header and the n rows of 1700.
        const auto& row = rows[1 + static_cast<size_t>(year - 1700) * n + k];
        const tide::ConstituentIdentity id = model.identity(k);
        ASSERT_EQ(row[0], std::to_string(year));
        ASSERT_EQ(row[1], id.name);
        // The published tables' V0 + u: V0 of January 1 and u of the middle of the year.
        EXPECT_EQ(std::stod(row[2]), inTurn(a.V0[k] + a.u[n + k])) << id.name << " " << year;
        // Equality is exact here and in the neighbouring checks, so the CSV must print enough
        // digits for each double to read back unchanged.
        EXPECT_EQ(std::stod(row[3]), signedAngle(a.u[n + k])) << id.name << " " << year;
        EXPECT_EQ(std::stod(row[4]), a.f[n + k]) << id.name << " " << year;
        EXPECT_EQ(std::stod(row[5]), id.speed);
        EXPECT_EQ(row[6], id.doodson);
      }
    }
  }
}

// The published tables' V0 + u is the V0 of the year's interval case (January 1 to the
// next, V0 at its start) plus the u the row gives for the middle of the year: what is left
// of V0 + u once the row's own u is taken off is the interval case's V0, under every
// convention. (V0 + u of January 1 alone differs from it by up to 23.6 degrees for L2.)
TEST(YearlyTables, VZeroPlusUIsTheIntervalCasesVZeroPlusTheRowsMidYearU) {
  // The interval case is computed over the data files' constituents alone, while the command also
  // lists the library's. Rows are therefore matched by name below, and those found only in the
  // library are passed over.
  const tide::ConstituentModel files = shippedModel(false);
  struct Case {
    std::string options;
    tide::Nodal treatment;
    std::optional<tide::Latitude> latitude;
  };
  using T = tide::Nodal;
  // The formulas case is paired with the omit treatment because only the V0 of the computed case
  // is compared, and V0 does not depend on the convention. Its u and f are never looked at.
  const Case cases[] = {{" --nodal formulas", T::omit, {}},
                        {" --nodal satellites --latitude 45", T::satellites, tide::Latitude{45}},
                        {" --nodal omit", T::omit, {}},
                        {" --nodal fixed", T::fixed, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TempDir dir;
    const RunResult r = run(dir, "helixor yearly --data " + kData +
                                     " --from-year 1999 --to-year 2025 --format json" + c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    for (const int year : {1999, 2006, 2015, 2025}) {
      const nlohmann::json& y = j["years"][static_cast<size_t>(year - 1999)];
      ASSERT_EQ(y["year"], year);
      // The case spans exactly one calendar year, its end being the next January 1 exclusive. The
      // two checks after it require the command to have used the same start and middle, without
      // which comparing V0 would mean little.
      const tide::CaseResult interval =
          tide::computeCase({.interval = tide::caseInterval({year, 1, 1}, {year + 1, 1, 1},
                                                            tide::IntervalEnd::exclusive),
                             .treatment = c.treatment,
                             .latitude = c.latitude},
                            files);
      EXPECT_EQ(y["start_jd"].get<double>(), interval.request.interval.startJd);
      EXPECT_EQ(y["middle_jd"].get<double>(), interval.request.interval.middleJd);
      size_t compared = 0;
      for (const nlohmann::json& row : y["constituents"]) {
        for (const tide::ConstituentRow& k : interval.rows) {
          if (k.name != row["name"]) continue;
          // The printed sum is reduced to a turn and u is signed, so the difference can be a full
          // turn away from V0. With V0 358 and u 5 the row shows 3; 3 - 5 is -2, and -2 - 358 is
          // -360, which signedAngle brings to 0.
          const double left = row["v0_plus_u"].get<double>() - row["u"].get<double>();
          EXPECT_NEAR(signedAngle(left - k.V0), 0, 1e-9) << k.name << " " << year;
          ++compared;
        }
      }
      // Guards against an empty comparison: if the names stopped matching, the loops above would
      // check nothing and still pass.
      EXPECT_GE(compared, 37u);
    }
  }
}

TEST(YearlyTables, TheFormulasAndTheNodesPhysics) {
  const tide::ConstituentModel model = shippedModel();
  // The formulas: every constituent of the library; the 37 standard ones u and f of their
  // formulas, V0 the data file's; one whose rule is another's (SIG1 as O1, EPS2 as M2, MKS2
  // as M2 + K2 - S2) that one's u and f.
  const auto rows =
      csvOf("helixor yearly --data " + kData + " --from-year 2015 --to-year 2015 --nodal formulas");
  ASSERT_EQ(rows.size(), model.size() + 1);
  // Rows are looked up by name because the standard constituents' numbering is not the order of
  // the table.
  std::map<std::string, size_t> rowOf;
  for (size_t i = 1; i < rows.size(); ++i) rowOf[rows[i][1]] = i;
  const double start = newYear(2015), middle = (start + newYear(2016)) / 2;
  // The rows' u and f belong to the middle of the year, so atMiddle supplies those values; atStart
  // serves for the names.
  const tide::StandardFactors atStart = tide::standardFactorsAt(start),
                              atMiddle = tide::standardFactorsAt(middle);
  // Only V0 is used from this call, and V0 is common to every convention, so omit serves here and
  // needs no latitude.
  const Arguments a = argumentsAt(model, {start}, tide::Nodal::omit, {});
  // Standard numbers count from 1 and 0 means the name is not a standard one, so this must be
  // given standard names only; any other would index far outside the array.
  const auto standard = [&](const char* name) {
    return atMiddle[static_cast<size_t>(tide::standardNumberOf(name) - 1)];
  };
  for (size_t s = 0; s < 37; ++s) {
    SCOPED_TRACE(atStart[s].name);
    ASSERT_EQ(rowOf.count(atStart[s].name), 1u);
    if (atStart[s].name == "M1") continue;  // the published tables' M1 (AgreeWith...)
    const auto& row = rows[rowOf[atStart[s].name]];
    const size_t k = indexOf(model, atStart[s].name);
    EXPECT_EQ(std::stod(row[2]), inTurn(a.V0[k] + atMiddle[s].u));
    EXPECT_EQ(std::stod(row[3]), signedAngle(atMiddle[s].u));
    EXPECT_EQ(std::stod(row[4]), atMiddle[s].f);
  }
  // Factors multiply and angles add in a compound. S2 is left out of the MKS2 values, which
  // amounts to giving it f = 1 and u = 0.
  const struct {
    const char* name;
    double f, u;
  } ruled[] = {{"SIG1", standard("O1").f, standard("O1").u},
               {"EPS2", standard("M2").f, standard("M2").u},
               {"MKS2", standard("M2").f * standard("K2").f, standard("M2").u + standard("K2").u}};
  for (const auto& c : ruled) {
    SCOPED_TRACE(c.name);
    // at() throws for a missing name, where operator[] would quietly insert 0 and point at the
    // header row.
    const auto& row = rows[rowOf.at(c.name)];
    const size_t k = indexOf(model, c.name);
    EXPECT_NEAR(std::stod(row[4]), c.f, 1e-12);
    // The remainder is the distance to the nearest whole turn, so 359.9999999999 and 0 count as
    // equal. A tolerance is used because the command may reach these products and sums in another
    // order of arithmetic.
    EXPECT_NEAR(std::remainder(std::stod(row[3]) - c.u, 360.0), 0, 1e-9);
    EXPECT_NEAR(std::remainder(std::stod(row[2]) - (a.V0[k] + c.u), 360.0), 0, 1e-9);
  }
  // 1700 to 2100, every constituent each year.
  const TempDir dir;
  const RunResult wide = run(dir, "helixor yearly --data " + kData +
                                      " --from-year 1700 --to-year 2100 --nodal formulas "
                                      "--format json");
  ASSERT_EQ(wide.status, 0) << wide.err;
  const nlohmann::json w = nlohmann::json::parse(wide.out);
  ASSERT_EQ(w["years"].size(), 401u);
  // Index 400 is the year 2100, the last of the range, which must still list the whole model.
  EXPECT_EQ(w["years"][400]["constituents"].size(), model.size());
  // Every constituent of the shipped library has a rule: none named, nothing said.
  EXPECT_TRUE(w["without_nodal_rule"].empty());
  EXPECT_EQ(wide.err, "");
  // M2's f follows the node: least (about 0.963) with the node near 0 (mid-2006), most
  // (about 1.037) near 180 (mid-1997, mid-2015), whatever the convention; SA's V0 + u at
  // January 1, 0 h is the Sun's mean longitude h (279.974 degrees in 2000: 280.466 at
  // J2000.0 less half a day of its 0.9856 degrees a day).
  for (const char* nodal : {"satellites --latitude 50", "omit", "fixed", "formulas"}) {
    SCOPED_TRACE(nodal);
    const auto m2 = csvOf("helixor yearly --data " + kData +
                          " --from-year 1997 --to-year 2015 --constituents m2,sa --nodal " + nodal);
    // Two constituents give two rows a year after the header: 2006 starts at row 1 + 2 * 9 = 19.
    // The row argument, 0 or 1, picks one of the pair.
    auto f = [&](int year, size_t row) {
      return std::stod(m2[1 + 2 * static_cast<size_t>(year - 1997) + row][4]);
    };
    // Rows follow the program's own order rather than that of --constituents, so M2's place is
    // read from the first year, and SA has the other one.
    const size_t m2Row = m2[1][1] == "M2" ? 0 : 1;
    EXPECT_NEAR(f(2006, m2Row), 0.963, 0.002);
    EXPECT_NEAR(f(1997, m2Row), 1.037, 0.002);
    EXPECT_NEAR(f(2015, m2Row), 1.037, 0.002);
    if (std::string(nodal) != "formulas") {
      // The 3 is the year 2000 counted from 1997, and column 2 is V0 + u.
      EXPECT_NEAR(std::stod(m2[1 + 2 * 3 + (1 - m2Row)][2]), 279.974, 0.001) << "SA in 2000";
    }
  }
}

// Against a national service's published yearly tables (tests/fixtures/tcd: its harmonics
// file's V0 + u at January 1 and f at mid-year, to 0.01 degree and 0.0001): under the
// formulas every constituent both have agrees within 0.1 degree and 0.002 (M1 0.6 degree
// and 0.015), over 1850-2050, but the four the README names as the tables' other series.
TEST(YearlyTables, AgreeWithThePublishedTables) {
  // The tables' own definitions or series (README, "The rules of u and f").
  const std::set<std::string> otherwise = {"OO1", "2MS2K2", "M2(KS)2", "2KM(SN)2"};
  // Keyed by year and name; the value holds V0 + u first and f second.
  std::map<std::pair<int, std::string>, std::pair<double, double>> published;
  std::ifstream in(std::string(SUITE_SOURCE_DIR) + "/tests/fixtures/tcd/yearly.csv");
  ASSERT_TRUE(in.good());
  for (std::string line; std::getline(in, line);) {
    // Skips blank lines, lines starting with # and the header; what remains must be data.
    if (line.empty() || line[0] == '#' || line.rfind("year,", 0) == 0) continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
    // Splitting with getline drops an empty last field, so a line ending in a comma gives four
    // fields and fails here. Only the first four fields are used.
    ASSERT_EQ(f.size(), 5u) << line;
    published[{std::stoi(f[0]), f[1]}] = {std::stod(f[2]), std::stod(f[3])};
  }
  size_t compared = 0;
  std::set<std::string> names;
  for (int year : {1850, 1950, 2000, 2024, 2050}) {
    const auto rows =
        csvOf("helixor yearly --data " + kData + " --from-year " + std::to_string(year) +
              " --to-year " + std::to_string(year) + " --nodal formulas");
    for (size_t i = 1; i < rows.size(); ++i) {
      const auto at = published.find({year, rows[i][1]});
      // Constituents that only one side has are passed over in silence. The two counts after the
      // loops keep this from hiding a loss of names.
      if (at == published.end() || otherwise.count(rows[i][1])) continue;
      SCOPED_TRACE(rows[i][1] + " in " + std::to_string(year));
      // M1's series is fitted to the tables within 0.007 of f e^{iu}.
      const bool m1 = rows[i][1] == "M1";
      // Compared around the circle: a computed 359.98 against a published 0.02 differs by 0.04,
      // not 359.96.
      EXPECT_LE(std::fabs(std::remainder(std::stod(rows[i][2]) - at->second.first, 360.0)),
                m1 ? 0.6 : 0.1);
      EXPECT_LE(std::fabs(std::stod(rows[i][4]) - at->second.second), m1 ? 0.015 : 0.002);
      ++compared;
      names.insert(rows[i][1]);
    }
  }
  EXPECT_GE(names.size(), 100u);
  // Each name compared must have been compared in all five years; one that drops out of a single
  // year makes the product too large.
  EXPECT_EQ(compared, 5 * names.size());
  for (const char* name : {"M2",   "K1",   "O1",     "L2",     "SIG1",   "EPS2",   "MKS2", "SO1",
                           "MSM",  "PHI1", "M1",     "TAU1",   "UPS1",   "BET1",   "H1",   "H2",
                           "ETA2", "KJ2",  "MLN2S2", "2(MS)8", "3MNS10", "4MSL12", "3KM5", "NO1"})
    EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(ArgumentsAtInstants, TimesAndRangesGiveTheCoresValuesAndTheConstituentsSpeed) {
  const tide::ConstituentModel model = shippedModel();
  TempDir dir;
  // Three spellings of an instant: ISO with Z, a bare date meaning 0 h, and fractional seconds.
  // They are deliberately out of time order, and the answer must keep the order given.
  RunResult r = run(dir, "helixor-omit arguments --data " + kData +
                             " --at 2000-01-01T12:00:00Z,2000/01/01,1999-12-31T23:59:59.5Z"
                             " --format json");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["nodal"], "omit");
  EXPECT_TRUE(j["latitude"].is_null());
  // 2451545.0 is January 1, 2000 at 12 h, 2451544.5 is its 0 h, and the last is half a second
  // earlier, as a fraction of a day of 86400 seconds.
  const std::vector<double> jds = {2451545.0, 2451544.5, 2451544.5 - 0.5 / 86400};
  // The times are printed in one form whatever the input was: the bare date gains its hour and the
  // fraction is written with three digits.
  const char* times[] = {"2000-01-01T12:00:00Z", "2000-01-01T00:00:00Z",
                         "1999-12-31T23:59:59.500Z"};
  const Arguments a = argumentsAt(model, jds, tide::Nodal::omit, {});
  ASSERT_EQ(j["instants"].size(), 3u);
  for (size_t t = 0; t < 3; ++t) {
    const nlohmann::json& at = j["instants"][t];
    EXPECT_EQ(at["time"], times[t]);
    EXPECT_EQ(at["jd"].get<double>(), jds[t]);
    ASSERT_EQ(at["constituents"].size(), model.size());
    for (size_t k = 0; k < model.size(); ++k) {
      const nlohmann::json& c = at["constituents"][k];
      // The core's arrays are flat, so the instant's block is t whole models in.
      const size_t i = t * model.size() + k;
      EXPECT_EQ(c["name"], model.identity(k).name);
      EXPECT_EQ(c["v0"].get<double>(), a.V0[i]);
      EXPECT_EQ(c["u"].get<double>(), signedAngle(a.u[i]));
      EXPECT_EQ(c["v0_plus_u"].get<double>(), inTurn(a.V0[i] + a.u[i]));
      EXPECT_EQ(c["f"].get<double>(), a.f[i]);
      const tide::DoodsonMultipliers numbers = model.identity(k).k;
      EXPECT_EQ(c["doodson_numbers"].get<std::vector<int>>(),
                std::vector<int>(numbers.begin(), numbers.end()));
    }
  }
  // M2 and K1 at their IHO speeds (28.9841042, 15.0410686 degrees an hour), and V0 moving
  // at that speed between 0 h and 12 h.
  const nlohmann::json& noon = j["instants"][0]["constituents"];
  const nlohmann::json& midnight = j["instants"][1]["constituents"];
  for (auto [name, speed, doodson] :
       {std::tuple{"M2", 28.9841042, "255.555"}, std::tuple{"K1", 15.0410686, "165.555"}}) {
    const size_t k = indexOf(model, name);
    EXPECT_NEAR(noon[k]["speed"].get<double>(), speed, 1.5e-7) << name;
    EXPECT_EQ(noon[k]["doodson"], doodson);
    // V0's advance over 12 h is compared modulo whole turns; for M2 it is 12 * 28.9841042 =
    // 347.8092504 degrees. The bound of 1e-5 leaves room for the speeds, which may differ by
    // 1.5e-7 an hour, or 1.8e-6 over the 12 hours.
    EXPECT_NEAR(
        std::remainder(noon[k]["v0"].get<double>() - midnight[k]["v0"].get<double>() - 12 * speed,
                       360.0),
        0, 1e-5)
        << name;
  }

  // A range: every step, the last instant included.
  const auto rows = csvOf("helixor arguments --data " + kData +
                          " --from 2024-02-28T18:00Z --to 2024/03/01 --step 90m --latitude 30"
                          " --constituents M2");
  // From February 28, 18 h to March 1, 0 h is 30 hours in a leap year: 20 steps of 90 minutes and
  // so 21 instants, each with one row because only M2 is asked for. Row 5 is four steps, or 6
  // hours, after the start.
  ASSERT_EQ(rows.size(), 1 + 21u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "jd", "name", "v0", "u", "v0_plus_u", "f",
                                               "speed", "doodson"}));
  EXPECT_EQ(rows[1][0], "2024-02-28T18:00:00Z");
  EXPECT_EQ(rows[5][0], "2024-02-29T00:00:00Z") << "a leap day";
  EXPECT_EQ(rows[21][0], "2024-03-01T00:00:00Z");
  std::vector<double> range;
  for (const auto& row : std::vector(rows.begin() + 1, rows.end()))
    range.push_back(std::stod(row[1]));
  // The core computes the whole model at the instants the command printed, so M2 has to be picked
  // from each block below although the command's rows hold nothing else.
  const Arguments b = argumentsAt(model, range, tide::Nodal::satellites, tide::Latitude{30});
  const size_t m2 = indexOf(model, "M2");
  for (size_t t = 0; t < range.size(); ++t) {
    // 90 minutes is 1/16 of a day, which a double holds exactly, so the instants can be compared
    // for equality. It also shows that the steps do not build up rounding error.
    EXPECT_EQ(range[t], tide::julianDay({2024, 2, 28}) + 0.75 + static_cast<double>(t) / 16);
    EXPECT_EQ(std::stod(rows[t + 1][3]), b.V0[t * model.size() + m2]);
    EXPECT_EQ(std::stod(rows[t + 1][6]), b.f[t * model.size() + m2]);
  }
}

// Under --nodal formulas (any letter case) every constituent takes f and u as a prediction
// under the formulas takes them (a predictor's exact f e^{iu}, formed its own way, as
// products of the standard constituents' f e^{iu}), and V0 is that of every convention.
TEST(ArgumentsAtInstants, TheFormulasAreThePredictionsFormulas) {
  const tide::ConstituentModel model = shippedModel();
  TempDir dir;
  // The convention is given in capitals and must be echoed in lower case.
  const RunResult r = run(dir, "helixor arguments --data " + kData +
                                   " --nodal FORMULAS --format json"
                                   " --at 1987-03-01T05:00Z,2024-02-29T18:30Z,2061-11-15");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["nodal"], "formulas");
  EXPECT_TRUE(j["latitude"].is_null());
  EXPECT_FALSE(j.contains("r1"));
  tide::PredictionRequest request;
  // Every constituent is requested in the model's order, which makes element k of the predictor's
  // output line up with row k of the command's.
  for (size_t i = 0; i < model.size(); ++i) request.constituents.push_back({i, 1.0, 0.0});
  request.convention = tide::Nodal::formulas;
  // The predictor is built for a span of days that contains all three instants, from 1987 to 2061.
  const tide::TidePredictor predictor(model, request, 2440000.5, 2480000.5);
  std::vector<double> jds;
  for (const nlohmann::json& instant : j["instants"]) jds.push_back(instant["jd"].get<double>());
  ASSERT_EQ(jds.size(), 3u);
  const Arguments omit = argumentsAt(model, jds, tide::Nodal::omit, {});
  std::vector<std::complex<double>> z(model.size());
  size_t away = 0;
  for (size_t t = 0; t < jds.size(); ++t) {
    // Fills z with f e^{iu} for one instant. Below, the modulus gives f and the argument gives u
    // in radians, which is turned into degrees before comparing.
    predictor.exactFactors(jds[t], z);
    const nlohmann::json& rows = j["instants"][t]["constituents"];
    ASSERT_EQ(rows.size(), model.size());
    for (size_t k = 0; k < model.size(); ++k) {
      const nlohmann::json& row = rows[k];
      SCOPED_TRACE(row["name"].get<std::string>() + " at " + std::to_string(jds[t]));
      EXPECT_EQ(row["v0"].get<double>(), omit.V0[t * model.size() + k]);
      EXPECT_NEAR(row["f"].get<double>(), std::abs(z[k]), 1e-12);
      const double u = std::arg(z[k]) * 180 / M_PI;
      EXPECT_NEAR(std::remainder(row["u"].get<double>() - u, 360.0), 0, 1e-9);
      // Counts where the formulas' f is visibly different from the omit convention's. With none,
      // the test could not tell whether --nodal formulas had any effect.
      if (std::fabs(row["f"].get<double>() - omit.f[t * model.size() + k]) > 1e-3) ++away;
    }
  }
  EXPECT_GT(away, 0u);  // the formulas are not the satellites
}

TEST(CompareConventions, FourColumnsOfTheirOwnCallsAndTheFlag) {
  // compare works on the data files' constituents alone, so the indices must come from the model
  // without the library.
  const tide::ConstituentModel model = shippedModel(false);
  const double jd = tide::julianDay({2000, 7, 2});
  using T = tide::Nodal;
  // compare shows all the conventions at once, so it takes a latitude even from helixor-omit; only
  // the satellites column uses it.
  const Arguments sat = argumentsAt(model, {jd}, T::satellites, tide::Latitude{70}),
                  omit = argumentsAt(model, {jd}, T::omit, {}),
                  fixed = argumentsAt(model, {jd}, T::fixed, {});
  const tide::StandardFactors standard = tide::standardFactorsAt(jd);
  const auto rows = csvOf("helixor-omit compare --data " + kData +
                          " --date 2000/07/02 --latitude 70 --constituents "
                          "l2,n2,M1,J1,OO1,MF,S2,m4,MSM");
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0][9], "flag");
  for (size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    SCOPED_TRACE(row[1]);
    const size_t k = indexOf(model, row[0]);
    // The order is that of the output columns. Column c has its f at 1 + 2c and its u at 2 + 2c,
    // so fixed, with c = 2, is in 5 and 6; the formulas follow in 7 and 8, and the flag in 9.
    const Arguments* columns[] = {&sat, &omit, &fixed};
    std::vector<std::pair<double, double>> all;
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(std::stod(row[1 + 2 * c]), columns[c]->f[k]);
      EXPECT_EQ(std::stod(row[2 + 2 * c]), signedAngle(columns[c]->u[k]));
      all.push_back({columns[c]->f[k], columns[c]->u[k]});
    }
    // Zero means the constituent is not a standard one. Its formula cells are then blank, and it
    // adds no values to the comparison behind the flag.
    const int s = tide::standardNumberOf(row[0]);
    if (s) {
      const tide::StandardFactor& st = standard[static_cast<size_t>(s - 1)];
      EXPECT_EQ(std::stod(row[7]), st.f);
      EXPECT_EQ(std::stod(row[8]), signedAngle(st.u));
      all.push_back({st.f, st.u});
    } else {
      EXPECT_EQ(row[7], "");
      EXPECT_EQ(row[8], "");
    }
    // Recomputes the flag from every pair of conventions, not just neighbouring ones: f values of
    // 1.000, 1.008 and 1.016 are each within 0.01 of the next, but the outer two differ by 0.016
    // and set it. Angles are compared around the circle, so 359.8 and 0.1 are only 0.3 apart.
    bool f = false, u = false;
    for (auto [fa, ua] : all)
      for (auto [fb, ub] : all) {
        f = f || std::fabs(fa - fb) > 0.01;
        u = u || std::fabs(std::remainder(ua - ub, 360.0)) > 1;
      }
    EXPECT_EQ(row[9], f && u ? "f+u" : f ? "f" : u ? "u" : "");
  }
  // S2 has no latitude-dependent satellites: no flag; L2's satellites at 70 degrees north
  // move its f far from the omitted ones.
  EXPECT_EQ(rows[1].size(), 12u);
  for (const auto& row : rows) {
    if (row[0] == "S2") {
      EXPECT_EQ(row[9], "");
    }
    if (row[0] == "L2") {
      EXPECT_NE(row[9].find('f'), std::string::npos);
    }
  }
  TempDir dir;
  const RunResult text = run(
      dir, "helixor compare --data " + kData + " --date 2000/07/02 --latitude 45 --format text");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("SATELLITES AT LATITUDE 45"), std::string::npos);
}

TEST(TableOutputs, IdentityColumnsNamesAndURanges) {
  TempDir dir;
  // The rows named by the usual spellings keep the table's numbers and the data file's
  // names.
  const std::string table =
      "helixor table --data " + kData + " --from 2000/01/01 --to 2000/12/31 --latitude 50";
  const auto all = csvOf(table);
  // The names are given out of order, in mixed case and as aliases. The rows must come back in the
  // table's order with the file's names: RHO as RHO1, alpha2 as H1 and lam2 as LDA2.
  const auto some = csvOf(table + " --constituents lam2,RHO,alpha2,m2");
  ASSERT_EQ(some.size(), 5u);
  std::vector<std::string> names;
  for (size_t r = 1; r < some.size(); ++r) {
    names.push_back(some[r][1]);
    bool same = false;
    // Whole rows are compared as text, so choosing constituents may not alter a single digit or
    // renumber a row.
    for (const auto& row : all) same = same || row == some[r];
    EXPECT_TRUE(same) << some[r][1];
  }
  EXPECT_EQ(names, (std::vector<std::string>{"RHO1", "H1", "M2", "LDA2"}));
  for (const auto& row : std::vector(all.begin() + 1, all.end())) {
    // Column 3 is u, signed with 180 included, and column 4 is an angle in a full turn with 360
    // excluded.
    EXPECT_GT(std::stod(row[3]), -180) << row[1];
    EXPECT_LE(std::stod(row[3]), 180) << row[1];
    EXPECT_GE(std::stod(row[4]), 0) << row[1];
    EXPECT_LT(std::stod(row[4]), 360) << row[1];
    if (row[1] == "M2") {
      EXPECT_EQ(row[7], "255.555");
    }
    if (row[1] == "M2") {
      EXPECT_NEAR(std::stod(row[6]), 28.9841042, 1.5e-7);
    }
  }
  // orbitron: at N = 180 u is 0, as at N = 0, not 360; names by their aliases.
  const auto node = csvOf("orbitron table --node 0:360:180 --constituents M2,lam2,RHO");
  // The range 0:360:180 gives the nodes 0, 180 and 360; three constituents at each make nine rows
  // and the header. Rows 1 to 3 belong to the first node.
  ASSERT_EQ(node.size(), 10u);
  for (size_t r = 1; r < node.size(); ++r) {
    EXPECT_GT(std::stod(node[r][4]), -180);
    EXPECT_LE(std::stod(node[r][4]), 180);
    if (node[r][2] == "M2") {
      EXPECT_NEAR(std::stod(node[r][4]), 0, 1e-9) << node[r][0];
    }
  }
  EXPECT_EQ(node[2][2], "LDA2");
  EXPECT_EQ(node[3][2], "RHO1");
}

TEST(ConstituentCommandErrors, EachWithItsStatusAndMessageAndNoOutput) {
  TempDir dir;
  const std::string d = " --data " + kData;
  // The message is a fragment looked for anywhere in the error output, so wording around it can
  // change freely.
  struct Case {
    std::string commandLine;
    int status;
    std::string message;
  };
  // Status 64 is for a command line that is refused, 1 for a failure once the work has begun. The
  // latitude 5e-324 is turned away as an option, while 1e-300 is accepted and overflows in the
  // computation. The row limit counts constituents too: a minute step through 2000 is 366 * 1440 +
  // 1 = 527,041 instants, under a million, yet it is refused.
  const Case cases[] = {
      {"helixor arguments" + d + " --at 2000/01/01", 64, "--latitude is required"},
      {"helixor-omit arguments" + d + " --at 2000/01/01 --latitude 40", 64,
       "--latitude is for --nodal satellites alone"},
      {"helixor arguments" + d + " --at 2000/01/01 --nodal formulas --latitude 40", 64,
       "--latitude is for --nodal satellites alone"},
      {"helixor arguments" + d + " --at 2000/01/01 --nodal lunar", 64,
       "--nodal must be satellites, omit, fixed or formulas, not 'lunar'"},
      {"helixor-omit arguments" + d, 64, "give either --at or --from, --to and --step"},
      {"helixor-omit arguments" + d + " --at 2000/01/01 --step 1h", 64, "give either --at"},
      {"helixor-omit arguments" + d + " --at 2000-01-01T24:00Z", 64, "is not a time"},
      {"helixor-omit arguments" + d + " --at 2000-01-01T12:00", 64, "with the Z"},
      {"helixor-omit arguments" + d + " --at 2001-02-29T12:00Z", 64, "does not exist"},
      {"helixor-omit arguments" + d + " --at 2000/01/01,", 64, "--at: an empty time"},
      {"helixor-omit arguments" + d + " --at 2024-01-01,,2024-01-02", 64,
       "--at: an empty time in '2024-01-01,,2024-01-02'"},
      {"helixor-omit arguments" + d + " --at 2000/01/01 --constituents M2,,S2", 64,
       "--constituents: an empty name"},
      {"helixor-omit arguments" + d + " --at 1582-10-10", 64,
       "does not exist in the civil calendar"},
      {"helixor-omit arguments" + d + " --at 0000-01-01", 64, "years run from 1 to 9999"},
      {"helixor-omit arguments" + d + " --at 0000-01-01T00:00Z", 64, "outside the years 1 to 9999"},
      {"helixor-omit arguments" + d + " --at 0001-01-01T00:00+01:00", 64,
       "must lie in the years 1 to 9999"},
      {"helixor-omit compare" + d + " --date 1582/10/14 --latitude 50", 64,
       "does not exist in the civil calendar"},
      {"helixor-omit arguments" + d + " --from 2000/01/02 --to 2000/01/01 --step 1h", 64,
       "--to is before --from"},
      {"helixor-omit arguments" + d + " --from 2000/01/01 --to 2000/01/02 --step 0h", 64,
       "is not a duration"},
      {"helixor-omit arguments" + d + " --from 2000/01/01 --to 2000/01/02 --step 5y", 64,
       "is not a duration"},
      {"helixor-omit arguments" + d + " --from 2000/01/01 --to 2001/01/01 --step 1m", 64,
       "more than 1,000,000 rows"},
      {"helixor-omit arguments" + d + " --at 2000/01/01 --format text", 64, "csv or json"},
      {"helixor-omit arguments" + d + " --at 2000/01/01 --constituents M2,X9,lam2,Q7", 64,
       "no constituent of the data files is X9, Q7"},
      {"helixor-omit arguments --data nodata --at 2000/01/01", 1,
       "error 76 (path not found) reading nodata/TIDE3X.DAT"},
      {"helixor arguments" + d + " --at 2000/01/01 --latitude 1e-300", 1,
       "error 6 (overflow): f of 2Q1 at 2000-01-01T00:00:00Z is inf, not a finite number"},
      {"helixor table" + d + " --from 2000/01/01 --to 2000/12/31 --latitude 1e-300", 1,
       "error 6 (overflow) computing the case: V0, u and f of 2Q1 are not finite: the latitude "
       "1e-300 is too close to the equator"},
      {"helixor table" + d + " --from 2000/01/01 --to 2000/12/31 --latitude 1e-300 --format text",
       1, "V0, u and f of 2Q1 are not finite: the latitude 1e-300 is too close to the equator"},
      {"helixor table" + d + " --from 2000/01/01 --to 2000/12/31 --latitude 5e-324", 64,
       "--latitude 5e-324 is too close to the equator"},
      {"helixor table" + d + " --from 2000/01/01 --to 2000/12/31 --latitude 50 --constituents XX",
       64, "no constituent of the data files is XX"},
      {"helixor-omit yearly" + d + " --from-year 0 --to-year 3", 64, "not a year from 1 to 9999"},
      {"helixor-omit yearly" + d + " --from-year 2000 --to-year 1999", 64, "before --from-year"},
      {"helixor-omit yearly" + d + " --from-year 2000.5 --to-year 2001", 64, "not a year"},
      {"helixor-omit yearly" + d +
           " --from-year 2000 --to-year 2001 --nodal formulas "
           "--constituents M2,XX2",
       64, "XX2"},
      {"helixor-omit yearly" + d + " --from-year 2000 --to-year 2001 --nodal lunar", 64,
       "--nodal must be satellites, omit, fixed or formulas"},
      {"helixor-omit compare" + d + " --date 2000/01/01", 64, "--latitude is required"},
      {"helixor-omit compare" + d + " --latitude 10", 64, "--date is required"},
      {"helixor compare" + d + " --date 2000/01/01 --latitude 0", 64, "must not be 0"},
      {"helixor compare --data '' --date 2000/01/01 --latitude 10", 64, "--data needs a value"},
      {"orbitron table --date 2000/01/01 --constituents M2,EPS2", 64,
       "no standard constituent 'EPS2'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    // Every case asks for an output file in the one shared directory, so a refused command that
    // still created it is caught after the loop.
    const RunResult r = run(dir, c.commandLine + " --output out.csv");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The err file is the one that capturing the error output leaves behind; nothing else may remain
  // after all the cases.
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"err"})) << "no output file";
}

// arguments and yearly take the library file where the data directory has one and the data
// files' constituents alone where it has none, and say which set they gave; a library file
// that is there but cannot be read still fails.
TEST(ConstituentSets, TheLibraryFileIsOptionalAndTheOutputSaysWhichSetItIs) {
  TempDir dir;
  const std::string bare = dir.file("bare"), broken = dir.file("broken");
  for (const std::string& d : {bare, broken}) {
    // Only the two data files are copied, so neither directory has a library file at this point.
    ASSERT_EQ(
        runCommand("mkdir " + d + " && cp " + kData + "/TIDE3X.DAT " + kData + "/TIDE3Y.DAT " + d)
            .status,
        0);
  }
  // A directory under the library file's name exists but cannot be read as a file, which separates
  // a library that is unreadable from one that is absent.
  ASSERT_EQ(runCommand("mkdir " + broken + "/constituents-library.txt").status, 0);
  const tide::ConstituentModel files = shippedModel(false), library = shippedModel(true);
  // The sets must differ in size, or the row counts below could not show which one a command used.
  ASSERT_GT(library.size(), files.size());
  struct Case {
    std::string data, set;
    // Held by reference, so the models loaded above must outlive the cases.
    const tide::ConstituentModel& model;
  };
  for (const Case& c :
       {Case{bare, "data files", files}, Case{kData, "data files and library", library}}) {
    SCOPED_TRACE(c.data);
    const RunResult at = run(
        dir, "helixor-omit arguments --data " + c.data + " --at 2000-01-01T06:00Z --format json");
    ASSERT_EQ(at.status, 0) << at.err;
    const nlohmann::json a = nlohmann::json::parse(at.out);
    EXPECT_EQ(a["constituent_set"], c.set);
    const nlohmann::json& rows = a["instants"][0]["constituents"];
    ASSERT_EQ(rows.size(), c.model.size());
    // 6 h on January 1, 2000 is a quarter of a day before 2451545.0, which is 12 h.
    const Arguments core =
        argumentsAt(c.model, {2451545.0 - 0.25}, tide::Nodal::omit, std::nullopt);
    for (size_t i = 0; i < c.model.size(); ++i) {
      EXPECT_EQ(rows[i]["name"], c.model.identity(i).name);
      EXPECT_EQ(rows[i]["v0"].get<double>(), core.V0[i]) << c.model.identity(i).name;
    }
    const RunResult years = run(dir, "helixor-plain yearly --data " + c.data +
                                         " --from-year 2000 --to-year 2000 --format json");
    ASSERT_EQ(years.status, 0) << years.err;
    const nlohmann::json y = nlohmann::json::parse(years.out);
    EXPECT_EQ(y["constituent_set"], c.set);
    EXPECT_EQ(y["years"][0]["constituents"].size(), c.model.size());
  }
  // MSQM is the library file's alone.
  const RunResult lacking =
      run(dir, "helixor-omit arguments --data " + bare + " --at 2000/01/01 --constituents MSQM");
  // Without the library the name is simply unknown, so this is a refused command line (64) and not
  // a failed read (1).
  EXPECT_EQ(lacking.status, 64);
  EXPECT_NE(lacking.err.find("is MSQM"), std::string::npos) << lacking.err;
  for (const std::string command :
       {"arguments --at 2000/01/01", "yearly --from-year 2000 --to-year 2000"}) {
    // The unreadable library must stop both commands with a message naming the file; falling back
    // to the data files' set would give the user fewer constituents without a word.
    const RunResult r = run(dir, "helixor-omit " + command + " --data " + broken);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("constituents-library.txt"), std::string::npos) << r.err;
  }
  for (const std::string command : {"arguments", "yearly"}) {
    const RunResult help = run(dir, "helixor " + command + " --help");
    EXPECT_NE(help.out.find("constituent_set"), std::string::npos) << command;
    EXPECT_NE(help.out.find("\"data files and library\""), std::string::npos) << help.out;
    // The line break inside the quoted words is where the help text wraps, so rewording the help
    // before it can move the break and fail this check.
    EXPECT_NE(help.out.find("(\"data\nfiles\")"), std::string::npos) << help.out;
  }
}
