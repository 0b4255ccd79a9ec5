/*
 * Works out one case: its elements, its latitude factors and a row of V0, u and f for each
 * constituent. One form of computeCase runs the arguments table over the data files, another uses
 * a model already in memory, and the one taking a directory opens the files and hands over to the
 * first. Both calculations start with caseOf, which checks the request, and end with identify and
 * then checkFinite, so a result is returned only if its rows are finite. The interval helpers turn
 * dates into the Julian days that a request carries.
 */
#include "helixor/core/constituents/case.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "helixor/core/astro/angles.h"
#include "helixor/core/astro/degrees.h"
#include "helixor/core/astro/elements_at.h"
#include "helixor/core/constituents/constituent_passes.h"
#include "helixor/core/constituents/constituent_table.h"
#include "helixor/core/errors.h"
#include "model_arguments.h"

namespace tide {

// An inclusive end date counts as a whole day, so the interval closes at the start of the next
// one. Days 100 to 102 inclusive give an end of 103 and a middle of 101.5; exclusive they give 102
// and 101.
CaseInterval caseIntervalOfDays(double startJd, double endDateJd, IntervalEnd rule) {
  const bool inclusive = rule == IntervalEnd::inclusive;
  CaseInterval iv;
  iv.startJd = startJd;
  iv.endJd = inclusive ? endDateJd + 1 : endDateJd;
  const double d = iv.endJd - iv.startJd;
  // Written as a negated comparison so that NaN fails too. One and the same date is a full day
  // when inclusive and an interval of length 0 when exclusive, and both are accepted.
  if (!(d >= (inclusive ? 1 : 0)))
    throw std::invalid_argument("the end date is before the start date");
  iv.middleJd = (iv.startJd + iv.endJd) / 2;
  return iv;
}

CaseInterval caseInterval(const CalendarDate& start, const CalendarDate& end, IntervalEnd rule,
                          Calendar calendar) {
  const double startJd = julianDay(start, calendar);
  // The start date settles which calendar civil means, and the end date is then read in that same
  // calendar, even if the interval runs across the change between the two.
  if (calendar == Calendar::civil)
    calendar = isJulianCalendarDate(start, calendar) ? Calendar::julian : Calendar::gregorian;
  return caseIntervalOfDays(startJd, julianDay(end, calendar), rule);
}

void checkLatitude(Latitude latitude) {
  const double phi = latitude.degrees;
  if (!std::isfinite(phi)) throw std::invalid_argument("latitude is not a number of degrees");
  if (!(phi >= -90 && phi <= 90))
    throw std::invalid_argument("latitude must lie in -90 to 90 degrees");
  // The equator has an exception of its own. A latitude just beside it passes here, and
  // checkFinite reports it if its factors make the rows overflow.
  if (trig::sinDeg(phi) == 0) throw LatitudeAtEquator();
}

// A latitude is required where the factors depend on it and refused where it would have no effect,
// so a caller is never left thinking that it was used.
LatitudeFactors factorsOf(Nodal treatment, const std::optional<Latitude>& latitude) {
  switch (treatment) {
    case Nodal::satellites:
      if (!latitude)
        throw std::invalid_argument(
            "latitude: the station's latitude is needed with the latitude factors");
      checkLatitude(*latitude);
      return latitudeFactors(latitude->degrees);
    case Nodal::omit:
    case Nodal::fixed:
    case Nodal::formulas:
      if (latitude)
        throw std::invalid_argument(std::string("latitude: not used with the treatment ") +
                                    satellitesKey(treatment));
      // Omit and formulas get default factors, since markedRatio reads factors under neither of
      // them.
      return treatment == Nodal::fixed ? fixedLatitudeFactors() : LatitudeFactors{};
  }
  return {};
}

ElementsInDegrees inDegrees(const ElementsRecord& e) {
  return ElementsInDegrees{
      .s = elementDegrees(e.s),
      .h = elementDegrees(e.h),
      .p = elementDegrees(e.p),
      .p1 = elementDegrees(e.p1),
      .N = elementDegrees(e.N),
      .w = elementDegrees(e.w),
      .i = elementDegrees(e.i),
      .I = elementDegrees(e.I),
      .nu = elementDegrees(e.nu),
      .xi = elementDegrees(e.xi),
      .nuPrime = elementDegrees(e.nuPrime),
      .nuDoublePrime = elementDegrees(e.nuDoublePrime),
      .QU = elementDegrees(e.QU),
      .R = elementDegrees(e.R),
  };
}

namespace {

// Without a precision to_chars writes the fewest digits that read back as the same double, at most
// 24 characters, so the buffer of 32 is enough.
std::string shortest(double v) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

// Throws NonFiniteCase naming the first row whose numbers are not finite, and why.
void checkFinite(const CaseResult& r) {
  for (const ConstituentRow& row : r.rows) {
    if (std::isfinite(row.V0) && std::isfinite(row.u) && std::isfinite(row.f)) continue;
    std::string why;
    // The latitude is blamed only if it entered the factors and R1 is at least 1e6 in size; the
    // negated comparison also catches an R1 that is NaN. Otherwise the data record is named as the
    // cause.
    if (r.request.treatment == Nodal::satellites && r.request.latitude &&
        !(std::fabs(r.factors.R1) < 1e6))
      why = "the latitude " + shortest(r.request.latitude->degrees) +
            " is too close to the equator: its latitude factor R1 = " + shortest(r.factors.R1) +
            " makes them overflow";
    else
      why = "a number of its record in the data files is too large";
    throw NonFiniteCase("V0, u and f of " + row.name + " are not finite: " + why);
  }
}

// The multipliers, speed and Doodson number of every row from the model of its files.
void identify(CaseResult& r, const ConstituentModel& model) {
  // Rows and model are matched by position alone, so the rows must be in the model's order, mains
  // before compounds. The shorter of the two ends the loop.
  for (size_t i = 0; i < r.rows.size() && i < model.size(); ++i) {
    const ConstituentIdentity id = model.identity(i);
    r.rows[i].doodson = id.k;
    r.rows[i].speed = id.speed;
    r.rows[i].doodsonNumber = id.doodson;
  }
}

// The arguments table forms u and f from the data files' satellites alone.
void requireSatellites(const CaseRequest& request) {
  if (!usesSatellites(request.treatment))
    throw std::invalid_argument(
        "the arguments table takes u and f from the satellites: satellites, omit or fixed, not "
        "formulas");
}

// A case's request, factors and elements, its rows still to come; e its elements in radians.
CaseResult caseOf(const CaseRequest& request, ElementsRecord& e) {
  // The treatment is checked before any work is done. The elements leave twice: in radians through
  // e for the calculation, and in degrees within the result.
  requireSatellites(request);
  CaseResult r;
  r.request = request;
  r.factors = factorsOf(request.treatment, request.latitude);
  e = elementsAt(request.interval.instants());
  r.elements = inDegrees(e);
  return r;
}

}  // namespace

CaseResult computeCase(const CaseRequest& request, tidefile::DataFiles& files,
                       const TableLimits& limits) {
  ElementsRecord e;
  CaseResult r = caseOf(request, e);
  // The table is computed before the model is read, so a fault in the files is first met by the
  // table's own reading.
  const ArgumentsTable table =
      computeArgumentsTable(files, e, request.treatment, r.factors, limits);
  r.mainCount = table.mainCount;
  r.rows.reserve(table.rows.size());
  // The identity fields are left empty here and are filled by identify below.
  for (const NumberedConstituent& row : table.rows)
    r.rows.push_back(ConstituentRow{.number = row.number,
                                    .name = unpaddedName(row.constituent.name),
                                    .V0 = row.constituent.V0,
                                    .u = row.constituent.u,
                                    .f = row.constituent.f,
                                    .doodson = {},
                                    .speed = 0,
                                    .doodsonNumber = {}});
  // The identities from the same files as numbers, once the table has read them whole.
  identify(r, readConstituentModel(files));
  checkFinite(r);
  return r;
}

CaseResult computeCase(const CaseRequest& request, const std::string& dataDirectory) {
  tidefile::DirectoryFiles files(dataDirectory);
  return computeCase(request, files);
}

// Needs no files: the model gives both the terms of the calculation and the identities. Rows are
// numbered from 1 through the mains and on through the compounds.
CaseResult computeCase(const CaseRequest& request, const ConstituentModel& model) {
  ElementsRecord e;
  CaseResult r = caseOf(request, e);
  const size_t n = model.size();
  std::vector<double> V0(n), u(n), f(n);
  // tau at 0 h of the start, as the main-constituent pass takes it.
  const double tau = trig::reduce2Pi(trig::kTwoPi - e.s + e.h + trig::kTwoPi);
  argumentsOfElements(model, e, tau, request.treatment, r.factors, V0.data(), u.data(), f.data());
  r.mainCount = static_cast<int>(model.mains.size());
  r.rows.reserve(n);
  for (size_t i = 0; i < n; ++i)
    r.rows.push_back(ConstituentRow{
        .number = static_cast<int>(i) + 1,
        .name = unpaddedName(i < model.mains.size() ? model.mains[i].name
                                                    : model.compounds[i - model.mains.size()].name),
        .V0 = V0[i],
        .u = u[i],
        .f = f[i],
        .doodson = {},
        .speed = 0,
        .doodsonNumber = {}});
  identify(r, model);
  checkFinite(r);
  return r;
}

}  // namespace tide
