/*
 * Opens the station sources and finds a station in them by id or name. The form of a named file is
 * settled by its name for TCD and by its contents otherwise, and each file becomes one source of a
 * directory. Two directories result: the service's own, where a file that cannot be opened stops
 * the start, and the installed TCD files, where it is passed by. Lookups ask the first, then the
 * second.
 */
#include "web/stations.h"

#include "helixor/core/stations/station_catalogue_file.h"
#include "helixor/core/stations/station_folder.h"
#include "helixor/core/stations/station_source.h"
#include "platform/input_file.h"
#include "tcd/installed_files.h"
#include "tcd/tcd_source.h"

namespace web {

namespace {

// The reader keeps its own copy of the path, so it may outlive the argument. A failed read throws
// StationFileError, possibly long after start, when a station is first asked for.
tide::ByteRangeReader rangeReader(const std::string& path) {
  return [path](std::uint64_t offset, std::size_t length) {
    std::string text;
    const pc::InputRead read = pc::readInputFileRange(path, offset, length, text);
    if (!read) throw tide::StationFileError(path + ": " + pc::inputFaultText(read, length));
    return text;
  };
}

// The tests run from the cheapest to the dearest: the name, the first 64 bytes, then the whole
// text. The suite's catalogue file must be recognised before the whole read, which
// kMaxCatalogueBytes limits.
std::unique_ptr<tide::StationSource> openSource(const std::string& path,
                                                const tide::ConstituentModel& model) {
  // A harmonics file in TCD format, by its name (libtcd reads it; it says when it is none).
  if (path.size() > 4 && path.ends_with(".tcd"))
    return std::make_unique<tcd::TcdStationSource>(path, model);
  const tide::ByteRangeReader read = rangeReader(path);
  if (tide::isStationCatalogueFile(read(0, 64)))
    return std::make_unique<tide::StationCatalogueFile>(read, path, model);
  std::string text;
  const pc::InputRead whole = pc::readInputFile(path, kMaxCatalogueBytes, text);
  if (!whole)
    throw tide::StationFileError(path + ": " + pc::inputFaultText(whole, kMaxCatalogueBytes));
  // A JSON catalogue's records are parsed when asked for: subordinate and current stations
  // among them are listed and searched all the same.
  if (tide::isCatalogueText(text)) return tide::StationFolder::ofList(text, path, model, {});
  return tide::readStationSource(text, path, model);
}

}  // namespace

std::unique_ptr<tide::StationDirectory> serviceDirectory(const std::vector<std::string>& paths,
                                                         const std::string& dataDirectory,
                                                         const tide::ConstituentModel& model) {
  auto directory = std::make_unique<tide::StationDirectory>();
  for (const std::string& path : paths) directory->add(openSource(path, model));
  if (!dataDirectory.empty()) {
    const std::string shipped = dataDirectory + "/" + kShippedCatalogueFile;
    std::string probe;
    // Reading one byte tells whether the shipped catalogue is there. If not, it is left out
    // without a message, and runServe refuses to start when no source remains.
    if (pc::readInputFileRange(shipped, 0, 1, probe))
      directory->add(
          std::make_unique<tide::StationCatalogueFile>(rangeReader(shipped), shipped, model));
  }
  return directory;
}

std::unique_ptr<tide::StationDirectory> installedTcdDirectory(const tide::ConstituentModel& model) {
  auto directory = std::make_unique<tide::StationDirectory>();
  for (const std::string& file : tcd::installedTcdFiles(tcd::defaultSearchPlaces())) {
    // The try is inside the loop so that one bad file does not cost the others.
    try {
      directory->add(std::make_unique<tcd::TcdStationSource>(file, model));
    } catch (const tide::StationFileError&) {
      // Not a harmonics file libtcd reads: the batch commands pass it by as well.
    }
  }
  return directory;
}

std::optional<FoundStation> findStation(const tide::StationDirectory& stations,
                                        const tide::StationDirectory* installed,
                                        const std::string& query) {
  // A name that is ambiguous here throws, so `installed` is not asked to settle it. The directory
  // is returned with the place, as a place has meaning just in the directory that gave it.
  if (const auto place = stations.resolve(query)) return FoundStation{&stations, *place};
  if (installed)
    if (const auto place = installed->resolve(query)) return FoundStation{installed, *place};
  return std::nullopt;
}

// For callers that need the station itself; findStation serves those for whom none is an ordinary
// result.
tide::Station lookUpStation(const tide::StationDirectory& stations,
                            const tide::StationDirectory* installed, const std::string& query) {
  if (const auto found = findStation(stations, installed, query))
    return found->directory->station(found->place);
  throw tide::StationFileError(noSuchStation(query));
}

std::string noSuchStation(const std::string& query) {
  return "no station has the id or the name \"" + query + "\"";
}

}  // namespace web
