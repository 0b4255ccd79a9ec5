// Stations and the prediction from their harmonic constants: helixor.Station and
// read_station (the station files batch/station.h reads), predict and predict_grid
// (heights), extremes (high and low waters) and datums (from a long prediction).
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"

namespace pyhelixor {

// The constituent model of the data directory `data` (None: helixor.DATA_DIR), as stations
// are resolved against it.
std::shared_ptr<const tide::ConstituentModel> stationModel(pybind11::handle data);

// A helixor.Station of a station resolved against stationModel(data), its skipped
// constituents warned of (SkippedConstituentWarning) with `source` in the message.
pybind11::object stationObject(tide::Station station, const std::string& source,
                               pybind11::handle data);

void definePrediction(pybind11::module_& m);

}  // namespace pyhelixor
