// Stations and the prediction from their harmonic constants: helixor.Station and
// read_station (the station files batch/station.h reads), predict and predict_grid
// (heights), extremes (high and low waters) and datums (from a long prediction).
#pragma once

#include <pybind11/pybind11.h>

namespace pyhelixor {

void definePrediction(pybind11::module_& m);

}  // namespace pyhelixor
