// High and low waters of a prediction (the turning points of h(t), found from dh/dt and
// refined to well under a second) and the tidal datums of a long prediction, both streamed
// in bounded memory.
#pragma once

#include <functional>
#include <vector>

#include "helixor/core/prediction/prediction.h"

namespace tide {

struct TideExtreme {
  double jd = 0;      // Julian day UT of the turning point
  double height = 0;  // station's units
  bool high = false;  // high water (d2h/dt2 < 0) or low water
};

struct ExtremeOptions {
  // Grid on which dh/dt is bracketed, hours; 0: the coarsest s (at most 1 h) whose missed
  // turning points the ripple rule would drop anyway (a pair within s rises or falls by at
  // most max|d3h/dt3| s^3 / 12, and max|d3h/dt3| <= sum 1.5 H w^3), but not finer than 6
  // minutes, or a sixteenth of the period of the fastest constituent when that is shorter;
  // without a ripple rule those last.
  double gridHours = 0;
  // Ripple rule: two adjacent extremes whose heights differ by less than this (station's
  // units) are both dropped, the pairs taken in time order, so a hump of the curve that
  // rises less than this is not a high and low water. Negative: 1e-4 of the largest range
  // 2 sum H. Zero: none dropped.
  double rippleHeight = -1;
  unsigned threads = 1;  // as TidePredictor::predict
};

using ExtremeSink = std::function<void(const TideExtreme&)>;

// Every high and low water in the open span (startJd, endJd), in time order, to sink.
// Method: dh/dt on the grid (TidePredictor::predictRates); in each interval where it
// changes sign (from >= 0 to < 0: a high; from < 0 to >= 0: a low) the zero of dh/dt by
// Newton's method, from the secant of the grid's dh/dt, on the Taylor series of the direct
// sums about the interval's middle (to the order where the terms left out are below 1e-14
// of the amplitudes; f e^{iu} moving linearly from its value and rate at the middle, or,
// where the turning point falls in another UT day, at the turning point and the zero sought
// again), a step that would leave the bracket replaced by bisection, until the step is below
// 1e-5 h (36 ms), that last step taken (its error is about its square, 1e-10 h) with the
// quadratic's height; a high or a low by the sign of d2h/dt2 there. Two turning points within one
// grid interval are not seen (they are a ripple below the rule's height for any grid finer than the
// curve's shortest period). Double high and low waters are kept: they are turning points like any
// other. The ripple rule as ExtremeOptions says; it looks back at most 64 extremes.
// The extremes are the same for any number of threads.
// Throws std::invalid_argument when endJd < startJd or the grid is not positive, and
// NonFiniteValue (errors.h) when the amplitudes' sum, a rate of the grid or an extreme's
// height is not finite: no turning point is lost to an overflow unsaid.
void findExtremes(const TidePredictor& p, double startJd, double endJd, const ExtremeSink& sink,
                  const ExtremeOptions& options = {});

// The same, collected.
std::vector<TideExtreme> extremes(const TidePredictor& p, double startJd, double endJd,
                                  const ExtremeOptions& options = {});

// The length of the tidal (lunar) day, hours: 360 degrees over the speed of M1's argument
// tau (the mean Moon's hour angle), 24.8412 h.
inline constexpr double kTidalDayHours = 24.8412;

// Tidal datums of a prediction, station's units:
//   MHW  the mean of every high water; MLW of every low water;
//   MHHW the mean over tidal days of each tidal day's highest high water (a tidal day with
//        one high water gives that one); MLLW likewise of the lowest low waters;
//   MTL  (MHW + MLW) / 2;  DTL (MHHW + MLLW) / 2;
//   MSL  the mean of the heights of the grid (every meanStepHours from the start);
//   HAT  the highest high water, LAT the lowest low water of the span.
// Tidal days are consecutive intervals of kTidalDayHours from the span's start (the
// definitions of the US National Ocean Service's tidal datums, Tide and Current Glossary
// 2000, over a prediction instead of observations).
struct TideDatums {
  double MHHW = 0, MHW = 0, MTL = 0, DTL = 0, MSL = 0, MLW = 0, MLLW = 0, HAT = 0, LAT = 0;
  long highs = 0, lows = 0, tidalDays = 0;
  long heights = 0;  // grid points of MSL
};

struct DatumOptions {
  double meanStepHours = 1;  // grid of MSL
  ExtremeOptions extremes;
};

// The datums of the prediction over [startJd, endJd] (for the conventional ones, 19 years:
// the 18.61-year nodal cycle covered), streamed: memory does not grow with the span.
// Throws std::invalid_argument when the span holds no high or no low water, NonFiniteValue
// when a datum would not be finite, or as findExtremes.
TideDatums computeDatums(const TidePredictor& p, double startJd, double endJd,
                         const DatumOptions& options = {});

// The same definitions over any curve: `extremes` gives its high and low waters in an open
// span in time order, `heights` its heights on a grid (the mean's, every meanStepHours), so
// that a secondary port's datums come from its own extremes and curve. options.extremes is
// the callers' to apply.
using ExtremeStream = std::function<void(double startJd, double endJd, const ExtremeSink& sink)>;
using GridHeights = std::function<void(const TimeGrid& grid, const ValueBlockSink& sink)>;
TideDatums computeDatums(const ExtremeStream& extremes, const GridHeights& heights, double startJd,
                         double endJd, const DatumOptions& options = {});

}  // namespace tide
