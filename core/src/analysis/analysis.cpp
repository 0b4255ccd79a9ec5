/*
 * Fits a mean level, an optional trend and a cosine and sine pair per constituent to one or more
 * series by least squares, with amplitudes, phases and confidence intervals. ExactArguments turns
 * times into V0 + u and f under the chosen nodal convention, and Arguments makes that cheaper by
 * interpolating between nodes. analyseSeries reads the samples twice in blocks: the first pass
 * folds them into one small triangle that gives each series' solution, the second forms the
 * residuals and their spectrum. Both passes build their rows with the same lambda, so they see the
 * same design matrix.
 */
#include "helixor/core/analysis/analysis.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "helixor/core/analysis/detail/argument_cubic.h"
#include "helixor/core/analysis/detail/column_rotation.h"
#include "helixor/core/analysis/detail/householder_triangle.h"
#include "helixor/core/analysis/detail/periodogram.h"
#include "helixor/core/constituents/arguments_at.h"
#include "helixor/core/constituents/case.h"
#include "helixor/core/constituents/constituent_names.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/formula_factors.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/nodal/nodeprcs.h"

namespace tide {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kZ95 = 1.959963984540054;  // the normal distribution's 97.5 % point
// Band b is centred on b cycles per day; the last one also takes everything faster.
constexpr int kBands = 9;
// The most periodogram frequencies taken in one band, which bounds the cost of the second pass on
// long records.
constexpr size_t kBandFrequencies = 32;

// Where the f and u of one column constituent come from under the formulas.
struct FormulaSource {
  std::vector<std::pair<int, double>> terms;  // (standard number, coefficient); empty: f=1, u=0
};

// V0 + u and f of a list of constituents at any instants, as the convention gives them.
class ExactArguments {
 public:
  // The model is kept by reference and must outlive this object; the list is owned. Only the
  // formulas convention adds to notes.
  ExactArguments(const ConstituentModel& model, std::vector<size_t> list,
                 const AnalysisOptions& options, std::vector<std::string>& notes)
      : model_(model), list_(std::move(list)), nodal_(options.nodal) {
    switch (nodal_) {
      case Nodal::satellites:
        if (!options.latitudeDegrees)
          throw std::invalid_argument("the satellites convention needs the station's latitude");
        treatment_ = Nodal::satellites;
        factors_ = factorsOf(treatment_, Latitude{*options.latitudeDegrees});
        break;
      case Nodal::omit:
        treatment_ = Nodal::omit;
        break;
      case Nodal::fixed:
        treatment_ = Nodal::fixed;
        factors_ = fixedLatitudeFactors();
        break;
      case Nodal::formulas:
        // argumentsAt is asked for no nodal correction here, because at() takes only V0 from it
        // and puts u and f from the formulas in place of the rest.
        treatment_ = Nodal::omit;
        setUpFormulas(notes);
        break;
    }
  }

  size_t width() const { return list_.size(); }

  // phase and f: jd.size() * width() each, row by row.
  void at(std::span<const double> jd, double* phase, double* f) {
    // Two strides are in play: argumentsAt works on all m constituents of the model, while the
    // output has a column for each of the w listed ones. The buffers are members reused from call
    // to call, so one object must not run at() from two threads at once.
    const size_t m = model_.size(), w = width();
    V0_.resize(jd.size() * m);
    u_.resize(jd.size() * m);
    f_.resize(jd.size() * m);
    argumentsAt(model_, jd, treatment_, factors_, {V0_, u_, f_});
    if (nodal_ == Nodal::formulas && !numbers_.empty()) {
      sf_.resize(jd.size() * numbers_.size());
      su_.resize(jd.size() * numbers_.size());
      formulaFactorsAtInstants(jd, numbers_, sf_.data(), su_.data());
    }
    for (size_t t = 0; t < jd.size(); ++t)
      for (size_t j = 0; j < w; ++j) {
        const size_t c = list_[j];
        double uj = u_[t * m + c], fj = f_[t * m + c];
        if (nodal_ == Nodal::formulas) {
          // A compound constituent sums its components' u with their signs and multiplies their f,
          // each raised to the size of its coefficient. With coefficients 2 and -1, u = 2 u1 - u2
          // and f = f1^2 f2: a negative coefficient turns the phase back but never divides by f.
          // With no terms the start values u = 0 and f = 1 stand.
          uj = 0;
          fj = 1;
          for (auto [slot, coefficient] : formulaTerms_[j]) {
            uj += coefficient * su_[t * numbers_.size() + slot];
            fj *= std::pow(sf_[t * numbers_.size() + slot], std::fabs(coefficient));
          }
        }
        phase[t * w + j] = V0_[t * m + c] + uj;
        f[t * w + j] = fj;
      }
  }

