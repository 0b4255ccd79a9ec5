// Harmonic analysis: the mean level (and a trend) and the amplitude and Greenwich phase lag
// of chosen constituents from a record of heights at any instants, by least squares with the
// nodal corrections of the suite at every sample, with confidence intervals and the
// residual's statistics. Heights in the caller's units; angles in degrees; instants as
// Julian days (UT).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/nodal_convention.h"

namespace tide {

// How V0 + u and f reach each sample.
enum class ArgumentSampling {
  // argumentsAt (and the formulas) at nodes nodeStepHours apart; between two nodes V0 + u
  // is the constituent's speed times the time plus the part that is left (the slowly
  // moving elements and u) taken by a cubic through four nodes, f the same. With a step of
  // 24 hours this differs from everySample by less than 1e-6 of the amplitude (tests/core).
  // Only the nodes around each block of samples are made, and a block that would need
  // more than four nodes a sample (a sparse record) is taken at every sample instead, so
  // time and memory follow the samples, not the span.
  interpolated,
  everySample,  // argumentsAt at every sample's instant (slow: for checks)
};

// A constituent the record cannot separate from its neighbour, carried by that neighbour's
// unknowns: height += ratio * H_ref * f * cos(V0 + u - g_ref - phaseDifference).
struct Inference {
  size_t constituent = 0;      // index in the model
  size_t reference = 0;        // index in the model, one of the fitted constituents
  double ratio = 0;            // amplitude ratio to the reference, dimensionless
  double phaseDifference = 0;  // g - g_ref, degrees
};

struct AnalysisOptions {
  Nodal nodal = Nodal::satellites;
  std::optional<double> latitudeDegrees;  // required for satellites, not read otherwise
  bool trend = false;                     // fit a linear trend as well
  ArgumentSampling sampling = ArgumentSampling::interpolated;
  double nodeStepHours = 24;  // the node spacing of interpolated, hours (0 < step <= 720)
  size_t blockRows = 4096;    // rows of the design matrix held at once (>= 1)
};

// One constituent's result. Half-widths are of 95 % intervals (1.96 standard deviations of
// the linearised propagation from the cosine and sine coefficients to H and g).
struct ConstituentFit {
  size_t constituent = 0;              // index in the model
  std::string name;                    // the data file's name
  double speed = 0;                    // degrees per mean solar hour
  double amplitude = 0;                // H, the heights' units
  double phase = 0;                    // Greenwich phase lag g, degrees in [0, 360)
  double amplitudeCi = 0;              // white noise: the residual's variance, (R^T R)^-1
  double phaseCi = 0;                  // degrees
  double amplitudeCiColoured = 0;      // the residual's spectrum in the constituent's band
  double phaseCiColoured = 0;          // degrees
  double snr = 0;                      // H^2 / variance of H (white noise)
  int band = 0;                        // species band 0..8 of the coloured interval
  std::optional<size_t> inferredFrom;  // model index of the reference when inferred
  double a = 0, b = 0;                 // H cos g and H sin g
};

struct AnalysisResult {
  Nodal nodal = Nodal::satellites;
  double z0 = 0, z0Ci = 0;        // mean level (at the record's middle instant with a trend)
  double trend = 0, trendCi = 0;  // units per year of 365.25 days (0 without a trend)
  double middleJd = 0;            // the trend's origin: the middle of the first and last time
  std::vector<ConstituentFit> constituents;  // fitted ones in the order given, then inferred
  size_t samples = 0;                        // finite heights used
  size_t unknowns = 0;
  double durationHours = 0;      // last minus first used instant
  double residualRms = 0;        // sqrt(mean of the squared residual)
  double residualMax = 0;        // largest |residual|
  double residualSigma = 0;      // sqrt(RSS / (samples - unknowns))
  double varianceExplained = 0;  // 1 - var(residual) / var(heights)
  // The residual's mean periodogram in each band (0..8, cycles per day k - 0.5 to k + 0.5;
  // band 0 from the lowest resolved frequency) over its variance: 1 for white noise, 0
  // where the band holds no usable frequency (then the coloured interval is the white one).
  std::vector<double> bandPowerRatio;
  std::vector<std::string> notes;  // e.g. the constituents taken with f = 1, u = 0
};

// Given the model, instants (Julian days, UT, nondecreasing; any steps and gaps), heights
// (the same count; NaN heights are skipped, the caller reports the rows they came from),
// the constituents to fit (model indices, each once), constituents to infer from them (see
// Inference) and the options, returns the least-squares fit of
//   h(t) = Z0 [+ trend (t - middle) / 365.25 d]
//          + sum_i f_i (a_i cos(V0_i + u_i) + b_i sin(V0_i + u_i))
// with V0 + u and f of each sample from argumentsAt (arguments_at.h) under the convention,
// H = hypot(a, b), g = atan2(b, a).
// Method: the design matrix is formed blockRows rows at a time and folded into a running
// triangular factor by Householder QR of [R, Q^T y; X_block, y_block] (sequential QR:
// Golub and Van Loan, Matrix Computations, 4th ed., 5.2 and 6.3; Eigen's HouseholderQR), so
// memory is O(p^2) plus one block whatever the record's length; the solution comes from the
// final R by column-pivoted QR, which also finds a rank-deficient set. The white-noise
// covariance is s^2 (R^T R)^-1 with s^2 = RSS / (n - p) (the last diagonal element of the
// augmented factor gives RSS). A second pass forms the residual for its statistics and for
// the periodogram P(w) = |sum r_n exp(-i w t_n)|^2 / n at up to 32 frequencies a band spaced
// at least 1 / T apart and at least 1 / T from every fitted frequency; a constituent's
// coloured variance is the white one times its band's ratio of P to s^2 (Pawlowicz,
// Beardsley and Lentz 2002 use the residual's spectrum in the same way). The linear
// propagation: var H = J C J^T with J = (a, b) / H, var g = J' C J'^T with
// J' = (-b, a) / H^2 (radians), C the 2 x 2 covariance of (a, b).
// Inferred constituents: H = ratio H_ref, g = g_ref + phaseDifference, intervals the
// reference's scaled by ratio (amplitude) and the same (phase).
// Throws std::invalid_argument for no constituent to fit, arrays of different lengths, a
// time that is not finite or goes back, a constituent index out of range or twice, fewer
// finite samples than unknowns plus one, a latitude the convention needs or refuses, bad
// options, and when the constituents cannot be separated by this record (a singular
// design; the message names the constituents of the column found dependent). Time and
// memory follow the samples and the unknowns, whatever the span between the instants.
AnalysisResult analyseHeights(const ConstituentModel& model, std::span<const double> julianDays,
                              std::span<const double> heights, std::span<const size_t> constituents,
                              std::span<const Inference> inferences,
                              const AnalysisOptions& options);

// The same for several series at the same instants (a current's u and v, or heights of one
// gauge from several sensors): one design matrix and one factorisation for all, the
// right-hand sides solved together (the sequential QR of [X Y1 ... Yk]), a result per
// series in their order, each as analyseHeights would give it for that series alone (to
// the rounding of the factorisation). A sample is used when every series has a value there
// (NaN in one skips it for all). Throws as analyseHeights, and std::invalid_argument for
// no series.
std::vector<AnalysisResult> analyseSeries(const ConstituentModel& model,
                                          std::span<const double> julianDays,
                                          std::span<const std::span<const double>> series,
                                          std::span<const size_t> constituents,
                                          std::span<const Inference> inferences,
                                          const AnalysisOptions& options);

// Given the model, instants, the constituents and the options (the convention, the
// latitude, the sampling), writes V0 + u (degrees, not reduced) and f of each constituent at
// each instant, row by row (constituent j of instant t at t * constituents.size() + j): the
// values the fit puts in its design matrix. The instants need not be ordered here. Throws
// as analyseHeights does for the convention and the latitude, and std::invalid_argument
// when an array is not julianDays.size() * constituents.size() long.
void analysisArguments(const ConstituentModel& model, std::span<const double> julianDays,
                       std::span<const size_t> constituents, const AnalysisOptions& options,
                       std::span<double> phaseDegrees, std::span<double> f);

}  // namespace tide
