// The stations the service answers for: the catalogues (or station files) it was started
// with, in order, then the shipped catalogue of the data directory, as one directory
// (tide::StationDirectory), and the one function every endpoint and the page find a station
// by. A request names a station by its id or its name only, never by a path: the service
// opens no file but its catalogues (read as the stations are asked for).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/usecases/station_directory.h"

namespace web {

// The largest catalogue read whole (a JSON catalogue or one station file); the suite's
// catalogue file is read in parts, whatever its size.
inline constexpr std::size_t kMaxCatalogueBytes = 256u * 1024 * 1024;

// The shipped catalogue's name in the data directory.
inline constexpr const char* kShippedCatalogueFile = "tide-database.catalogue";

// Given the catalogues' paths and the data directory, returns the directory: each path as
// a source of its own (the suite's catalogue file, read lazily; else the file read whole,
// a harmonics file in TCD format where its name ends in ".tcd", else the file read whole,
// a JSON catalogue or one station file), then the shipped catalogue of the data directory
// where it is there. Each source is described by its path. The model must outlive it.
// Throws tide::StationFileError naming the file for one that cannot be read or refused.
std::unique_ptr<tide::StationDirectory> serviceDirectory(const std::vector<std::string>& paths,
                                                         const std::string& dataDirectory,
                                                         const tide::ConstituentModel& model);

// The installed harmonics files in TCD format (tcd::installedTcdFiles: HFILE_PATH's,
// /etc/xtide.conf's, then /usr/share/xtide's), each a source of its own, read whole now:
// the stations a request names by id or name where the service's directory has none, as
// the batch commands find them (a search does not list them). A file that cannot be read
// is left out.
std::unique_ptr<tide::StationDirectory> installedTcdDirectory(const tide::ConstituentModel& model);

// Where `query` names a station: in `stations`, else in `installed` (may be null). None
// where neither knows it; throws tide::AmbiguousStationError as
// tide::StationDirectory::resolve.
struct FoundStation {
  const tide::StationDirectory* directory = nullptr;
  tide::StationPlace place;
};
std::optional<FoundStation> findStation(const tide::StationDirectory& stations,
                                        const tide::StationDirectory* installed,
                                        const std::string& query);

// The station that `query` names in the directory: its id, or its name or alias where one
// station of the first source that has it alone has it (tide::StationDirectory::resolve).
// Throws tide::AmbiguousStationError listing the candidates for a name several have, and
// tide::StationFileError saying so for none.
tide::Station lookUpStation(const tide::StationDirectory& stations,
                            const tide::StationDirectory* installed, const std::string& query);

// The words of a refusal of a query no station answers to (no path of the service's named).
std::string noSuchStation(const std::string& query);

}  // namespace web
