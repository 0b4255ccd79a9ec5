// Tide prediction from a station's harmonic constants: heights at any instant and, fast,
// on a regular grid streamed in blocks, with the nodal convention and the pace of u and f
// named by the caller. High and low waters and datums stand on it (tide_extremes.h).
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/nodal_convention.h"

namespace tide {

// How often u and f are taken. V0 is always that of the instant itself.
enum class FactorPace {
  // At every time: f e^{iu} is evaluated exactly at 0 h UT of every kNodeDays-th day and
  // interpolated between by the quintic through the six nearest of these nodes, in Newton's
  // form (within 2e-13 of the exact values, measured: f e^{iu} has no term of a period under
  // three years),
  // and log-linearly (u linear, f exponential) within a block of at most one hour of the
  // grid, exact at both ends of the block (below 1e-10 of the amplitudes, measured).
  everyTime,
  daily,        // once per UT day, at 12 h UT of that day, held through the day
  perInterval,  // once, at the middle of the prediction span, held through it
};

// One constituent of a station.
struct StationConstituent {
  size_t index = 0;      // into the ConstituentModel the predictor is given
  double amplitude = 0;  // H, in the station's units
  double phaseLag = 0;   // g, degrees: Greenwich (UTC) phase lag
};

struct PredictionRequest {
  std::vector<StationConstituent> constituents;
  double Z0 = 0;        // mean level above the datum of the heights, station's units
  double latitude = 0;  // degrees north; read only by Nodal::satellites
  Nodal convention = Nodal::formulas;
  FactorPace pace = FactorPace::everyTime;
};

// A regular grid of instants: count times from startJd (Julian day, UT) every stepHours.
struct TimeGrid {
  double startJd = 0;
  double stepHours = 1;
  int64_t count = 0;
  double timeOf(int64_t i) const { return startJd + static_cast<double>(i) * stepHours / 24.0; }
};

// Receives the grid's heights in order, one block at a time: the instants (Julian days UT)
// and the heights (station's units) of consecutive grid points.
using HeightBlockSink =
    std::function<void(std::span<const double> julianDays, std::span<const double> heights)>;

// Heights and their first two time derivatives at one instant.
struct HeightDerivatives {
  double h = 0;    // station's units
  double dh = 0;   // per hour
  double d2h = 0;  // per hour squared
};

// The predictor of one station over one span:
//   h(t) = Z0 + sum_i f_i(t) H_i cos(V0_i(t) + u_i(t) - g_i),
// V0_i(t) anchored on fixed instants, 0 h UT of every kV0Days-th day (epoch e: the days
// from e kV0Days on, days counted from 0 h UT, Julian day 0.5): V0_i from argumentsAt at
// the epoch's start T_e and at the next's, and linear between,
//   V0_i(t) = V0_i(T_e) + r_i,e (t - T_e),   r_i,e = (V0_i(T_e+1) - V0_i(T_e)) / (T_e+1 - T_e)
// (with its whole turns), so that an instant's V0 depends on that instant alone, never on
// the span or the other instants asked for. The departure from argumentsAt's V0 is the
// curvature of the element polynomials and of ET - UT over one epoch, and the rounding of
// the elements far from J2000: measured, below 1.2e-9 degrees from 2024 to 2043, 7e-9
// about the years 1000 and 3024, 6e-8 about 9999 (tests/core/test_prediction.cpp).
// f and u as the request's convention and pace say. Nothing is changed after construction: one
// predictor may be used from several threads at once.
class TidePredictor {
 public:
  // Given the model the station's indices refer to, the request and the span [startJd,
  // endJd] (Julian days UT; the pace perInterval takes f and u at its middle). Throws
  // std::invalid_argument for an index outside the model, a non-finite amplitude or phase,
  // or an end before the start, and LatitudeAtEquator for the satellites convention at a
  // latitude whose sine is 0.
  TidePredictor(const ConstituentModel& model, PredictionRequest request, double startJd,
                double endJd);

  // h(t) at the instant jd by the direct sum, one cosine per constituent.
  double heightAt(double jd) const;
  // h, dh/dt and d2h/dt2 at jd by the direct sums (the time derivatives of f and u are
  // taken in dh/dt, those of second order left out: below 1e-8 of the amplitude per hour
  // squared).
  HeightDerivatives derivativesAt(double jd) const;
  struct FactorCache;
  // The same with the caller's cache of f and u (faster over many nearby instants).
  HeightDerivatives derivativesAt(double jd, FactorCache& cache) const;

