// Finding the station a user names: an id or a unique name among a source's stations (a
// catalogue), or else a station file, for every front end's --station or station argument.
#pragma once

#include <functional>
#include <string>

#include "helixor/core/stations/station.h"
#include "helixor/core/stations/station_source.h"
#include "helixor/core/usecases/station_directory.h"

namespace tide {

// Reads the station file at a path the front end's own way (the library opens no station
// file): throws StationFileError for a file it cannot read or refuses.
using StationFileReader = std::function<Station(const std::string& path)>;

// Given a source of stations (null for none), a query and the reader of station files,
// returns the station the query names: the source's station of that id; else the one
// station of that name (letter case aside); else, when no station of the source has that id
// or name, the station file at the path `query` (readFile). A name that several stations
// have is refused, their ids listed; with no reader (null), a query the source does not
// know is refused. Throws StationFileError, naming the source, in both cases, and what
// readFile throws.
Station findStation(const StationSource* source, const std::string& query,
                    const StationFileReader& readFile);

// The station a query names, where it came from, and the source's description.
struct FoundStation {
  Station station;
  std::string source;  // the description of the directory's source, or the file's path
  bool fromFile = false;
};

// Given the directory of stations (its sources in the order they are asked: the explicit
// catalogues, the shipped one, installed harmonics files), a query and the reader of
// station files: the station of that id or name in the directory (StationDirectory::
// resolve: a name several stations of a source have is refused, AmbiguousStationError),
// else the station file at the path `query`. A query neither knows is refused in words
// (StationFileError) naming the sources asked and what the file's reader said; with no
// reader, naming the sources alone.
FoundStation findStation(const StationDirectory& directory, const std::string& query,
                         const StationFileReader& readFile);

}  // namespace tide