 private:
  // Collects the standard constituents that the rules refer to, each once, so that its f and u are
  // computed once per instant however many compounds use it. formulaTerms_[j] belongs to list_[j]
  // and holds positions in numbers_, not the standard numbers themselves.
  void setUpFormulas(std::vector<std::string>& notes) {
    auto slotOf = [&](int number) {
      auto it = std::find(numbers_.begin(), numbers_.end(), number);
      if (it != numbers_.end()) return static_cast<size_t>(it - numbers_.begin());
      numbers_.push_back(number);
      return numbers_.size() - 1;
    };
    std::string plain;
    for (size_t c : list_) {
      std::vector<std::pair<size_t, double>> terms;
      const FormulaRule rule = formulaRule(model_, c);
      for (const auto& [number, coefficient] : rule.terms)
        terms.push_back({slotOf(number), coefficient});
      // Constituents without a rule are still fitted; their names are gathered so that the caller
      // gets one note for them all.
      if (rule.source == tide::FormulaSource::none)
        plain += (plain.empty() ? "" : ", ") + model_.identity(c).name;
      formulaTerms_.push_back(std::move(terms));
    }
    if (!plain.empty())
      notes.push_back("formulas: no rule for " + plain +
                      " (or for a component of it), taken with f = 1, u = 0");
  }

  const ConstituentModel& model_;
  std::vector<size_t> list_;
  Nodal nodal_;
  Nodal treatment_ = Nodal::omit;
  LatitudeFactors factors_{};
  std::vector<int> numbers_;
  std::vector<std::vector<std::pair<size_t, double>>> formulaTerms_;
  std::vector<double> V0_, u_, f_, sf_, su_;
};

// The nodes a sample of ArgumentSampling::interpolated may cost at most: the four of its
// cubic.
constexpr size_t kNodesPerSample = 4;

// The same, interpolated between nodes (ArgumentSampling::interpolated). The nodes lie
// step days apart from one step before the first instant, and each call computes those
// around its own instants only: a call's cost follows its instants, not the record's span.
// Where they would need more than kNodesPerSample nodes each (a sparse record), the
// instants are taken exactly instead, which costs less.
class Arguments {
 public:
  // Later calls to at() should keep to [firstJd, lastJd]: an instant outside would be extrapolated
  // from the first or last interval. A record of zero length still gets one interval.
  Arguments(const ConstituentModel& model, std::vector<size_t> list, const AnalysisOptions& options,
            double firstJd, double lastJd, std::vector<std::string>& notes)
      : exact_(model, list, options, notes),
        interpolated_(options.sampling == ArgumentSampling::interpolated),
        first_(firstJd),
        step_(options.nodeStepHours / 24) {
    for (size_t c : list) speedPerDay_.push_back(model.identity(c).speed * 24.0);
    // Each interval between nodes 1 and intervals_ + 1 has a node on either side for the
    // cubic (nodes 0 to intervals_ + 2).
    intervals_ = std::max(1.0, std::ceil((lastJd - firstJd) / step_));
  }

  size_t width() const { return exact_.width(); }

  void at(std::span<const double> jd, double* phase, double* f) {
    if (jd.empty()) return;
    if (!interpolated_ || width() == 0) return exact_.at(jd, phase, f);
    // The nodes around these instants: from the one before the first interval to the one
    // after the last.
    double lowest = INFINITY, highest = -INFINITY;
    for (double t : jd) {
      lowest = std::min(lowest, intervalOf(t));
      highest = std::max(highest, intervalOf(t));
    }
    // The instants need highest - lowest + 4 nodes. A single instant needs 4 and the limit is then
    // 7; two instants have a limit of 11 nodes, so they are interpolated while they lie at most 7
    // intervals apart.
    if (highest - lowest + 4 > static_cast<double>(kNodesPerSample * jd.size() + 3))
      return exact_.at(jd, phase, f);
    useNodes(static_cast<size_t>(lowest), static_cast<size_t>(highest) + 3);
    const size_t w = width();
    for (size_t t = 0; t < jd.size(); ++t) {
      // With a step of 1 day, an instant 2.25 days after the first has kf = 2, k = 3 and s = 0.25;
      // it uses nodes 2 to 5, which stand at days 1, 2, 3 and 4.
      const double x = (jd[t] - first_) / step_;
      const double kf = intervalOf(jd[t]);
      const size_t k = static_cast<size_t>(kf) + 1;  // the node at or before jd[t]
      const double s = x - kf, days = jd[t] - first_;
      // Catmull-Rom weights of nodes k - 1, k, k + 1, k + 2 (a cubic exact for quadratics).
      const double s2 = s * s, s3 = s2 * s;
      const double c0 = 0.5 * (-s3 + 2 * s2 - s), c1 = 0.5 * (3 * s3 - 5 * s2 + 2);
      const double c2 = 0.5 * (-3 * s3 + 4 * s2 + s), c3 = 0.5 * (s3 - s2);
      // Node numbers count from the start of the record, but the arrays hold only nodes from_ to
      // to_, hence the subtraction of from_.
      const double* r0 = &rest_[(k - 1 - from_) * w];
      const double* f0 = &nodeF_[(k - 1 - from_) * w];
      const double weights[4] = {c0, c1, c2, c3};
      detail::cubicArguments(w, days, weights, speedPerDay_.data(), r0, f0, phase + t * w,
                             f + t * w);
    }
  }

