// Prediction from a station's harmonic constants: a scalar (a height) or a 2-vector (a
// current's u and v) at any instant and, fast, on a regular grid streamed in blocks, with the
// nodal convention and the pace of u and f named by the caller. High and low waters and
// datums stand on it (tide_extremes.h); the kernel and its caches are internals (detail/).
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/nodal_convention.h"

namespace tide {

// How often u and f are taken. V0 is always that of the instant itself.
enum class FactorPace {
  // At every time: f e^{iu} is evaluated exactly at 0 h UT of every 4th day and
  // interpolated between by the quintic through the six nearest of these nodes, in Newton's
  // form (within 2e-13 of the exact values, measured: f e^{iu} has no term of a period under
  // three years),
  // and log-linearly (u linear, f exponential) within a block of at most one hour of the
  // grid, exact at both ends of the block (below 1e-10 of the amplitudes, measured).
  everyTime,
  daily,        // once per UT day, at 12 h UT of that day, held through the day
  perInterval,  // once, at the middle of the prediction span, held through it
  // Once per UT calendar year (civil calendar), at its middle: halfway between 0 h UT of its
  // January 1 and of the next (newYearJulianDay), held through the year, so that a span
  // across years takes each year's values. This is how published yearly tables are used
  // (Schureman, Manual of Harmonic Analysis and Prediction of Tides, 1958: V0 + u at the
  // beginning of each year with u of its middle, f of its middle, the argument advancing at
  // the constituent's speed through the year); V0 stays that of the instant, which departs
  // from January 1's advanced at the speed (at J2000) by the change of the element rates
  // and of ET - UT since J2000: below 5e-4 degrees by the year's end from 1700 to 2100,
  // measured for M2, K1 and MF. Over one whole year the values are those of the pace
  // perInterval over that year.
  yearly,
};

// The pace of u and f a prediction takes unless told otherwise: yearly for the standard
// formulas (the convention of constants a national service publishes, used with its yearly
// tables), every time for the others.
FactorPace defaultPace(Nodal convention);

// The pace's name in every option and output: "every", "daily", "interval", "yearly".
const char* paceName(FactorPace pace);
// The pace of that name (letter case ignored), or none.
std::optional<FactorPace> paceNamed(std::string_view name);

// One constituent of a station.
struct StationConstituent {
  size_t index = 0;      // into the ConstituentModel the predictor is given
  double amplitude = 0;  // H, in the station's units
  double phaseLag = 0;   // g, degrees: Greenwich (UTC) phase lag
};

// A further component of a vector quantity (a current's v beside its u): H (station's units)
// and g (degrees, Greenwich phase lag) of each constituent of PredictionRequest::constituents,
// in their order, and the component's mean.
struct ComponentConstants {
  std::vector<double> amplitude;
  std::vector<double> phaseLag;
  double mean = 0;
};

struct PredictionRequest {
  // The first component's constants (the heights, or a current's u east).
  std::vector<StationConstituent> constituents;
  double Z0 = 0;  // its mean: the mean level above the datum of the heights, station's units
  // Empty for a scalar; one entry for a 2-vector (a current's v north), over the same
  // constituents.
  std::vector<ComponentConstants> moreComponents;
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

// Receives the grid's values of one component (the heights, or a current's speed along an
// axis) in order, one block at a time: the instants (Julian days UT) and the values
// (station's units) of consecutive grid points.
using ValueBlockSink =
    std::function<void(std::span<const double> julianDays, std::span<const double> values)>;
// The same for every component: columns[c] holds component c's values at the block's
// instants (columns.size() == TidePredictor::components()).
using ComponentBlockSink = std::function<void(std::span<const double> julianDays,
                                              std::span<const std::span<const double>> columns)>;

namespace detail {
struct FactorCache;
class PredictorCore;
struct PredictorAccess;
}  // namespace detail

// A component's value (a height, or a current's u, v or speed along an axis) and its first
// two time derivatives at one instant.
struct ValueDerivatives {
  double value = 0;             // station's units
  double firstDerivative = 0;   // station's units per hour
  double secondDerivative = 0;  // station's units per hour squared
};

// The predictor of one station over one span, for each component c (one for a height, two
// for a current's u and v, over the same constituents and by the same sums), the value
//   x_c(t) = Z0_c + sum_i f_i(t) H_c,i cos(V0_i(t) + u_i(t) - g_c,i),
// V0_i(t) anchored on fixed instants, 0 h UT of every 8th day (epoch e: the days
// from 8 e on, days counted from 0 h UT, Julian day 0.5): V0_i from argumentsAt at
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
  // more than two components or a component whose constants are not one per constituent,
  // or an end before the start, and LatitudeAtEquator for the satellites convention at a
  // latitude whose sine is 0.
  TidePredictor(const ConstituentModel& model, PredictionRequest request, double startJd,
                double endJd);

