// A station to a predictor: the request that predicts a station's heights with the options
// a user gives (the nodal convention, the pace of u and f, the datum heights are above),
// for every front end to build its predictor from.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/nodal/nodal_convention.h"
#include "helixor/core/prediction/prediction.h"
#include "helixor/core/stations/station.h"

namespace tide {

struct StationPredictionOptions {
  // The convention of u and f; none: the station's own (Station::nodal), else formulas.
  std::optional<Nodal> nodal;
  // The pace of u and f; none: the station's (Station::pace), else defaultPace of the
  // convention (yearly for the formulas, as published constants are predicted; every time
  // for the others).
  std::optional<FactorPace> pace;
  // Heights above this level among the station's datums; none: heights about its mean level.
  std::optional<std::string> datum;
};

// An option the station cannot be predicted with; the front end words it in its own terms.
class StationOptionError : public std::invalid_argument {
 public:
  enum class Kind {
    satellitesWithoutLatitude,  // the satellites' factors need a latitude the station lacks
    datumNotALevel,             // the datum names an interval or range (notALevel)
    unknownDatum,               // the station gives no datum of that name
    noChartDatum,               // "chart" for a station whose chart datum is none of its datums
  };
  StationOptionError(Kind kind, std::string datum, std::string why, std::string levels);
  Kind kind() const { return kind_; }
  const std::string& datum() const { return datum_; }    // the datum asked for
  const std::string& why() const { return why_; }        // datumNotALevel: what it is
  const std::string& levels() const { return levels_; }  // levelNames(station)

 private:
  Kind kind_;
  std::string datum_, why_, levels_;
};

// A current station asked for heights: its constants are of a speed along its flood axis
// about its mean flow (station_current.h predicts it), never heights.
class NotATideStation : public std::invalid_argument {
 public:
  NotATideStation()
      : std::invalid_argument(
            "a current station: its constants are of a current's speed along its flood axis, "
            "not of heights") {}
};

struct StationPrediction {
  PredictionRequest request;
  Nodal nodal = Nodal::formulas;         // the convention in the request
  FactorPace pace = FactorPace::yearly;  // and its pace (request.pace)
  std::string reference = "MSL";         // what the heights are above: MSL or the datum's name
  double datumHeight = 0;                // that level's height above the station datum
};

// Given a station and the options, returns the request of its heights above the reference
// (Z0 = Station::z0 less the reference's height above the station datum: 0 about MSL), the
// station's constituents with their Greenwich phase lags and, for the satellites, its
// latitude. Throws NotATideStation for a current station, StationOptionError as its kinds
// say.
StationPrediction stationPrediction(const Station& station,
                                    const StationPredictionOptions& options = {});

namespace detail {
// The same for a station of either kind (a current's speeds along its major axis): what
// stationPrediction and currentPrediction (station_current.h) share.
StationPrediction stationConstants(const Station& station, const StationPredictionOptions& options);
}  // namespace detail

// The height above the station datum of `datum`, one of the station's levels. Throws
// StationOptionError (datumNotALevel, unknownDatum) for a name that is no level of it.
double datumHeight(const Station& station, const std::string& datum);

// The station's nodal convention (Station::nodal) as the enum; formulas where it names none.
Nodal stationNodal(const Station& station);

}  // namespace tide
