// Station files as the batch commands read them: the file (or standard input) read through
// the platform, a regular file of at most kMaxStationFileBytes, its text read as a station by
// the core (helixor/core/stations/). The core's station names are the batch layer's too.
#pragma once

#include <memory>
#include <string>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_source.h"

namespace batch {

using tide::greenwichPhaseLag;
using tide::HeightUnit;
using tide::heightUnitName;
using tide::inMetres;
using tide::kMaxStationFileBytes;
using tide::kMetresPerFoot;
using tide::levelNames;
using tide::notALevel;
using tide::readStationText;
using tide::SkippedConstituent;
using tide::Station;
using StationConstituent = tide::StationConstant;
using tide::StationFileError;
using tide::StationFormat;
using tide::stationFormatName;
using tide::StationKind;
using tide::StationOffsets;
using tide::StationReadOptions;

// Reads the station file at path (tide::readStationText), refused before it is read for a
// path that is not a regular file of at most kMaxStationFileBytes (StationFileError).
Station readStationFile(const std::string& path, const tide::ConstituentModel& model,
                        const StationReadOptions& options = {});

// The same from standard input (at most kMaxStationFileBytes), "standard input" in messages.
Station readStationStandardInput(const tide::ConstituentModel& model,
                                 const StationReadOptions& options = {});

// The largest catalogue file a command reads (bytes).
inline constexpr std::size_t kMaxCatalogueFileBytes = 64 * 1024 * 1024;

// Reads a catalogue of stations (tide::readStationSource: a JSON list of station records, or
// one station file) from the file at path. Throws StationFileError.
std::unique_ptr<tide::StationSource> readCatalogueFile(const std::string& path,
                                                       const tide::ConstituentModel& model,
                                                       const StationReadOptions& options = {});

// The station that `query` names: an id or a unique name in the catalogue (null for none),
// else the station file at that path ("-": standard input). The one resolution of --station
// and of a subordinate's reference. Throws StationFileError.
Station findStationNamed(const tide::StationSource* catalogue, const std::string& query,
                         const tide::ConstituentModel& model,
                         const StationReadOptions& options = {});

}  // namespace batch
