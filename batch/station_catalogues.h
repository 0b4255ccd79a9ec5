// The stations the batch commands know: the catalogues named with --catalogue (repeatable;
// a catalogue file of the suite, a JSON catalogue or station file, or a folder of station
// files), then the shipped catalogue in the data directory, each read through the platform;
// and the station a --station names among them, or the file it names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_source.h"
#include "helixor/core/usecases/find_station.h"
#include "helixor/core/usecases/station_directory.h"

namespace batch {

// The shipped catalogue's name in the data directory.
inline constexpr const char* kShippedCatalogueFile = "tide-database.catalogue";

// Takes every "--catalogue PATH" and "--catalogue=PATH" out of args (from index first on),
// returning the paths in their order. Throws lib::BatchUsageError for one without a path.
std::vector<std::string> takeCatalogueOptions(std::vector<char*>& args, std::size_t first);

// Opens the source of stations at path: a harmonics file in TCD format where its name ends
// in ".tcd"; a directory as a folder of station files (its
// .json and .csv files, those of its subfolders with them, in byte order of their paths); a file
// that begins as the suite's catalogue file, read lazily; any other file read whole
// (tide::readStationSource: a JSON catalogue, or one station). Throws StationFileError
// naming the path.
std::unique_ptr<tide::StationSource> openStationSource(const std::string& path,
                                                       const tide::ConstituentModel& model,
                                                       const tide::StationReadOptions& options);

// The directory: the catalogues in their order, then the shipped catalogue of the data
// directory where it is there; installed harmonics files of other formats come after it,
// added here as sources of their own (tide::StationDirectory::add). The model must
// outlive it.
tide::StationDirectory stationDirectoryOf(const std::vector<std::string>& catalogues,
                                          const std::string& dataDirectory,
                                          const tide::ConstituentModel& model,
                                          const tide::StationReadOptions& options);

// The files a station found in the directory came from (for the output's check that it
// never replaces a file the run reads): the directory's sources that are files.
std::vector<std::string> catalogueFiles(const std::vector<std::string>& catalogues,
                                        const std::string& dataDirectory);

}  // namespace batch
