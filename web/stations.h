// The stations the service answers for: those of the catalogues (or station files) it
// was started with, merged into one source, and the one function every endpoint and the
// page find a station by. A request names a station by its id or its name only, never
// by a path: the service opens no file after it has started.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/stations/station_source.h"

namespace web {

// The largest catalogue file read (a station file is held to tide::kMaxStationFileBytes).
inline constexpr std::size_t kMaxCatalogueBytes = 256u * 1024 * 1024;

class StationList final : public tide::StationSource {
 public:
  // The stations of each file (tide::readStationSource: a catalogue or one station file),
  // in order. Throws tide::StationFileError naming the file for one that cannot be read
  // or refused, and for two stations of one id.
  StationList(const std::vector<std::string>& paths, const tide::ConstituentModel& model);
  const std::string& description() const override { return description_; }
  std::size_t size() const override { return stations_.size(); }
  const tide::Station& at(std::size_t i) const override { return stations_.at(i); }

 private:
  std::string description_;
  std::vector<tide::Station> stations_;
};

// The station that `query` names among the list: its id, or its name where one station
// alone has it (tide::findStation, no file read). Throws tide::StationFileError saying why
// for none or several.
tide::Station lookUpStation(const StationList& stations, const std::string& query);

}  // namespace web
