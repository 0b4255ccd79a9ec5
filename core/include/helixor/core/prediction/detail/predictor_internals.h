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

// A predictor's sums with the caller's cache (faster over many nearby instants; the values
// are those without it).
struct PredictorAccess {
  // h, dh/dt and d2h/dt2 of component c at jd (TidePredictor::derivativesAt).
  static HeightDerivatives derivativesAt(const TidePredictor& p, double jd, FactorCache& cache,
                                         size_t component = 0) {
    return p.derivativesAt(jd, cache, component);
  }
  // predictRates on one thread, the cache kept for later calls (the sink may use it between
  // the blocks: findExtremes refines with it).
  static void predictRates(const TimeGrid& grid, const TidePredictor& p,
                           const HeightBlockSink& sink, FactorCache& cache, double linearHours) {
    p.predictRates(grid, sink, cache, linearHours);
  }
  // phasorsAt with the cache of V0's epochs.
  static void phasorsAt(const TidePredictor& p, double jd, FactorCache& cache,
                        std::span<std::complex<double>> out) {
    p.phasorsAt(jd, cache, out);
  }
  // V0_i(jd) of every station constituent as the sums take it, degrees in [0, 360), and its
  // rate there (that of jd's epoch), degrees per hour.
  static void v0At(const TidePredictor& p, double jd, FactorCache& cache, std::span<double> V0,
                   std::span<double> rate) {
    p.v0At(jd, cache, V0, rate);
  }
  // f e^{iu} at jd as the pace gives them, and its time derivative per hour (zero for the
  // daily and interval paces).
  static void pacedFactors(const TidePredictor& p, double jd, FactorCache& cache,
                           std::span<std::complex<double>> F, std::span<std::complex<double>> dF) {
    p.pacedFactors(jd, cache, F, dF);
  }
  // The same as planes of size() doubles: the real and the imaginary parts of F, and of dF
  // unless dFr is null.
  static void pacedFactorPlanes(const TidePredictor& p, double jd, FactorCache& cache, double* Fr,
                                double* Fi, double* dFr, double* dFi) {
    p.pacedFactorPlanes(jd, cache, Fr, Fi, dFr, dFi);
  }
};

}  // namespace tide::detail