 private:
  // The interval (0 to intervals_ - 1) whose cubic takes instant t.
  double intervalOf(double t) const {
    // The upper clamp serves an instant that falls on the end of the last interval: it stays in
    // that interval with s = 1, where the weights become 0, 0, 1, 0 and give the end node's own
    // value.
    return std::clamp(std::floor((t - first_) / step_), 0.0, intervals_ - 1);
  }
  double nodeJd(size_t k) const { return first_ + (static_cast<double>(k) - 1.0) * step_; }

  // Holds nodes `from` to `to` (inclusive): V0 + u less the speed times the time, unwrapped
  // from node to node so that the cubic sees no jump of 360 degrees, and f.
  void useNodes(size_t from, size_t to) {
    // Successive calls that need the same nodes reuse them, as when the second pass over a short
    // record repeats the first.
    if (haveNodes_ && from == from_ && to == to_) return;
    const size_t w = width(), nodes = to - from + 1;
    rest_.resize(nodes * w);
    nodeF_.resize(nodes * w);
    std::vector<double> jd;
    // Nodes are computed 256 at a time, which bounds the working arrays of exact_, whose rows span
    // the whole model.
    for (size_t k0 = 0; k0 < nodes; k0 += 256) {
      const size_t k1 = std::min(nodes, k0 + 256);
      jd.clear();
      for (size_t k = k0; k < k1; ++k) jd.push_back(nodeJd(from + k));
      exact_.at(jd, rest_.data() + k0 * w, nodeF_.data() + k0 * w);
    }
    for (size_t k = 0; k < nodes; ++k)
      for (size_t j = 0; j < w; ++j) {
        double& r = rest_[k * w + j];
        // Taking out the steady motion leaves a slowly varying remainder that a cubic can follow
        // even at steps longer than a constituent's period. The unwrapping then picks the value
        // nearest the previous node: after 179, a raw -179 becomes 181. This holds as long as the
        // remainder truly moves by less than 180 degrees per step. Phases are thus fixed only up
        // to whole turns, which cosines and sines do not see.
        r -= speedPerDay_[j] * (nodeJd(from + k) - first_);
        r = k == 0 ? std::remainder(r, 360.0)
                   : rest_[(k - 1) * w + j] + std::remainder(r - rest_[(k - 1) * w + j], 360.0);
      }
    from_ = from;
    to_ = to;
    haveNodes_ = true;
  }

  ExactArguments exact_;
  bool interpolated_;
  double first_, step_;
  double intervals_ = 1;
  bool haveNodes_ = false;
  size_t from_ = 0, to_ = 0;
  std::vector<double> speedPerDay_, rest_, nodeF_;
};

void checkOptions(const AnalysisOptions& o) {
  // The test is written as a negated conjunction so that a NaN step is refused too.
  if (!(o.nodeStepHours > 0 && o.nodeStepHours <= 720))
    throw std::invalid_argument("the node step must lie in (0, 720] hours");
  if (o.blockRows < 1) throw std::invalid_argument("the block must hold at least one row");
}

// The constituents whose V0 + u the design reads: the fitted ones, then the inferred.
std::vector<size_t> columnList(const ConstituentModel& model, std::span<const size_t> fitted,
                               std::span<const Inference> inferences) {
  // The order matters to the callers: entry j below the number of fitted constituents is a fitted
  // one, and the inferred ones follow in the order of the inferences. A constituent may appear
  // once in the whole list, so it cannot be both fitted and inferred.
  std::vector<size_t> list;
  auto add = [&](size_t c) {
    if (c >= model.size()) throw std::invalid_argument("a constituent index is out of range");
    if (std::find(list.begin(), list.end(), c) != list.end())
      throw std::invalid_argument("constituent " + model.identity(c).name + " is given twice");
    list.push_back(c);
  };
  for (size_t c : fitted) add(c);
  for (const Inference& i : inferences) {
    add(i.constituent);
    // The reference is looked up among the fitted constituents only, so an inference cannot rest
    // on another inference.
    if (std::find(fitted.begin(), fitted.end(), i.reference) == fitted.end())
      throw std::invalid_argument(model.identity(i.constituent).name +
                                  " is inferred from a constituent that is not fitted");
    if (!std::isfinite(i.ratio) || !std::isfinite(i.phaseDifference))
      throw std::invalid_argument("an inference's ratio and phase difference must be finite");
  }
  return list;
}

// A leading dimension of at least `rows` that is not a multiple of 512 doubles (4 KiB).
Eigen::Index paddedLead(Eigen::Index rows) {
  // For example 4096 rows become 4104, while 4100 stay as they are. Callers must therefore use
  // only the rows they asked for, not all that the matrix has.
  return rows % 512 == 0 ? rows + 8 : rows;
}

int bandOf(double speedDegreesPerHour) {
  // 15 degrees per hour is one cycle per day. M2, at about 28.98 degrees per hour, gives 1.93 and
  // falls in band 2.
  return std::clamp(static_cast<int>(std::lround(speedDegreesPerHour / 15.0)), 0, kBands - 1);
}

}  // namespace

