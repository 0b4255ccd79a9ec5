// The module's stations: the catalogues of a call (its `catalogues`, then the shipped
// catalogue of the data directory) read through Python's os module, and the searches
// search_stations() and near_stations() on them.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/usecases/station_directory.h"

namespace pyhelixor {

// Given an iterable of paths (str, bytes or os.PathLike; None or () for none), the data
// directory and the model, returns the directory: each path a catalogue in order (the
// suite's catalogue file read lazily, a folder of station files, or a JSON catalogue or
// station file), then the shipped catalogue where the data directory has it. The model
// must outlive it. Raises OSError for a path that cannot be read, ValueError (through
// tide::StationFileError) for a catalogue that cannot be read as one.
tide::StationDirectory stationDirectory(pybind11::handle catalogues, const std::string& data,
                                        const tide::ConstituentModel& model,
                                        const tide::StationReadOptions& options);

void defineStations(pybind11::module_& m);

}  // namespace pyhelixor
