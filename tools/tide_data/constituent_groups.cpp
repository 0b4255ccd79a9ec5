/*
 * Derives one constituent's record from the catalogue terms that share its tau, s and h
 * multipliers. The term with the constituent's own multipliers sets the phase offset and the
 * amplitude that satellite ratios are divided by, so it is found before the group is walked.
 * Conventional and radiational constituents return early with no satellites. Sign and parity go
 * into quarter turns, which keeps each ratio positive.
 */
#include "tools/tide_data/constituent_groups.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "helixor/core/constituents/main_constituents.h"
#include "tools/tide_data/latitude_functions.h"

using tide::LatitudeFactors;
using tide::latitudeFactors;

namespace {

// Quarter turns q with cos(x + q pi/2) = trig(x), trig being cos for an even degree + order
// and sin for an odd one, times the sign of the amplitude and of the function's orientation.
int quarterTurnsOfTerm(const CatalogueTerm& t) {
  const bool odd = (t.degree + t.order()) % 2 == 1;
  const bool negative = t.amplitude * classicalOrientation(t.degree, t.order()) < 0;
  // Since sin x = cos(x - pi/2), an odd term is one turn back, and a negative sign adds two.
  // Degree 2, order 1 has orientation -1: a negative amplitude gives -1 + 0 + 4 = 3 turns, a
  // positive one (-1 + 2 + 4) % 4 = 1.
  return ((odd ? -1 : 0) + (negative ? 2 : 0) + 4) % 4;
}

double factorOf(int order, const LatitudeFactors& f) {
  return order == 1 ? f.R1 : f.R2;
}

[[noreturn]] void fail(const WantedMain& w, const std::string& what) {
  throw std::runtime_error(w.name + " " + w.doodson + ": " + what);
}

}  // namespace

double markedRatioScale(int order) {
  if (order != 1 && order != 2) throw std::invalid_argument("marks exist for orders 1 and 2");
  // The ratio of the oriented functions is a constant times the program's factor; take it at
  // one latitude and make sure it is the same elsewhere.
  auto scaleAt = [&](double phi) {
    double w3 = classicalOrientation(3, order) * normalisedLatitudeFunction(3, order, phi);
    double w2 = classicalOrientation(2, order) * normalisedLatitudeFunction(2, order, phi);
    return w3 / (w2 * factorOf(order, latitudeFactors(phi)));
  };
  const double scale = scaleAt(10);
  // The equator is not sampled: there the degree-2 function of order 1 is zero and would be
  // divided by.
  for (double phi : {-63.0, -20.0, 41.0, 75.0}) {
    if (std::fabs(scaleAt(phi) / scale - 1) > 1e-9)
      throw std::logic_error("latitude factor is not a ratio of the latitude functions");
  }
  if (!(scale > 0)) throw std::logic_error("latitude factor has the wrong orientation");
  return scale;
}

MainConstituent deriveMainConstituent(const WantedMain& wanted,
                                      const std::vector<CatalogueTerm>& catalogue) {
  MainConstituent c;
  c.name = wanted.name;
  c.k = doodsonMultipliers(wanted.doodson);
  for (const CatalogueTerm& t : catalogue) {
    if (t.k == c.k) {
      // The scan runs through the whole catalogue, so a duplicate stops the derivation instead of
      // the first match winning.
      if (c.mainTerm) fail(wanted, "two catalogue terms with this Doodson number");
      c.mainTerm = t;
    }
  }
  if (wanted.conventional) {
    c.conventional = true;
    // mainConstituentLines and derivationReport test mainTerm before conventional, so a term kept
    // here would be printed in place of the label.
    c.mainTerm.reset();
    for (const CatalogueTerm& t : catalogue) {
      if (sameGroup(t.k, c.k)) c.leftOut.push_back({t, LeftOutReason::conventional});
    }
    return c;
  }
  if (wanted.radiational) {
    if (c.mainTerm) fail(wanted, "marked radiational but the catalogue has a term");
    c.quarterTurns = 2;  // V0 is the hour angle of the mean Sun, T = tau + s - h + 1/2
    for (const CatalogueTerm& t : catalogue) {
      if (sameGroup(t.k, c.k)) c.leftOut.push_back({t, LeftOutReason::noMainTerm});
    }
    return c;
  }
  if (!c.mainTerm) fail(wanted, "no catalogue term with this Doodson number");
  const CatalogueTerm& main = *c.mainTerm;
  c.quarterTurns = quarterTurnsOfTerm(main);

  for (const CatalogueTerm& t : catalogue) {
    if (!sameGroup(t.k, c.k) || t.k == c.k) continue;
    // Tested before the degrees are compared, so a term this small cannot make the derivation
    // fail.
    if (std::fabs(t.amplitude) < kAmplitudeCutOff) {
      c.leftOut.push_back({t, LeftOutReason::belowCutOff});
      continue;
    }
    Satellite s;
    s.term = t;
    s.dp = t.k[3] - main.k[3];
    s.dN = t.k[4] - main.k[4];
    s.dp1 = t.k[5] - main.k[5];
    // The phase is relative to the main term: main 3 and satellite 1 give (1 - 3 + 4) % 4 = 2,
    // half a cycle. The + 4 is needed because % keeps a negative sign.
    s.quarterTurns = (quarterTurnsOfTerm(t) - c.quarterTurns + 4) % 4;
    s.ratio = std::fabs(t.amplitude / main.amplitude);
    if (t.degree != main.degree) {
      if (main.degree == 2 && t.degree == 3 && t.order() == 0) {
        c.leftOut.push_back({t, LeftOutReason::longPeriodDegree3});
        continue;
      }
      if (main.degree != 2 || t.degree != 3)
        fail(wanted, "degree " + std::to_string(t.degree) + " term " + t.doodson +
                         " in a group of degree " + std::to_string(main.degree));
      s.mark = t.order() == 1 ? LatitudeMark::r1 : LatitudeMark::r2;
      // The main term is of degree 2 here and the satellite of degree 3, so the bare amplitude
      // ratio lacks the ratio of their latitude functions. This constant supplies the part that R1
      // or R2 does not.
      s.ratio *= markedRatioScale(t.order());
    }
    c.satellites.push_back(s);
  }
  // Stable, so satellites of equal ratio keep the catalogue's order and the written file stays
  // reproducible.
  std::stable_sort(c.satellites.begin(), c.satellites.end(),
                   [](const Satellite& a, const Satellite& b) {
                     bool am = a.mark != LatitudeMark::none, bm = b.mark != LatitudeMark::none;
                     if (am != bm) return !am;
                     return a.ratio > b.ratio;
                   });
  return c;
}