void analysisArguments(const ConstituentModel& model, std::span<const double> julianDays,
                       std::span<const size_t> constituents, const AnalysisOptions& options,
                       std::span<double> phaseDegrees, std::span<double> f) {
  // The output is row by row, a row per time and a column per constituent in the order given.
  // Sizes are checked before the early return, so wrongly sized arrays are refused even when there
  // is nothing to compute.
  checkOptions(options);
  const std::vector<size_t> list = columnList(model, constituents, {});
  if (phaseDegrees.size() != julianDays.size() * list.size() || f.size() != phaseDegrees.size())
    throw std::invalid_argument("analysisArguments: the arrays must hold times x constituents");
  if (julianDays.empty() || list.empty()) return;
  for (double t : julianDays)
    if (!std::isfinite(t)) throw std::invalid_argument("a time is not finite");
  // The extremes are searched for, so the times need not be sorted here, unlike in analyseSeries.
  const auto [lo, hi] = std::minmax_element(julianDays.begin(), julianDays.end());
  std::vector<std::string> notes;
  Arguments args(model, list, options, *lo, *hi, notes);
  const size_t block = 4096;
  for (size_t t0 = 0; t0 < julianDays.size(); t0 += block) {
    const size_t n = std::min(block, julianDays.size() - t0);
    args.at(julianDays.subspan(t0, n), phaseDegrees.data() + t0 * list.size(),
            f.data() + t0 * list.size());
  }
}

