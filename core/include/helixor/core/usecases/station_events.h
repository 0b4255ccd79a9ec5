// The events of a station: its high and low waters over a span and its tidal datums over
// whole years, predicted with the options a user gives, for every front end to call.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/events/tide_extremes.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/time/calendar.h"
#include "helixor/core/usecases/station_prediction.h"

namespace tide {

// The station's constants that the predictor refuses (TidePredictor's std::invalid_argument,
// its what() kept), told apart from a refused span or option.
class StationPredictorError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The predictor of the station's heights above the reference of `options`
// (stationPrediction) over [startJd, endJd], Julian days UT. Throws StationOptionError,
// StationPredictorError, or LatitudeAtEquator for the satellites at the equator.
TidePredictor stationPredictor(const ConstituentModel& model, const Station& station,
                               const StationPredictionOptions& options, double startJd,
                               double endJd);

// Every high and low water of the station in the open span (startJd, endJd), Julian days UT,
// in time order, to sink: the times as Julian days UT, the heights in the station's units
// above the reference of `options` (about mean sea level when it names no datum). The
// extremes as findExtremes finds them, the ripple rule of `extremes` included (by default
// 1e-4 of the largest range, twice the sum of the amplitudes). Throws as stationPredictor,
// then as findExtremes.
void stationExtremes(const ConstituentModel& model, const Station& station,
                     const StationPredictionOptions& options, double startJd, double endJd,
                     const ExtremeSink& sink, const ExtremeOptions& extremes = {});

// The same, collected.
std::vector<TideExtreme> stationExtremes(const ConstituentModel& model, const Station& station,
                                         const StationPredictionOptions& options, double startJd,
                                         double endJd, const ExtremeOptions& extremes = {});

// A span of years that cannot be predicted (yearSpan's reason, its what() kept).
class DatumSpanError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct StationDatumOptions {
  // The convention of u and f and its pace, as for stationPrediction.
  std::optional<Nodal> nodal;
  std::optional<FactorPace> pace;
  // The datums above this level among the station's datums; none: above the station datum,
  // the zero of the station's heights (its mean sea level is Station::z0 above it).
  std::optional<std::string> datum;
  DatumOptions datums;
};

struct StationDatums {
  TideDatums computed;  // above the reference, station's units
  YearSpan span;        // of the prediction, Julian days UT
  Nodal nodal = Nodal::formulas;
  FactorPace pace = FactorPace::yearly;  // of u and f in the prediction
  double referenceHeight = 0;            // the reference's height above the station datum
  // The station's own datums among MHHW, MHW, MTL, DTL, MSL, MLW, MLLW, HAT and LAT, on
  // the same reference, for comparison.
  std::map<std::string, double> published;
};

// The tidal datums (computeDatums) of the station's prediction over `years` whole years
// from January 1, 0 h UT, of firstYear (yearSpan). The span is checked first: throws
// DatumSpanError unless years >= 1 and the span lies in the years 1 to 9999; then as
// stationPredictor and computeDatums.
StationDatums stationDatums(const ConstituentModel& model, const Station& station, int firstYear,
                            int years, const StationDatumOptions& options = {});

}  // namespace tide
