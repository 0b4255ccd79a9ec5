/*
 * Looks a station up by id or name among the known stations first and only then takes the query as
 * a file to read, so a known station wins over a file of the same name.
 */
#include "helixor/core/usecases/find_station.h"

namespace tide {

Station findStation(const StationSource* source, const std::string& query,
                    const StationFileReader& readFile) {
  if (source && (source->findById(query) || !source->findByName(query).empty() || !readFile))
    return source->find(query);  // the one it names, or refused listing those of the name
  if (!readFile) throw StationFileError("no source of stations to find \"" + query + "\" in");
  return readFile(query);
}

FoundStation findStation(const StationDirectory& directory, const std::string& query,
                         const StationFileReader& readFile) {
  // The last member of the result tells a station read from a file (true) from a catalogued one.
  if (const auto place = directory.resolve(query))
    return {directory.station(*place), directory.source(place->source).description(), false};
  const std::string asked =
      directory.size()
          ? "no station of " + directory.describe() + " has the id or the name \"" + query + "\""
          : "no catalogue of stations to find \"" + query + "\" in";
  if (!readFile) throw StationFileError(asked);
  try {
    return {readFile(query), query, true};
  } catch (const StationFileError& e) {
    // With an empty directory the file's own error says enough; otherwise the message gives both
    // failed attempts.
    if (!directory.size()) throw;
    throw StationFileError(asked + ", and as a file: " + e.what());
  }
}

}  // namespace tide
