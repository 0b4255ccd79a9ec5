// The prediction's internals: the block sizes of the recurrence, V0's epochs, the cache of f
// and u and of V0, and the access the events and the tests have to a predictor's cached
// sums. Part of the core's sources, not of its installed interface: free to change with any
// speed work.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "helixor/core/prediction/prediction.h"

namespace tide::detail {

// Block length (grid points, at most) of the recurrence, and the distance (grid points)
// between its exact re-anchorings.
inline constexpr int kPredictionBlock = 64;
inline constexpr int64_t kPredictionAnchor = 8192;
inline constexpr int64_t kPredictionChunk = 65536;
// Days between the nodes of f e^{iu} of the pace everyTime.
inline constexpr int64_t kNodeDays = 4;
// Days between the instants V0 is anchored on (TidePredictor), and the epoch of jd (Julian
// day UT) and the Julian day of epoch e's start.
inline constexpr int64_t kV0Days = 8;
int64_t v0EpochOf(double jd);
double v0EpochStart(int64_t e);
// The first point of the grid at or after jd (grid.count when there is none).
int64_t firstPointFrom(const TimeGrid& grid, double jd);

// f e^{iu} at an instant as the pace gives them, and V0's epoch, kept between the calls of
// one thread for speed.
struct FactorCache {
  // Days of nodes kept (the latest): more let a caller go back further without computing
  // them again.
  size_t keepDays = 8;
  // The nodes of f e^{iu}, consecutive: node k at 12 h UT of day k (pace daily) or at 0 h
  // UT of day k kNodeDays (pace everyTime).
  int64_t firstNode = 0;
  std::vector<std::vector<std::complex<double>>> nodes;
  // The pace yearly's f e^{iu} of the UT year factorYear (at its middle).
  int factorYear = std::numeric_limits<int>::min();
  std::vector<std::complex<double>> yearFactors;
  std::vector<std::complex<double>> F, dF;  // scratch of derivativesAt
  // The pace everyTime's quintics of the latest segments (segment k: the days from k
  // kNodeDays on), keepDays / kNodeDays + 2 of them, segment k in slot k mod their count,
  // in Newton's form: per real and imaginary part of each constituent's f e^{iu}, the six
  // coefficients, each a plane of size() doubles (as segmentPolynomial lays them out).
  std::vector<int64_t> segments;    // the segment of each slot
  std::vector<double> polynomials;  // the slots, one after the other
  // The quintic of segment k, or null when it is not kept.
  const double* polynomialOf(int64_t k) const;
  // V0's epoch held (see TidePredictor): its number, V0 at its start and at the next's
  // (degrees) and the rate between, per station constituent in degrees and in radians per
  // hour.
  int64_t v0Epoch = std::numeric_limits<int64_t>::min();
  std::vector<double> v0Start, v0End, v0Rate, v0RateRad;
  // The grid's rotations at the held epoch's rates (computeChunk): row n, e^{i w n dt} per
  // constituent, made when first used; rowEpoch[n] the epoch it was made for, at the step
  // rowStep.
  std::vector<double> rowsR, rowsI;
  std::vector<int64_t> rowEpoch;
  double rowStep = 0;
};

// The predictor behind TidePredictor (see it for the method): its sums, its kernel's loops
// and the calls with a cache.
class PredictorCore {
 public:
  // The calls of TidePredictor of the same names, with the same arguments, results, units
  // and errors (prediction.h says each); TidePredictor forwards to them.
  PredictorCore(const ConstituentModel& model, PredictionRequest request, double startJd,
                double endJd);

  double valueAt(double jd, size_t component = 0) const;
  void valuesAt(std::span<const double> julianDays, std::span<double> out) const;
  ValueDerivatives derivativesAt(double jd, size_t component = 0) const;
  void predict(const TimeGrid& grid, const ValueBlockSink& sink, unsigned threads = 1) const;
  void predictComponents(const TimeGrid& grid, const ComponentBlockSink& sink,
                         unsigned threads = 1) const;
  void predictRates(const TimeGrid& grid, const ValueBlockSink& sink, unsigned threads = 1,
                    double linearHours = 1) const;
  double argumentAt(size_t i, double jd) const;
  double factorAt(size_t i, double jd) const;

  size_t size() const { return index_.size(); }
  // 1 for a scalar, 2 for a 2-vector.
  size_t components() const { return components_.size(); }
  double Z0() const { return components_[0].Z0; }
  // Component c's mean (Z0 of the first).
  double mean(size_t component) const { return components_.at(component).Z0; }
  double startJd() const { return startJd_; }
  double endJd() const { return endJd_; }
  // Speed of station constituent i, degrees per mean solar hour: the constituent's, at J2000
  // (ConstituentModel::identity); V0 moves at its epoch's rate.
  double speed(size_t i) const { return speedDeg_[i]; }
  // H of station constituent i in component c, station's units.
  double amplitude(size_t i, size_t component = 0) const { return components_[component].H[i]; }
  // The sum of the first component's amplitudes: half the largest range the station can have.
  double amplitudeSum() const;

  // H_i e^{i (V0_i(t) - g_i)} of every station constituent (first component) at jd, V0 as
  // the sums take it.
  void phasorsAt(double jd, std::span<std::complex<double>> out) const;
  // Exact f e^{iu} of every station constituent at jd, as the convention gives them
  // (the pace not applied).
  void exactFactors(double jd, std::span<std::complex<double>> out) const;

