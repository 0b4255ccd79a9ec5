// Secondary (subordinate) ports: a reference station's high and low waters moved by a
// secondary port's time and height offsets, and the secondary port's curve between them
// along the reference's curve, the offsets interpolated between high and low water.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/prediction/prediction.h"

namespace tide {

// How a secondary port's height offsets act on its reference's heights.
enum class HeightOffsetKind {
  ratio,       // the secondary's height is the reference's times the ratio
  difference,  // the secondary's height is the reference's plus the difference
};
// "ratio" or "difference".
const char* heightOffsetKindName(HeightOffsetKind kind);

// The offsets of a secondary port, each kind of event (high water, low water) its own.
// Heights are above the reference's chart datum on both sides (the national services'
// convention for tide tables: a ratio scales the reference's height above its chart datum,
// and the secondary's height is above its own chart datum; NOAA, Tide Tables, Table 2,
// "Tidal differences and other constants", and the instructions that go with it).
struct SecondaryOffsets {
  double highMinutes = 0, lowMinutes = 0;  // added to the reference's times, minutes
  HeightOffsetKind kind = HeightOffsetKind::ratio;
  double high = 1, low = 1;  // ratios (dimensionless), or differences in the heights' unit
};

// The reference's high or low water e (its height above the reference's chart datum) as the
// secondary port's: the time offset of its kind added, the height scaled by that kind's ratio
// or moved by its difference. Also for a current's maximum flood (high) and ebb (low).
TideExtreme offsetExtreme(const TideExtreme& e, const SecondaryOffsets& offsets);

// A secondary port's heights over a span, from its reference's prediction p (heights above
// the reference's chart datum, in the secondary's unit) and its offsets.
//
// The extremes are the reference's, each moved by offsetExtreme. Between two consecutive
// extremes of the secondary, at t1' = t1 + dt1 and t2' = t2 + dt2 (t1, t2 the reference's),
// the height at t is taken from the reference's curve at the time of the same fraction of the
// reference's interval, tau = t1 + (t - t1') (t2 - t1) / (t2' - t1') (the time offset moving
// linearly from dt1 to dt2), and mapped affinely from the reference's range [h1, h2] onto the
// secondary's [h1', h2']: h(t) = h1' + (h(tau) - h1) (h2' - h1') / (h2 - h1) (the height offset
// interpolated linearly in the reference's height between the two extremes' offsets). The
// curve therefore passes through the secondary's extremes, turns there (dh/dtau = 0 at t1 and
// t2) and rises or falls between them as the reference's does. The services publish offsets for
// high and low water only; between them the Admiralty's method for secondary ports likewise
// follows the standard port's own curve (Admiralty Tide Tables, "Secondary ports"), where
// NOAA's Table 3 ("Height of tide at any time") takes a cosine between the two events; the
// reference's curve keeps the shape of its shallow-water tide and its double waters.
class SecondaryCurve {
 public:
  // The reference's extremes over [startJd, endJd] widened by a day and the largest time
  // offset on each side, so that every instant of the span lies between two of the
  // secondary's. Throws std::invalid_argument when the span holds fewer than two extremes
  // of the reference, or when the offsets put two of the secondary's events out of time
  // order (the message gives both), and as findExtremes.
  SecondaryCurve(TidePredictor reference, const SecondaryOffsets& offsets, double startJd,
                 double endJd, const ExtremeOptions& extremes = {});

  // The secondary's high and low waters in the open span (startJd, endJd), in time order.
  void extremes(double startJd, double endJd, const ExtremeSink& sink) const;
  // The secondary's height at jd (Julian day UT), within the span it was made for
  // (std::out_of_range outside it).
  double valueAt(double jd) const;
  // The heights at the instants (any order, within the span) into out, of the same size.
  void valuesAt(std::span<const double> julianDays, std::span<double> out) const;
  // The heights on a grid inside the span, in blocks as TidePredictor::predict gives them.
  void predict(const TimeGrid& grid, const ValueBlockSink& sink) const;

  const SecondaryOffsets& offsets() const { return offsets_; }
  const TidePredictor& reference() const { return reference_; }

 private:
  TidePredictor reference_;
  SecondaryOffsets offsets_;
  std::vector<TideExtreme> reference_extremes_, secondary_extremes_;
};

}  // namespace tide
