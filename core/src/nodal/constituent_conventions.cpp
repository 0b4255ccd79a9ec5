/*
 * Tabulates nodal corrections in two ways: V0 + u, u and f for each year of a range, and f and u
 * at one instant under three satellite treatments beside the standard formulas, flagged where they
 * disagree. Both get the model's values through forEachInstant, which computes them in passes and
 * hands them to a callback one instant at a time, in the order given. Angle helpers bring the
 * results to [0, 360) or (-180, 180] before they are stored.
 */
#include "helixor/core/nodal/constituent_conventions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/constituent_names.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/time/calendar.h"

namespace tide {

namespace {

// Instants computed at once (argumentsAt fills instants times constituents values).
constexpr size_t kInstantsPerPass = 512;

// each(t, V0, u, f) for every instant, with the spans of that instant's constituents.
template <class Each>
void forEachInstant(const ConstituentModel& model, std::span<const double> jds, Nodal treatment,
                    const LatitudeFactors& factors, Each&& each) {
  const size_t n = model.size();
  std::vector<double> V0, u, f;
  for (size_t first = 0; first < jds.size(); first += kInstantsPerPass) {
    // The last pass takes what remains: 1200 instants go as 512, 512 and 176.
    const size_t count = std::min(kInstantsPerPass, jds.size() - first);
    // The arrays are flat, instant after instant: constituent c at instant t of the pass is
    // element t * n + c.
    V0.assign(count * n, 0);
    u.assign(count * n, 0);
    f.assign(count * n, 0);
    argumentsAt(model, jds.subspan(first, count), treatment, factors, {V0, u, f});
    // The spans point into buffers the next pass overwrites, so the callback must copy what it
    // keeps.
    for (size_t t = 0; t < count; ++t)
      each(first + t, std::span<const double>(V0).subspan(t * n, n),
           std::span<const double>(u).subspan(t * n, n),
           std::span<const double>(f).subspan(t * n, n));
  }
}

std::string flagOf(const ConventionsRow& row) {
  std::vector<FactorPair> all(row.conventions.begin(), row.conventions.end());
  if (row.formulas) all.push_back(*row.formulas);
  bool f = false, u = false;
  for (const FactorPair& a : all)
    for (const FactorPair& b : all) {
      f = f || std::fabs(a.f - b.f) > 0.01;
      // The difference is taken the short way round: 179.8 and -179.9 are 359.7 apart, which
      // becomes -0.3 and raises no flag.
      u = u || std::fabs(signedDegrees(a.u - b.u)) > 1;
    }
  return f && u ? "f+u" : f ? "f" : u ? "u" : "";
}

}  // namespace

double turnDegrees(double degrees) {
  if (degrees >= 0 && degrees < 360) return degrees;
  // fmod keeps the sign of its argument: -390 gives -30, then 330.
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360;
  // A tiny negative remainder plus 360 is 360 itself.
  return r >= 360 ? 0 : r;
}

double signedDegrees(double degrees) {
  // The upper end is the one kept: 190 becomes -170, and -180 becomes 180.
  if (degrees > -180 && degrees <= 180) return degrees;
  const double r = turnDegrees(degrees);
  return r > 180 ? r - 360 : r;
}

std::string dataFileName(std::string_view spelling) {
  if (auto name = canonicalConstituentName(spelling)) return *name;
  std::string upper(spelling);
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// January 1 of 10000 is asked for as month 13 of 9999, which yearlyTable needs to end the year
// 9999. Any later year gives that same day.
double newYearJulianDay(int year) {
  return year > 9999 ? monthStartJulianDay(9999, 13) : monthStartJulianDay(year, 1);
}

YearlyTable yearlyTable(const ConstituentModel& model, int firstYear, int lastYear,
                        std::span<const size_t> rows, Nodal treatment,
                        const LatitudeFactors& factors, std::span<const int> standard) {
  // A non-empty `standard` selects the formulas and must run parallel to `rows`. Its values index
  // the standard factors from 0, unlike the numbers from 1 that conventionsAt gets by name.
  const bool formulas = !standard.empty();
  YearlyTable table;
  std::vector<double> jds;  // January 1 and the middle of each year
  for (int y = firstYear; y <= lastYear; ++y) {
    table.startJd.push_back(newYearJulianDay(y));
    table.middleJd.push_back((newYearJulianDay(y) + newYearJulianDay(y + 1)) / 2);
    // Two instants per year, so instant t belongs to year t / 2, even t being its start and odd t
    // its middle.
    jds.push_back(table.startJd.back());
    jds.push_back(table.middleJd.back());
  }
  table.years.resize(table.startJd.size());
  std::vector<double> startV0(model.size());
  forEachInstant(
      model, jds, formulas ? Nodal::omit : treatment, factors,
      [&](size_t t, auto V0, auto u, auto f) {
        std::vector<YearlyValue>& year = table.years[t / 2];
        if (t % 2 == 0) {
          // Kept for the middle instant, which comes next: a yearly value joins V0 of January 1
          // with u and f of mid-year.
          std::copy(V0.begin(), V0.end(), startV0.begin());
          return;
        }
        if (!formulas) {
          for (size_t c : rows)
            year.push_back({c, turnDegrees(startV0[c] + u[c]), signedDegrees(u[c]), f[c]});
          return;
        }
        // Here the model supplies V0 alone; its own u and f are not used.
        const StandardFactors atMiddle = standardFactorsAt(jds[t]);
        for (size_t k = 0; k < rows.size(); ++k) {
          const size_t s = static_cast<size_t>(standard[k]);
          year.push_back({rows[k], turnDegrees(startV0[rows[k]] + atMiddle[s].u),
                          signedDegrees(atMiddle[s].u), atMiddle[s].f});
        }
      });
  return table;
}

std::vector<ConventionsRow> conventionsAt(const ConstituentModel& model, double jd,
                                          Latitude latitude, std::span<const size_t> rows) {
  std::vector<ConventionsRow> out(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) out[k].constituent = rows[k];
  const double jds[] = {jd};
  const Nodal treatments[] = {Nodal::satellites, Nodal::omit, Nodal::fixed};
  // The position in `treatments` is also the place in row.conventions, and just the first
  // treatment is given the latitude.
  for (size_t t = 0; t < 3; ++t)
    forEachInstant(model, jds, treatments[t],
                   factorsOf(treatments[t], t == 0 ? std::optional(latitude) : std::nullopt),
                   [&](size_t, auto, auto u, auto f) {
                     for (ConventionsRow& row : out)
                       row.conventions[t] = {f[row.constituent], signedDegrees(u[row.constituent])};
                   });
  const StandardFactors standard = standardFactorsAt(jd);
  for (ConventionsRow& row : out) {
    // Numbers count from 1; 0 means no standard formula, and the row's formulas then stay empty.
    const int s = standardNumberOf(dataFileName(model.identity(row.constituent).name));
    if (s)
      row.formulas = FactorPair{standard[static_cast<size_t>(s - 1)].f,
                                signedDegrees(standard[static_cast<size_t>(s - 1)].u)};
    row.flag = flagOf(row);
  }
  return out;
}

}  // namespace tide