  // The heights of the grid, streamed to sink in order in blocks of at most 65,536 points,
  // by the blocked recurrence (prediction_kernel.h): blocks of at most kPredictionBlock
  // points, each constituent's term advanced from point to point by the recurrence of its
  // real part from its exact value at the block's start. threads: 0 for the machine's count,
  // otherwise that many at most; the heights are the same for every count, and when a
  // thread cannot be started its part is computed in the calling thread. Memory: about
  // 2 MB per thread, whatever the grid's length. Exceptions of the sink pass through.
  void predict(const TimeGrid& grid, const HeightBlockSink& sink, unsigned threads = 1) const;
  // The same for dh/dt (per hour) on the grid. linearHours: with the pace everyTime, the
  // longest time over which f e^{iu} is taken as log-linear (1 h: below 1e-10 of the
  // amplitudes; the error grows with its square: findExtremes, whose brackets need only the
  // sign, takes a whole block of its grid).
  void predictRates(const TimeGrid& grid, const HeightBlockSink& sink, unsigned threads = 1,
                    double linearHours = 1) const;
  // The same on one thread with the caller's cache of f and u, kept for later calls (the
  // sink may use it between the blocks: findExtremes refines with it).
  void predictRates(const TimeGrid& grid, const HeightBlockSink& sink, FactorCache& cache,
                    double linearHours) const;

  // V0_i(t) + u_i(t) of station constituent i at jd, degrees in [0, 360), and f_i(t): what
  // the sums use.
  double argumentAt(size_t i, double jd) const;
  double factorAt(size_t i, double jd) const;

  size_t size() const { return H_.size(); }
  double Z0() const { return Z0_; }
  double startJd() const { return startJd_; }
  double endJd() const { return endJd_; }
  // Speed of station constituent i, degrees per mean solar hour: the constituent's, at J2000
  // (ConstituentModel::identity); V0 moves at its epoch's rate (v0At).
  double speed(size_t i) const { return speedDeg_[i]; }
  // H of station constituent i, station's units.
  double amplitude(size_t i) const { return H_[i]; }
  // The sum of the amplitudes: half the largest range the station can have.
  double amplitudeSum() const;

  // H_i e^{i (V0_i(t) - g_i)} of every station constituent at jd, V0 as the sums take it.
  void phasorsAt(double jd, std::span<std::complex<double>> out) const;
  // The same with the caller's cache of V0's epochs.
  void phasorsAt(double jd, FactorCache& cache, std::span<std::complex<double>> out) const;
  // V0_i(jd) of every station constituent as the sums take it, degrees in [0, 360), and its
  // rate there (that of jd's epoch), degrees per hour.
  void v0At(double jd, FactorCache& cache, std::span<double> V0, std::span<double> rate) const;

  // Exact f e^{iu} of every station constituent at jd, as the convention gives them
  // (the pace not applied).
  void exactFactors(double jd, std::span<std::complex<double>> out) const;
  // f e^{iu} at jd as the pace gives them, and its time derivative per hour (zero for the
  // daily and interval paces). cache: the caller's, kept between calls for speed.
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
    // V0's epoch held (see the class): its number, V0 at its start and at the next's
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
  void pacedFactors(double jd, FactorCache& cache, std::span<std::complex<double>> F,
                    std::span<std::complex<double>> dF) const;
  // The same as planes of size() doubles: the real and the imaginary parts of F, and of dF
  // unless dFr is null.
  void pacedFactorPlanes(double jd, FactorCache& cache, double* Fr, double* Fi, double* dFr,
                         double* dFi) const;

 private:
  enum class Series { heights, rates };
  void run(const TimeGrid& grid, const HeightBlockSink& sink, unsigned threads, Series series,
           double linearHours, FactorCache* shared = nullptr) const;
  struct Grid;
  void computeChunk(const Grid& grid, int64_t first, int64_t count, FactorCache& cache,
                    double* out) const;
  // V0's epoch e into the cache (its V0 and rates), unless it holds it already.
  void loadV0Epoch(int64_t e, FactorCache& cache) const;
  // V0 of every station constituent at jd straight from argumentsAt, degrees.
  void exactV0(double jd, std::vector<double>& out) const;
  const std::vector<std::complex<double>>& factorNode(int64_t k, FactorCache& cache) const;
  // The quintic of segment k of the pace everyTime (made once per segment), as
  // FactorCache::polynomials holds it.
  const double* segmentPolynomial(int64_t k, FactorCache& cache) const;

  const ConstituentModel* model_;
  Nodal convention_;
  FactorPace pace_;
  double Z0_;
  double startJd_, endJd_;
  std::vector<size_t> index_;
  std::vector<double> H_, gRad_, speedDeg_;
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

}  // namespace tide