  // Component c's value x_c(t) at the instant jd (the height of a scalar) by the direct sum,
  // one cosine per constituent. Throws std::invalid_argument for a component it does not
  // have.
  double valueAt(double jd, size_t component = 0) const;
  // The first component at every instant of julianDays (any order) into out (the same
  // length), the values of valueAt, faster over many nearby instants.
  void valuesAt(std::span<const double> julianDays, std::span<double> out) const;
  // x_c, dx_c/dt and d2x_c/dt2 of component c at jd by the direct sums (the time derivatives
  // of f and u are taken in the first derivative, those of second order left out: below 1e-8
  // of the amplitude per hour squared).
  ValueDerivatives derivativesAt(double jd, size_t component = 0) const;

  // The first component's values on the grid, streamed to sink in order in blocks of at
  // most 65,536 points, by the blocked recurrence (Goertzel's, the kernel's): blocks of at
  // most 64 points, each constituent's term advanced from point to point by the recurrence
  // of its real part from its exact value at the block's start. threads: 0 for the
  // machine's count, otherwise that many at most; the values are the same for every count,
  // and when a thread cannot be started its part is computed in the calling thread. Memory:
  // about 2 MB per thread, whatever the grid's length. Exceptions of the sink pass through.
  void predict(const TimeGrid& grid, const ValueBlockSink& sink, unsigned threads = 1) const;
  // Every component on the grid, the same way: column c holds the bits predict would give
  // for a predictor of component c's constants alone.
  void predictComponents(const TimeGrid& grid, const ComponentBlockSink& sink,
                         unsigned threads = 1) const;
  // The same as predict for the first component's time derivative (per hour) on the grid.
  // linearHours: with the pace everyTime, the longest time over which f e^{iu} is taken as
  // log-linear (1 h: below 1e-10 of the amplitudes; the error grows with its square: findExtremes,
  // whose brackets need only the sign, takes a whole block of its grid).
  void predictRates(const TimeGrid& grid, const ValueBlockSink& sink, unsigned threads = 1,
                    double linearHours = 1) const;

  // V0_i(t) + u_i(t) of station constituent i at jd, degrees in [0, 360), and f_i(t): what
  // the sums use.
  double argumentAt(size_t i, double jd) const;
  double factorAt(size_t i, double jd) const;

  size_t size() const;
  // 1 for a scalar, 2 for a 2-vector.
  size_t components() const;
  double Z0() const;
  // Component c's mean (Z0 of the first).
  double mean(size_t component) const;
  double startJd() const;
  double endJd() const;
  // Speed of station constituent i, degrees per mean solar hour: the constituent's, at J2000
  // (ConstituentModel::identity); V0 moves at its epoch's rate.
  double speed(size_t i) const;
  // H of station constituent i in component c, station's units.
  double amplitude(size_t i, size_t component = 0) const;
  // The sum of the first component's amplitudes: half the largest range the station can have.
  double amplitudeSum() const;

  // H_i e^{i (V0_i(t) - g_i)} of every station constituent (first component) at jd, V0 as
  // the sums take it.
  void phasorsAt(double jd, std::span<std::complex<double>> out) const;
  // Exact f e^{iu} of every station constituent at jd, as the convention gives them
  // (the pace not applied).
  void exactFactors(double jd, std::span<std::complex<double>> out) const;

 private:
  // The sums and their caches (detail/predictor_internals.h): shared by the copies, never
  // changed after construction.
  friend struct detail::PredictorAccess;
  std::shared_ptr<const detail::PredictorCore> core_;
};

// The scalar request of a 2-vector's speed along the direction directionDeg (degrees true,
// towards: 0 north, 90 east), s = u sin(direction) + v cos(direction), u east and v north the
// request's two components: per constituent H_s e^{-i g_s} = sin(d) H_u e^{-i g_u} + cos(d)
// H_v e^{-i g_v}, and the means the same way. Flood and ebb are its signs; its extremes and
// zero crossings are the events of a current (tide_extremes.h takes it as any scalar).
// Throws std::invalid_argument when the request is not a 2-vector or the direction is not
// finite.
PredictionRequest alongAxis(const PredictionRequest& uv, double directionDeg);

}  // namespace tide
