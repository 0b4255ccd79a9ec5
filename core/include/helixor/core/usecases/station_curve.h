// The heights of any tide station over a span, for every front end: a reference station's
// own prediction, or a secondary (subordinate) port's, its reference station's high and low
// waters and curve with the port's offsets applied (events/secondary_ports.h).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/events/secondary_ports.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/usecases/station_events.h"
#include "helixor/core/usecases/station_prediction.h"

namespace tide {

// A station as it is predicted: the station, and for a subordinate station its reference
// station (found by resolveReference), in one unit of heights.
struct StationToPredict {
  Station station;
  std::optional<Station> reference;
};

// Finds the station a subordinate names as its reference (the front end's resolution of a
// station's id, name or file, as for the station itself). Throws StationFileError when it
// cannot.
using ReferenceFinder = std::function<Station(const std::string& reference)>;

// Given a station and the finder, returns it ready to predict: a reference station as it is;
// a subordinate with its reference found by `find` and converted to the subordinate's unit
// (inUnit); a subordinate current station with its reference current station as it is (its
// speeds in the reference's units). Throws StationFileError, in words that name the
// subordinate and its reference, for a subordinate that names no reference, whose reference
// cannot be found (what `find` said kept), that is itself a subordinate, or whose kind (tide
// or current) is not the subordinate's.
StationToPredict resolveReference(Station station, const ReferenceFinder& find);

// The same in another unit of heights: both stations by inUnit.
StationToPredict inUnit(StationToPredict station, HeightUnit unit);

// The offsets of a subordinate's record as the method takes them: minutes left out are 0, a
// ratio left out 1, a difference left out 0. Throws StationFileError for a height type that
// is neither ratios nor differences, an offset that is not finite, or a ratio not above 0.
SecondaryOffsets secondaryOffsetsOf(const StationOffsets& offsets);

// The datum a front end's option names: "chart" for the station's chart datum
// (Station::chartDatum, which must be one of its datums), "msl" (any letter case) for mean
// sea level, or a datum's name. Returns the options' datum (none for mean sea level).
// Throws StationOptionError (noChartDatum) for "chart" where the station has none of its
// datums as its chart datum.
std::optional<std::string> datumNamed(const Station& station, const std::string& option);

// The datum a tide table's heights are above by default: the station's chart datum when it is
// one of its datums, else none (mean sea level).
std::optional<std::string> tableDatum(const Station& station);

// The heights of a station to predict, over [startJd, endJd] (Julian days UT).
//
// A reference station: its prediction (stationPredictor) above the reference of `options`.
// A subordinate: its reference's prediction above the reference's chart datum (mean sea
// level for height differences where the reference has no chart datum), its extremes and
// curve moved by the subordinate's offsets (SecondaryCurve); the heights are above the
// subordinate's chart datum, which is the only datum `options` may name for it ("chart", or
// its name). Throws StationOptionError for a datum it cannot give, StationPredictorError and
// LatitudeAtEquator as stationPredictor, std::invalid_argument for ratios without the
// reference's chart datum and as SecondaryCurve.
class StationCurve {
 public:
  StationCurve(const ConstituentModel& model, const StationToPredict& station,
               const StationPredictionOptions& options, double startJd, double endJd,
               const ExtremeOptions& extremes = {});

  // The height at jd, within the span.
  double valueAt(double jd) const;
  // The heights at the instants (within the span) into out, of the same size.
  void valuesAt(std::span<const double> julianDays, std::span<double> out) const;
  // The heights on a grid within the span.
  void predict(const TimeGrid& grid, const ValueBlockSink& sink, unsigned threads = 1) const;
  // The high and low waters in the open span (startJd, endJd), within the curve's span.
  void extremes(double startJd, double endJd, const ExtremeSink& sink) const;
  std::vector<TideExtreme> extremes(double startJd, double endJd) const;

  bool secondary() const { return secondary_.has_value(); }
  // What the heights are above: "MSL" or a datum's name.
  const std::string& reference() const { return reference_; }
  Nodal nodal() const { return nodal_; }
  // How the heights are made, for an output to name: "harmonic constants", or "offsets
  // from REFERENCE (NAME): high water +10 min x0.9, low water +5 min x0.8, ratios of
  // heights above MLLW, interpolated between high and low water".
  const std::string& method() const { return method_; }
  // The reference station's title (its name, else its id) for a subordinate; else empty.
  const std::string& referenceStation() const { return referenceStation_; }

 private:
  std::optional<TidePredictor> predictor_;
  std::optional<SecondaryCurve> secondary_;
  ExtremeOptions extremeOptions_;
  std::string reference_, method_, referenceStation_;
  Nodal nodal_ = Nodal::formulas;
};

// The tidal datums of any station (as stationDatums) from its curve over `years` whole years
// of firstYear: for a subordinate, from its offset extremes and curve, above its chart datum,
// and with no published datums (a subordinate's record gives its reference's). Throws as
// stationDatums and StationCurve.
StationDatums stationDatums(const ConstituentModel& model, const StationToPredict& station,
                            int firstYear, int years, const StationDatumOptions& options = {});

}  // namespace tide