std::vector<AnalysisResult> analyseSeries(const ConstituentModel& model,
                                          std::span<const double> julianDays,
                                          std::span<const std::span<const double>> series,
                                          std::span<const size_t> constituents,
                                          std::span<const Inference> inferences,
                                          const AnalysisOptions& options) {
  checkOptions(options);
  if (series.empty()) throw std::invalid_argument("no series to analyse");
  for (std::span<const double> heights : series)
    if (julianDays.size() != heights.size())
      throw std::invalid_argument("the times and the heights differ in number");
  const size_t K = series.size();
  // A sample is used when every series has a value there (u and v are recorded together).
  auto usable = [&](size_t i) {
    // NaN marks a missing value, and one series lacking a value drops the sample for all of them,
    // since they share one design matrix.
    for (std::span<const double> heights : series)
      if (std::isnan(heights[i])) return false;
    return true;
  };
  if (constituents.empty())
    throw std::invalid_argument("no constituent to fit: the mean level alone is no analysis");
  const std::vector<size_t> list = columnList(model, constituents, inferences);
  const size_t nFit = constituents.size();
  // The columns are the mean level, the trend if asked for, then a cosine and a sine for each
  // fitted constituent. Inferred constituents add no unknowns. Two fitted constituents with a
  // trend give p = 6.
  const size_t base = options.trend ? 2 : 1;
  const size_t p = base + 2 * nFit;

  // The samples used: finite heights; times finite and nondecreasing.
  size_t n = 0;
  double firstJd = 0, lastJd = 0, previous = -INFINITY;
  for (size_t i = 0; i < julianDays.size(); ++i) {
    // Times are checked on every sample, even one whose height is missing. Equal times are
    // accepted.
    if (!std::isfinite(julianDays[i])) throw std::invalid_argument("a time is not finite");
    if (julianDays[i] < previous) throw std::invalid_argument("the times go back");
    previous = julianDays[i];
    if (!usable(i)) continue;
    for (std::span<const double> heights : series)
      if (!std::isfinite(heights[i])) throw std::invalid_argument("a height is infinite");
    if (n++ == 0) firstJd = julianDays[i];
    lastJd = julianDays[i];
  }
  // One sample more than the unknowns keeps n - p at least 1, the divisor of the residual variance
  // below.
  if (n < p + 1)
    throw std::invalid_argument("the record has " + std::to_string(n) +
                                " usable heights, fewer than the unknowns plus one (" +
                                std::to_string(p + 1) + ")");

  std::vector<AnalysisResult> results(K);
  // A reference into results, which must not be resized while it is in use; formRows also reads
  // middleJd through it.
  AnalysisResult& common = results[0];  // what every series shares, set here
  common.nodal = options.nodal;
  common.samples = n;
  common.unknowns = p;
  common.middleJd = (firstJd + lastJd) / 2;
  common.durationHours = (lastJd - firstJd) * 24.0;
  Arguments args(model, list, options, firstJd, lastJd, common.notes);
  const size_t w = list.size();

  // For each inferred column constituent, the fitted column it adds to.
  std::vector<size_t> target(w);
  for (size_t j = 0; j < nFit; ++j) target[j] = j;
  for (size_t k = 0; k < inferences.size(); ++k)
    target[nFit + k] = static_cast<size_t>(
        std::find(constituents.begin(), constituents.end(), inferences[k].reference) -
        constituents.begin());
  std::vector<double> yOrigin(K, 0.0);
  // The first usable value of each series is taken off before fitting and added back to z0 at the
  // end. Heights on a large offset would otherwise lose digits in the sums of squares.
  for (size_t i = 0; i < julianDays.size(); ++i)
    if (usable(i)) {
      for (size_t c = 0; c < K; ++c) yOrigin[c] = series[c][i];
      break;
    }

  // Forms the rows of the usable samples from index `from` on, at most `rows`, into X (and
  // each series' values less its yOrigin into a column of Y); returns the next index and the
  // count.
  const size_t blockRows = std::max<size_t>(options.blockRows, 1);
  std::vector<double> jd, phase, f;
  std::vector<size_t> used;
  std::vector<double> speedRad, stepRad(w), cosA(w), sinA(w);
  detail::ColumnRotation rotation;
  for (size_t c : list) speedRad.push_back(model.identity(c).speed * kDegree);
  std::vector<double> inferenceCos, inferenceSin;
  for (const Inference& i : inferences) {
    // With a = H cos g and b = H sin g, a fitted term is f (a cos A + b sin A). An inferred one
    // lags by a further phaseDifference, so it uses the same a and b with A turned back by that
    // angle, which is why the sign is negative.
    inferenceCos.push_back(std::cos(-i.phaseDifference * kDegree));
    inferenceSin.push_back(std::sin(-i.phaseDifference * kDegree));
  }
  auto formRows = [&](size_t from, auto&& X, auto&& Y, size_t& count) {
    jd.clear();
    used.clear();
    size_t i = from;
    // Missing samples are skipped without counting, so a block may span many more indices than
    // rows. The count is 0 only when no usable sample remains, and both passes stop on that.
    for (; i < julianDays.size() && jd.size() < blockRows; ++i)
      if (usable(i)) {
        jd.push_back(julianDays[i]);
        used.push_back(i);
      }
    count = jd.size();
    phase.resize(count * w);
    f.resize(count * w);
    args.at(jd, phase.data(), f.data());
    // The nominal step comes from the block's first two samples alone, but each row's own phases
    // are handed to rotation.next as well. The rows must be taken in order after start.
    const double nominal = count > 1 ? (jd[1] - jd[0]) * 24.0 : 0.0;
    for (size_t j = 0; j < w; ++j) stepRad[j] = speedRad[j] * nominal;
    if (count > 0) rotation.start(phase.data(), stepRad.data(), w);
    for (size_t r = 0; r < count; ++r) {
      const Eigen::Index row = static_cast<Eigen::Index>(r);
      rotation.next(phase.data() + r * w, cosA.data(), sinA.data());
      X(row, 0) = 1.0;
      // The trend is counted in years of 365.25 days from the middle of the record, so z0 is the
      // level at middleJd and not at the first sample.
      if (options.trend) X(row, 1) = (jd[r] - common.middleJd) / 365.25;
      for (size_t j = 0; j < nFit; ++j) {
        X(row, static_cast<Eigen::Index>(base + 2 * j)) = f[r * w + j] * cosA[j];
        X(row, static_cast<Eigen::Index>(base + 2 * j + 1)) = f[r * w + j] * sinA[j];
      }
      // Inferred terms are added onto the columns of their reference, so this must follow the loop
      // above, which overwrites whatever an earlier block left there. cos(A - d) and sin(A - d)
      // are expanded from the cosine and sine already at hand.
      for (size_t k = 0; k < inferences.size(); ++k) {
        const size_t j = nFit + k;
        const double amp = inferences[k].ratio * f[r * w + j];
        const double cd = inferenceCos[k], sd = inferenceSin[k];  // of -phaseDifference
        X(row, static_cast<Eigen::Index>(base + 2 * target[j])) +=
            amp * (cosA[j] * cd - sinA[j] * sd);
        X(row, static_cast<Eigen::Index>(base + 2 * target[j] + 1)) +=
            amp * (sinA[j] * cd + cosA[j] * sd);
      }
      for (size_t c = 0; c < K; ++c)
        Y(row, static_cast<Eigen::Index>(c)) = series[c][used[r]] - yOrigin[c];
    }
    return i;
  };

  // Pass 1: the sequential QR of [X Y], one factorisation for every series; the top
  // (p + K) x (p + K) rows of work carry the triangle [R, Q^T Y; 0, T] from block to block,
  // T upper triangular with series c's RSS the sum of the squares of its column c (the first
  // p reflectors are X's alone, the later ones only mix the rows below p).
  const Eigen::Index P = static_cast<Eigen::Index>(p), KK = static_cast<Eigen::Index>(K);
  // The triangle starts at zero, so the first block needs no special case. Memory depends on the
  // block size and the unknowns, not on the length of the record.
  Eigen::MatrixXd work =
      Eigen::MatrixXd::Zero(paddedLead(P + KK + static_cast<Eigen::Index>(blockRows)), P + KK);
  for (size_t i = 0; i < julianDays.size();) {
    size_t count = 0;
    auto rows = work.middleRows(P + KK, static_cast<Eigen::Index>(blockRows));
    i = formRows(i, rows.leftCols(P), rows.rightCols(KK), count);
    if (count == 0) break;
    // A short last block takes in only its own rows; the rows beyond still hold remains of the
    // block before and must stay out of the factorisation.
    const Eigen::Index used_rows = P + KK + static_cast<Eigen::Index>(count);
    detail::householderTriangle(work.data(), used_rows, P + KK, work.rows());
  }
  const Eigen::MatrixXd R = work.topLeftCorner(P, P).triangularView<Eigen::Upper>();
  std::vector<double> rss(K, 0.0);
  // With two series, the first has RSS T00^2 and the second T01^2 + T11^2: the entry above the
  // diagonal belongs to the second series as well.
  for (size_t c = 0; c < K; ++c)
    for (Eigen::Index r = P; r <= P + static_cast<Eigen::Index>(c); ++r)
      rss[c] +=
          work(r, P + static_cast<Eigen::Index>(c)) * work(r, P + static_cast<Eigen::Index>(c));

  // R has the same dependences between columns as the full design matrix, so the rank can be
  // tested on this small matrix. Pivots below 1e-10 of the largest count as zero.
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> check(R);
  check.setThreshold(1e-10);
  if (check.rank() < P) {
    // The pivot at position rank is the first one rejected, and the permutation leads back to its
    // column. With a trend (base 2), column 5 is the sine of constituent (5 - 2) / 2 = 1, the
    // second fitted. It names one member of a dependent set, not necessarily the only one.
    const Eigen::Index column = check.colsPermutation().indices()(check.rank());
    const size_t col = static_cast<size_t>(column);
    const std::string what = col == 0     ? std::string("Z0")
                             : col < base ? std::string("the trend")
                                          : model.identity(constituents[(col - base) / 2]).name;
    throw std::invalid_argument("the record cannot separate the constituents: the column of " +
                                what + " depends on the others");
  }
  std::vector<Eigen::VectorXd> xs(K);
  for (size_t c = 0; c < K; ++c) {
    const Eigen::VectorXd qty = work.col(P + static_cast<Eigen::Index>(c)).head(P);
    xs[c] = R.triangularView<Eigen::Upper>().solve(qty);
  }
  const Eigen::MatrixXd Rinv =
      R.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(P, P));
  // This is the inverse of X^T X, since X^T X = R^T R. Times the residual variance it is the
  // covariance of the unknowns, and it is the same for every series.
  const Eigen::MatrixXd C = Rinv * Rinv.transpose();

  // The periodogram's frequencies (cycles per day) in each band that holds a constituent.
  const double T = lastJd - firstJd;
  // Half the mean sampling rate, in cycles per day: 12 for hourly samples. Gaps lower it, because
  // it rests on the number of usable samples.
  const double nyquist = 0.5 * static_cast<double>(n - 1) / std::max(T, 1e-12);
  std::vector<double> fittedCpd;
  for (size_t c : list) fittedCpd.push_back(model.identity(c).speed / 15.0);
  std::vector<int> bandWanted(kBands, 0);
  for (size_t c : list) bandWanted[static_cast<size_t>(bandOf(model.identity(c).speed))] = 1;
  std::vector<double> freq;
  std::vector<int> freqBand;
  const double df = T > 0 ? 1.0 / T : INFINITY;
  for (int b = 0; b < kBands && std::isfinite(df); ++b) {
    if (!bandWanted[static_cast<size_t>(b)]) continue;
    // Band 0 starts one step above zero frequency, since the mean level is fitted. The other bands
    // reach half a cycle per day on either side of their centre.
    const double lo = b == 0 ? df : b - 0.5, hi = std::min(b + 0.5, nyquist);
    std::vector<double> grid;
    for (double v = lo; v < hi && grid.size() < 1000000; v += df) {
      bool clear = true;
      // Frequencies closer than 1/T to a fitted or inferred constituent are left out, because the
      // fit has already removed power there and they would make the noise look too small.
      for (double c : fittedCpd) clear = clear && std::fabs(v - c) >= df;
      if (clear) grid.push_back(v);
    }
    const size_t take = std::min(grid.size(), kBandFrequencies);
    for (size_t k = 0; k < take; ++k) {
      // Spreads the choice evenly over the band: from 100 clear frequencies it takes numbers 0, 3,
      // 6, 9, 12 and so on to 96. With 32 or fewer it takes them all, and an empty grid never
      // reaches the division.
      freq.push_back(grid[k * grid.size() / take]);
      freqBand.push_back(b);
    }
  }

  // Pass 2: each series' residual, its statistics and its periodogram sums.
  const size_t nf = freq.size();
  // Running sums for one series over all blocks. sumY and sumY2 are of the values less yOrigin,
  // and sumRe and sumIm have one entry per frequency in freq.
  struct Residual {
    double sumR2 = 0, maxR = 0, sumY = 0, sumY2 = 0;
    std::vector<double> sumRe, sumIm;
  };
  std::vector<Residual> residuals(K);
  for (Residual& q : residuals) {
    q.sumRe.assign(nf, 0.0);
    q.sumIm.assign(nf, 0.0);
  }
  std::vector<double> days, periodogramWork;
  // The block's leading dimension is kept off a multiple of 4 KiB: the rows are written one
  // at a time across the columns, which at a stride of 32 KiB all fall in the same cache set.
  const Eigen::Index blockLead = paddedLead(static_cast<Eigen::Index>(blockRows));
  Eigen::MatrixXd Xs(blockLead, P), Ys(blockLead, KK);
  auto X = Xs.topRows(static_cast<Eigen::Index>(blockRows));
  auto Y = Ys.topRows(static_cast<Eigen::Index>(blockRows));
  Eigen::VectorXd r;
  for (size_t i = 0; i < julianDays.size();) {
    size_t count = 0;
    i = formRows(i, X, Y, count);
    if (count == 0) break;
    const Eigen::Index rows = static_cast<Eigen::Index>(count);
    days.resize(count);
    // Days are counted from the first usable sample in every block, so that the periodogram sums
    // keep one phase origin from block to block.
    for (size_t t = 0; t < count; ++t) days[t] = jd[t] - firstJd;
    for (size_t c = 0; c < K; ++c) {
      Residual& q = residuals[c];
      const auto y = Y.col(static_cast<Eigen::Index>(c)).head(rows);
      r.noalias() = y - X.topRows(rows) * xs[c];
      for (Eigen::Index t = 0; t < rows; ++t) {
        const double rt = r(t);
        q.sumR2 += rt * rt;
        q.maxR = std::max(q.maxR, std::fabs(rt));
        q.sumY += y(t);
        q.sumY2 += y(t) * y(t);
      }
      detail::addPeriodogramSums(days, std::span<const double>(r.data(), count), freq,
                                 q.sumRe.data(), q.sumIm.data(), periodogramWork);
    }
  }
  const double nd = static_cast<double>(n);
  // The shared fields are copied only now, when common.notes is complete.
  for (size_t c = 1; c < K; ++c) {
    results[c].nodal = common.nodal;
    results[c].samples = common.samples;
    results[c].unknowns = common.unknowns;
    results[c].middleJd = common.middleJd;
    results[c].durationHours = common.durationHours;
    results[c].notes = common.notes;
  }
  for (size_t s = 0; s < K; ++s) {
    AnalysisResult& result = results[s];
    const Eigen::VectorXd& x = xs[s];
    // The variance behind the intervals comes from the triangle's RSS over n - p, while the RMS
    // below comes from the second pass's residuals over n.
    const double s2 = rss[s] / static_cast<double>(n - p);
    const double sumR2 = residuals[s].sumR2, maxR = residuals[s].maxR;
    const double sumY = residuals[s].sumY, sumY2 = residuals[s].sumY2;
    const std::vector<double>&re = residuals[s].sumRe, &im = residuals[s].sumIm;
    std::vector<double> bandSum(kBands, 0), bandCount(kBands, 0);
    for (size_t k = 0; k < nf; ++k) {
      bandSum[static_cast<size_t>(freqBand[k])] += (re[k] * re[k] + im[k] * im[k]) / nd;
      bandCount[static_cast<size_t>(freqBand[k])] += 1;
    }
    // The ratio compares the mean noise power in a band with the white-noise level s2. A band
    // without frequencies, or a perfect fit, leaves it at 0, which is read further down as no
    // information.
    result.bandPowerRatio.assign(kBands, 0.0);
    for (int b = 0; b < kBands; ++b)
      if (bandCount[static_cast<size_t>(b)] > 0 && s2 > 0)
        result.bandPowerRatio[static_cast<size_t>(b)] =
            bandSum[static_cast<size_t>(b)] / bandCount[static_cast<size_t>(b)] / s2;

    result.residualRms = std::sqrt(sumR2 / nd);
    result.residualMax = maxR;
    result.residualSigma = std::sqrt(s2);
    // The variance does not depend on yOrigin, which cancels here. A constant series gives no
    // positive variance and is reported as 0 explained.
    const double varY = sumY2 / nd - (sumY / nd) * (sumY / nd);
    result.varianceExplained = varY > 0 ? 1.0 - (sumR2 / nd) / varY : 0.0;
    result.z0 = x(0) + yOrigin[s];
    result.z0Ci = kZ95 * std::sqrt(s2 * C(0, 0));
    if (options.trend) {
      result.trend = x(1);
      result.trendCi = kZ95 * std::sqrt(s2 * C(1, 1));
    }

    for (size_t j = 0; j < nFit; ++j) {
      const Eigen::Index ia = static_cast<Eigen::Index>(base + 2 * j), ib = ia + 1;
      const ConstituentIdentity id = model.identity(constituents[j]);
      ConstituentFit c;
      c.constituent = constituents[j];
      c.name = id.name;
      c.speed = id.speed;
      c.a = x(ia);
      c.b = x(ib);
      c.amplitude = std::hypot(c.a, c.b);
      // The phase is a lag in [0, 360). The second test is needed because adding 360 to a tiny
      // negative angle can round to exactly 360.
      c.phase = std::atan2(c.b, c.a) / kDegree;
      if (c.phase < 0) c.phase += 360.0;
      if (c.phase >= 360.0) c.phase -= 360.0;
      const double H = c.amplitude;
      const double caa = C(ia, ia), cbb = C(ib, ib), cab = C(ia, ib);
      double varH = 0, varG = 0;
      if (H > 0) {
        // First-order propagation from a and b, using dH = (a da + b db) / H and dG = (a db - b
        // da) / H^2. With a = 3, b = 4, equal variances v and no covariance, varH = v and varG = v
        // / 25 in radians squared.
        varH = s2 * (c.a * c.a * caa + 2 * c.a * c.b * cab + c.b * c.b * cbb) / (H * H);
        varG = s2 * (c.b * c.b * caa - 2 * c.a * c.b * cab + c.a * c.a * cbb) / (H * H * H * H);
      } else {
        // At zero amplitude those derivatives do not exist: the larger variance of the two
        // coefficients stands for the amplitude, and the phase is unknown, its interval ending at
        // the 180 degree cap.
        varH = s2 * std::max(caa, cbb);
        varG = std::numbers::pi * std::numbers::pi;
      }
      c.band = bandOf(id.speed);
      const double ratio = result.bandPowerRatio[static_cast<size_t>(c.band)];
      // Where the band's ratio is 0 the white interval is kept. Otherwise the variance is scaled
      // by the ratio, so a ratio of 4 doubles the coloured interval.
      const double colour = ratio > 0 ? ratio : 1.0;
      c.amplitudeCi = kZ95 * std::sqrt(varH);
      c.phaseCi = std::min(180.0, kZ95 * std::sqrt(varG) / kDegree);
      c.amplitudeCiColoured = kZ95 * std::sqrt(varH * colour);
      c.phaseCiColoured = std::min(180.0, kZ95 * std::sqrt(varG * colour) / kDegree);
      // Uses the white variance, not the coloured one, and is infinite when the fit leaves no
      // residual variance.
      c.snr = varH > 0 ? H * H / varH : INFINITY;
      result.constituents.push_back(c);
    }
    for (size_t k = 0; k < inferences.size(); ++k) {
      const Inference& inf = inferences[k];
      // The fitted constituents were pushed first and in order, so target indexes them directly.
      // The reference is copied into c before push_back, which may move the vector's storage, and
      // is taken afresh for each inference.
      const ConstituentFit& ref = result.constituents[target[nFit + k]];
      const ConstituentIdentity id = model.identity(inf.constituent);
      ConstituentFit c = ref;
      c.constituent = inf.constituent;
      c.name = id.name;
      c.speed = id.speed;
      c.amplitude = inf.ratio * ref.amplitude;
      // For example a reference phase of 350 and a difference of 20 give 10. fmod keeps the sign,
      // so a negative result is brought up by one turn.
      c.phase = std::fmod(ref.phase + inf.phaseDifference, 360.0);
      if (c.phase < 0) c.phase += 360.0;
      c.a = c.amplitude * std::cos(c.phase * kDegree);
      c.b = c.amplitude * std::sin(c.phase * kDegree);
      // The ratio is treated as exact, so the intervals only scale with it. The phase intervals
      // and the snr stay those of the reference, and the coloured values rest on the reference's
      // band even where c.band differs.
      c.amplitudeCi = inf.ratio * ref.amplitudeCi;
      c.amplitudeCiColoured = inf.ratio * ref.amplitudeCiColoured;
      c.band = bandOf(id.speed);
      c.inferredFrom = inf.reference;
      result.constituents.push_back(c);
    }
  }
  return results;
}

AnalysisResult analyseHeights(const ConstituentModel& model, std::span<const double> julianDays,
                              std::span<const double> heights, std::span<const size_t> constituents,
                              std::span<const Inference> inferences,
                              const AnalysisOptions& options) {
  const std::span<const double> one[1] = {heights};
  // The one-series case of analyseSeries, which returns one result for each series, so element 0
  // exists and can be moved out.
  return std::move(analyseSeries(model, julianDays, one, constituents, inferences, options)[0]);
}

}  // namespace tide
