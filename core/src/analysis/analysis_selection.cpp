/*
 * Chooses which constituents a record of a given length can separate by the Rayleigh criterion.
 * Candidates are ranked by catalogue amplitude and taken greedily: one is kept if its speed lies
 * far enough from zero and from those already kept, and is otherwise inferred from a kept
 * neighbour or refused. Mains and compounds share one index range, mains first. Shortfalls
 * accepted within the tolerance are recorded in the selection, and toleranceNote words them for
 * the user.
 */
#include "helixor/core/analysis/analysis_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <string>

namespace tide {

namespace {

struct CatalogueTerm {
  std::string_view name;
  double amplitude;  // |Hs1| of the main term, metres
};

// The main terms of data/cte1973.txt that the data files' main lines name (their
// column 42 on); SA the catalogue's annual term 056.554, M3 of degree 3.
constexpr CatalogueTerm kCatalogue[] = {
    {"SA", 4.92e-03},     {"SSA", 3.1000e-02},  {"MSM", 6.7300e-03},  {"MM", 3.5180e-02},
    {"MSF", 5.8300e-03},  {"MF", 6.6630e-02},   {"MTM", 1.2760e-02},  {"MSQM", 2.0400e-03},
    {"2Q1", 6.6400e-03},  {"SIG1", 8.0200e-03}, {"Q1", 5.0200e-02},   {"RHO1", 9.5400e-03},
    {"O1", 2.6221e-01},   {"TAU1", 3.4300e-03}, {"BET1", 1.9400e-03}, {"M1", 2.0620e-02},
    {"CHI1", 3.9400e-03}, {"PI1", 7.1400e-03},  {"P1", 1.2203e-01},   {"K1", 3.6878e-01},
    {"PSI1", 2.9300e-03}, {"PHI1", 5.2500e-03}, {"THE1", 3.9500e-03}, {"J1", 2.0620e-02},
    {"SO1", 3.4200e-03},  {"OO1", 1.1290e-02},  {"UPS1", 2.1600e-03}, {"EPS2", 4.6700e-03},
    {"2N2", 1.6010e-02},  {"MU2", 1.9320e-02},  {"N2", 1.2099e-01},   {"NU2", 2.2980e-02},
    {"GAM2", 1.9000e-03}, {"H1", 2.1800e-03},   {"M2", 6.3192e-01},   {"H2", 1.9200e-03},
    {"MKS2", 7.2000e-04}, {"LDA2", 4.6600e-03}, {"L2", 1.7860e-02},   {"T2", 1.7200e-02},
    {"S2", 2.9400e-01},   {"R2", 2.4600e-03},   {"K2", 7.9960e-02},   {"ETA2", 4.4700e-03},
    {"M3", 7.6500e-03},
};

// Compounds, whose indices follow the mains, get no amplitude here, so they can be neither
// inferred nor a reference.
std::optional<double> mainAmplitude(const ConstituentModel& model, size_t i) {
  if (i >= model.mains.size()) return std::nullopt;
  return catalogueAmplitude(model.identity(i).name);
}

// A number in words: at most `digits` significant digits, no trailing zeros.
std::string shortest(double x, int digits = 6) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, x);
  return text;
}

}  // namespace

std::optional<double> catalogueAmplitude(std::string_view name) {
  for (const CatalogueTerm& t : kCatalogue)
    if (t.name == name) return t.amplitude;
  return std::nullopt;
}

// One descending scale for the whole model: a main in the catalogue ranks by its amplitude, above
// 0, a main outside it at -1, and compounds between -3 and -2, so mains are considered before
// compounds.
double selectionRank(const ConstituentModel& model, size_t i) {
  if (i < model.mains.size()) {
    const std::optional<double> a = mainAmplitude(model, i);
    return a ? *a : -1.0;
  }
  const double m2 = *catalogueAmplitude("M2");
  double product = 1;
  for (const CompoundComponent& c : model.compounds.at(i - model.mains.size()).components) {
    const std::optional<double> a =
        catalogueAmplitude(model.identity(static_cast<size_t>(c.main)).name);
    if (!a) return -2.0 - 1.0;
    // Twice M2 gives a product of 1 and rank -2.5; M2 with S2 gives 0.294 / 0.63192 = 0.465 and
    // rank -2.68. The absolute value lets a negative coefficient weaken the product just as a
    // positive one does.
    product *= std::pow(*a / m2, std::fabs(c.coefficient));
  }
  return -2.0 - 1.0 / (1.0 + product);
}

