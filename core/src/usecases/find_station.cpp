#include "helixor/core/usecases/find_station.h"

namespace tide {

Station findStation(const StationSource* source, const std::string& query,
                    const StationFileReader& readFile) {
  if (source && (source->findById(query) || !source->findByName(query).empty() || !readFile))
    return source->find(query);  // the one it names, or refused listing those of the name
  if (!readFile) throw StationFileError("no source of stations to find \"" + query + "\" in");
  return readFile(query);
}

}  // namespace tide
