// A case in one call: the arguments table of a date interval, with the elements it was
// made from. Every angle a caller sees is in degrees (V0, u, the elements), f is
// dimensionless, instants are Julian days (UT; 0 h of a date ends in .5). Radians only
// inside the library.
//
//   tide::CaseResult r = tide::computeCase(
//       {.interval = tide::caseInterval({2000, 1, 1}, {2000, 2, 1}, tide::IntervalEnd::exclusive),
//        .treatment = tide::Nodal::satellites,
//        .latitude = tide::Latitude{50}},
//       "data");
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "helixor/core/astro/elements.h"
#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/nodal/latitude_factors.h"
#include "helixor/core/time/calendar.h"

namespace tide {

// Where an interval given by two dates ends: at 0 h of the end date (exclusive, the
// interval is at least 0 days long) or at the end of that day (inclusive, at least 1 day).
enum class IntervalEnd { exclusive, inclusive };

// The rules a case of each treatment is computed under, as the arguments table has always
// been made with it: latitude factors over an interval that ends at 0 h of the end date,
// omitted or fixed factors over one that ends after the end day.
struct CaseConvention {
  Nodal treatment = Nodal::satellites;
  IntervalEnd intervalEnd = IntervalEnd::exclusive;

  constexpr bool takesLatitude() const { return treatment == Nodal::satellites; }
};

// The convention of a treatment.
constexpr CaseConvention caseConventionOf(Nodal treatment) {
  switch (treatment) {
    case Nodal::omit:
      return {Nodal::omit, IntervalEnd::inclusive};
    case Nodal::fixed:
      return {Nodal::fixed, IntervalEnd::inclusive};
    case Nodal::satellites:
    case Nodal::formulas:  // no table's: helixor's rules
      break;
  }
  return {Nodal::satellites, IntervalEnd::exclusive};
}

// The instants of a case (Julian days, UT): V0 and s, h, p, p1 are taken at the start, u, f
// and N, w, i at the middle.
struct CaseInterval {
  double startJd = 0;
  double endJd = 0;  // the instant the interval ends
  double middleJd = 0;
  CaseInstants instants() const { return {.startJd = startJd, .middleJd = middleJd}; }
};

// The interval from 0 h of the start date to the end date under `end`'s rule; the end date
// is read in the start date's calendar (the civil rule decides it from the start date unless
// `calendar` names one). Any length the arithmetic holds is taken. Throws
// std::invalid_argument, in words, for a date the calendar does not have, a year outside 1
// to 9999 or an end before the start.
CaseInterval caseInterval(const CalendarDate& start, const CalendarDate& end, IntervalEnd rule,
                          Calendar calendar = Calendar::civil);
// The same from the Julian days of 0 h of the two dates.
CaseInterval caseIntervalOfDays(double startJd, double endDateJd, IntervalEnd rule);

// A station's latitude in degrees, north positive; a type of its own so that it cannot
// take the place of another number.
struct Latitude {
  double degrees = 0;
};

// Throws std::invalid_argument unless the latitude lies in -90 to 90 degrees and is finite,
// and LatitudeAtEquator (a std::domain_error) at 0 and wherever its sine is 0 (below about
// 1e-322 degrees), where R1 has no value. Messages start with "latitude".
void checkLatitude(Latitude latitude);

// The latitude factors of a convention: R1, R2 of the latitude for satellites (the latitude
// is then required: std::invalid_argument without it), the fixed factors for fixed, zeros
// for omit and formulas (where a latitude is refused: std::invalid_argument).
LatitudeFactors factorsOf(Nodal treatment, const std::optional<Latitude>& latitude);

struct CaseRequest {
  CaseInterval interval;
  Nodal treatment = Nodal::satellites;  // satellites, omit or fixed (std::invalid_argument
                                        // for formulas)
  std::optional<Latitude> latitude;     // with satellites only
};

// The elements record in degrees: the mean elements (s, h, p, p1 at the start instant, N,
// w, i at the middle) and the lunar-orbit angles derived from them (see elements.h).
struct ElementsInDegrees {
  double s, h, p, p1, N, w, i;
  double I, nu, xi, nuPrime, nuDoublePrime, QU, R;
};
// Converted field by field with elementDegrees (degrees.h), as every output shows them.
ElementsInDegrees inDegrees(const ElementsRecord& e);

// One row of the arguments table.
struct ConstituentRow {
  int number = 0;    // 1, 2, ... in table order (mains first, then the compounds)
  std::string name;  // the data file's name, its padding blanks on the right dropped
  double V0 = 0;     // equilibrium argument at the start instant, degrees in [0, 360)
  double u = 0;      // nodal correction at the middle instant, degrees
  double f = 1;      // node factor at the middle instant
  // The constituent's multipliers of tau, s, h, p, N', p1 (a compound's combined from its
  // components'), its speed in degrees per mean solar hour and its Doodson number
  // "255.555" (empty where a multiplier has no digit), as constituent_model.h gives them.
  DoodsonMultipliers doodson{};
  double speed = 0;
  std::string doodsonNumber;
};

struct CaseResult {
  CaseRequest request;
  LatitudeFactors factors;     // as factorsOf gives them
  ElementsInDegrees elements;  // of request.interval's instants
  std::vector<ConstituentRow> rows;
  int mainCount = 0;  // rows from TIDE3X.DAT; the rest are its compounds from TIDE3Y.DAT
};

// The whole case: the elements at the interval's instants (elementsAt), the factors of the
// treatment, then the main constituents of TIDE3X.DAT (satellite method) and the compounds
// of TIDE3Y.DAT, both read from `files`, held to `limits` (nothing by default). Throws
// std::invalid_argument for a latitude the treatment refuses or lacks, LatitudeAtEquator at
// latitude 0, DataFileError, DataFileDamaged, TableFull and ArithmeticOverflow from the
// data files (see computeArgumentsTable),
// and NonFiniteCase when a V0, u or f would not be finite (no result holds an infinity or
// a NaN).
CaseResult computeCase(const CaseRequest& request, tidefile::DataFiles& files,
                       const TableLimits& limits = {});
// The same with the files of a directory, by their exact names (DirectoryFiles).
CaseResult computeCase(const CaseRequest& request, const std::string& dataDirectory);
// The same from data files read once into a model (readConstituentModel), for many cases
// of the same files: the same arithmetic in the same order, so the same bits as reading the
// files, but with no text read again. Like the files, the model holds any number of rows.
CaseResult computeCase(const CaseRequest& request, const ConstituentModel& model);

}  // namespace tide