Selection selectConstituents(const ConstituentModel& model, std::span<const size_t> candidates,
                             double durationHours, double rayleigh, bool infer) {
  if (!(std::isfinite(durationHours) && durationHours > 0))
    throw std::invalid_argument("the record's length must be positive and finite");
  if (!(std::isfinite(rayleigh) && rayleigh > 0))
    throw std::invalid_argument("the Rayleigh factor must be positive and finite");
  std::vector<size_t> order;
  if (candidates.empty()) {
    order.resize(model.size());
    std::iota(order.begin(), order.end(), size_t{0});
  } else {
    for (size_t c : candidates) {
      if (c >= model.size()) throw std::invalid_argument("a candidate constituent is out of range");
      // A repeated candidate must go: it would later stand at distance 0 from its own kept copy
      // and be inferred from itself or refused.
      if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
    }
  }
  std::vector<double> rank(model.size()), speed(model.size());
  for (size_t c : order) {
    rank[c] = selectionRank(model, c);
    speed[c] = model.identity(c).speed;
  }
  // Strongest first, because a kept constituent is not dropped later; equal ranks follow the
  // model's order, so the order of the candidates does not matter.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return rank[a] != rank[b] ? rank[a] > rank[b] : a < b;
  });
  // M2 and S2 differ by about 1.016 degrees per hour, so with a factor of 1 they need about 354
  // hours to drift 360 degrees apart, a little less with the tolerance.
  const double asked = rayleigh * 360.0, needed = asked * (1 - kRayleighTolerance);
  Selection s;
  for (size_t c : order) {
    // The smallest of |speed difference| * T over Z0 and the kept ones, against R * 360.
    double least = std::fabs(speed[c]) * durationHours;
    std::optional<size_t> nearest;
    for (size_t k : s.chosen) {
      const double apart = std::fabs(speed[c] - speed[k]) * durationHours;
      least = std::min(least, apart);
      if (apart >= needed) continue;
      if (!nearest || std::fabs(speed[c] - speed[k]) < std::fabs(speed[c] - speed[*nearest]))
        nearest = k;
    }
    if (least >= needed) {
      s.chosen.push_back(c);
      if (least < asked) {
        s.withinTolerance.push_back(c);
        s.largestShortfall = std::max(s.largestShortfall, 1 - least / asked);
      }
      continue;
    }
    const std::optional<double> own = mainAmplitude(model, c);
    const std::optional<double> ref = nearest ? mainAmplitude(model, *nearest) : std::nullopt;
    // Over 720 hours K2 gains only about 59 degrees on S2, so it can be inferred from a kept S2
    // with ratio 0.07996 / 0.294 = 0.272. A candidate too close to Z0 alone has no nearest and is
    // refused.
    if (infer && own && ref && model.identity(c).k[0] == model.identity(*nearest).k[0]) {
      s.inferred.push_back(
          {.constituent = c, .reference = *nearest, .ratio = *own / *ref, .phaseDifference = 0});
    } else {
      s.refused.push_back(c);
    }
  }
  if (s.chosen.empty()) {
    const std::string length = shortest(durationHours);
    std::string message = "a record of " + length + (length == "1" ? " hour" : " hours") +
                          " separates no constituent by the Rayleigh criterion with factor " +
                          shortest(rayleigh);
    if (!order.empty()) {
      // The fastest candidate comes nearest to being separated from Z0.
      const size_t fastest = *std::max_element(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::fabs(speed[a]) < std::fabs(speed[b]);
      });
      // With a speed of 0 the division would fail, and no length would be enough.
      if (speed[fastest] != 0)
        message += ": the fastest, " + model.identity(fastest).name + ", needs " +
                   shortest(needed / std::fabs(speed[fastest])) + " hours";
    }
    throw std::invalid_argument(message);
  }
  return s;
}

std::string toleranceNote(const ConstituentModel& model, const Selection& selection) {
  if (selection.withinTolerance.empty()) return "";
  std::string names;
  for (size_t c : selection.withinTolerance)
    names += (names.empty() ? "" : ", ") + model.identity(c).name;
  // A shortfall of 0.004 prints as 0.4; it is the largest among the names, not each one's own.
  return names + " kept: the record is up to " + shortest(100 * selection.largestShortfall, 2) +
         " % shorter than the Rayleigh criterion asks to separate " +
         (selection.withinTolerance.size() == 1 ? "it" : "them") + " (" +
         shortest(100 * kRayleighTolerance, 2) + " % allowed)";
}

}  // namespace tide
