// The stations a front end knows, as an ordered list of sources: the catalogues the user
// names first, then the shipped catalogue, then installed harmonics files. A station is
// searched for across them all and resolved from an id or a name, the first source that
// knows the id or the name deciding.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helixor/core/stations/station.h"
#include "helixor/core/stations/station_search.h"
#include "helixor/core/stations/station_source.h"

namespace tide {

// A name that several stations of one source have: refused, the candidates listed.
class AmbiguousStationError : public StationFileError {
 public:
  AmbiguousStationError(const std::string& message, std::vector<StationEntry> candidates)
      : StationFileError(message), candidates_(std::move(candidates)) {}
  const std::vector<StationEntry>& candidates() const { return candidates_; }

 private:
  std::vector<StationEntry> candidates_;
};

// The station a query resolved to: its source (an index among the directory's) and its
// index there.
struct StationPlace {
  std::size_t source = 0;
  std::size_t index = 0;
};

class StationDirectory {
 public:
  // Adds a source after those already added (null is ignored).
  void add(std::unique_ptr<StationSource> source);
  std::size_t size() const { return sources_.size(); }
  const StationSource& source(std::size_t i) const { return *sources_.at(i); }
  std::vector<const StationSource*> sources() const;

  // Given a query (an id exactly as its source gives it, or a name, letter case and accents
  // aside, or one of a station's aliases), returns where its station is: the first source
  // with a station of that id; else the first source with a station of that name, where it
  // has one alone. None where no source knows it. A name that several stations of that
  // source have is refused (AmbiguousStationError, the candidates' ids listed).
  std::optional<StationPlace> resolve(const std::string& query) const;

  // The station at a place (its constants read where its source reads them on demand).
  const Station& station(const StationPlace& place) const;
  const StationEntry entry(const StationPlace& place) const;

  // The sources' descriptions, "a, b and c", for messages.
  std::string describe() const;

 private:
  std::vector<std::unique_ptr<StationSource>> sources_;
};

// The stations of the directory that match a query (tide::searchStations on its sources in
// their order): StationMatch::source is the index of a directory's source.
std::vector<StationMatch> searchStations(const StationDirectory& directory,
                                         const StationQuery& query);

// The stations nearest a position (degrees north, east), nearest first, at most `limit`
// (0 for all) and none farther than withinKm where it is given; each with its distance, km.
std::vector<StationMatch> nearStations(const StationDirectory& directory, double latitude,
                                       double longitude, std::optional<double> withinKm = {},
                                       std::size_t limit = 10);

}  // namespace tide