  // With the caller's cache (faster over many nearby instants; the values are those without
  // it).
  ValueDerivatives derivativesAt(double jd, FactorCache& cache, size_t component) const;
  void predictRates(const TimeGrid& grid, const ValueBlockSink& sink, FactorCache& cache,
                    double linearHours) const;
  void phasorsAt(double jd, FactorCache& cache, std::span<std::complex<double>> out) const;
  void v0At(double jd, FactorCache& cache, std::span<double> V0, std::span<double> rate) const;
  void pacedFactors(double jd, FactorCache& cache, std::span<std::complex<double>> F,
                    std::span<std::complex<double>> dF) const;
  void pacedFactorPlanes(double jd, FactorCache& cache, double* Fr, double* Fi, double* dFr,
                         double* dFi) const;

 private:
  enum class Series { values, rates };
  // The grid's values of the first `columns` components into sink(times, columns' spans).
  void run(const TimeGrid& grid, const ComponentBlockSink& sink, unsigned threads, Series series,
           double linearHours, size_t columns, FactorCache* shared = nullptr) const;
  struct Grid;
  void computeChunk(const Grid& grid, int64_t first, int64_t count, FactorCache& cache,
                    double* out) const;
  // V0's epoch e into the cache (its V0 and rates), unless it holds it already.
  void loadV0Epoch(int64_t e, FactorCache& cache) const;
  // V0 of every station constituent at jd straight from argumentsAt, degrees.
  void exactV0(double jd, std::vector<double>& out) const;
  const std::vector<std::complex<double>>& factorNode(int64_t k, FactorCache& cache) const;
  // The pace yearly's f e^{iu} of the UT year `year`, at its middle, in the cache.
  const std::vector<std::complex<double>>& yearFactors(int year, FactorCache& cache) const;
  // The quintic of segment k of the pace everyTime (made once per segment), in the cache.
  const double* segmentPolynomial(int64_t k, FactorCache& cache) const;

  // One component's constants: H (station's units), g (radians), the mean.
  struct Component {
    std::vector<double> H, gRad;
    double Z0 = 0;
  };

  Nodal convention_;
  FactorPace pace_;
  std::vector<Component> components_;
  double startJd_, endJd_;
  std::vector<size_t> index_;
  std::vector<double> speedDeg_;
  std::vector<std::complex<double>> intervalFactors_;
  // For the formulas: the standard constituents the station reads (numbers 1 to 37), and per
  // station constituent its terms (place in that list, coefficient) and whether every
  // coefficient is a whole number.
  std::vector<int> standardNumbers_;
  std::vector<std::vector<std::pair<size_t, double>>> formulaTerms_;
  std::vector<char> wholeCoefficients_;
  std::vector<size_t> standardTwin_;  // per standard constituent: see exactFactors
  // The model's constituents the station uses, and where each station constituent is in it
  // (V0 of every convention, f and u of the data files' conventions).
  ConstituentModel subModel_;
  std::vector<size_t> subIndex_;
  double r1_ = 0, r2_ = 0;
};

// A predictor's sums with the caller's cache (faster over many nearby instants; the values
// are those without it).
struct PredictorAccess {
  static const PredictorCore& core(const TidePredictor& p) { return *p.core_; }
  // The value of component c at jd and its two time derivatives (TidePredictor::derivativesAt).
  static ValueDerivatives derivativesAt(const TidePredictor& p, double jd, FactorCache& cache,
                                        size_t component = 0) {
    return core(p).derivativesAt(jd, cache, component);
  }
  // predictRates on one thread, the cache kept for later calls (the sink may use it between
  // the blocks: findExtremes refines with it).
  static void predictRates(const TimeGrid& grid, const TidePredictor& p, const ValueBlockSink& sink,
                           FactorCache& cache, double linearHours) {
    core(p).predictRates(grid, sink, cache, linearHours);
  }
  // phasorsAt with the cache of V0's epochs.
  static void phasorsAt(const TidePredictor& p, double jd, FactorCache& cache,
                        std::span<std::complex<double>> out) {
    core(p).phasorsAt(jd, cache, out);
  }
  // V0_i(jd) of every station constituent as the sums take it, degrees in [0, 360), and its
  // rate there (that of jd's epoch), degrees per hour.
  static void v0At(const TidePredictor& p, double jd, FactorCache& cache, std::span<double> V0,
                   std::span<double> rate) {
    core(p).v0At(jd, cache, V0, rate);
  }
  // f e^{iu} at jd as the pace gives them, and its time derivative per hour (zero for the
  // daily and interval paces).
  static void pacedFactors(const TidePredictor& p, double jd, FactorCache& cache,
                           std::span<std::complex<double>> F, std::span<std::complex<double>> dF) {
    core(p).pacedFactors(jd, cache, F, dF);
  }
  // The same as planes of size() doubles: the real and the imaginary parts of F, and of dF
  // unless dFr is null.
  static void pacedFactorPlanes(const TidePredictor& p, double jd, FactorCache& cache, double* Fr,
                                double* Fi, double* dFr, double* dFi) {
    core(p).pacedFactorPlanes(jd, cache, Fr, Fi, dFr, dFi);
  }
};

}  // namespace tide::detail
