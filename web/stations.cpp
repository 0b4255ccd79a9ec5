#include "web/stations.h"

#include <set>

#include "helixor/core/usecases/find_station.h"
#include "platform/input_file.h"

namespace web {

StationList::StationList(const std::vector<std::string>& paths, const tide::ConstituentModel& model)
    : description_("the service's stations") {
  std::set<std::string> ids;
  for (const std::string& path : paths) {
    std::string text;
    const pc::InputRead read = pc::readInputFile(path, kMaxCatalogueBytes, text);
    if (!read)
      throw tide::StationFileError(path + ": " + pc::inputFaultText(read, kMaxCatalogueBytes));
    const auto source = tide::readStationSource(text, path, model);
    for (std::size_t i = 0; i < source->size(); ++i) {
      const tide::Station& s = source->at(i);
      if (!s.id.empty() && !ids.insert(s.id).second)
        throw tide::StationFileError(path + ": station " + s.id +
                                     " is also in an earlier catalogue");
      stations_.push_back(s);
    }
  }
}

tide::Station lookUpStation(const StationList& stations, const std::string& query) {
  return tide::findStation(&stations, query, nullptr);
}

}  // namespace web
