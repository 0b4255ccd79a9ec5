/*
 * Holds several station sources in the order they were added and finds a station in them by id or
 * by name. A StationPlace pairs the number of a source with an index inside it, and resolve
 * produces the places that station and entry read back. Searches are handed on to searchStations
 * over the same list.
 */
#include "helixor/core/usecases/station_directory.h"

namespace tide {

void StationDirectory::add(std::unique_ptr<StationSource> source) {
  if (source) sources_.push_back(std::move(source));
}

// The pointers do not own the sources and are valid only while the directory keeps them.
std::vector<const StationSource*> StationDirectory::sources() const {
  std::vector<const StationSource*> out;
  for (const auto& s : sources_) out.push_back(s.get());
  return out;
}

std::optional<StationPlace> StationDirectory::resolve(const std::string& query) const {
  // Ids are tried in all sources before any name, so an id in the last source beats a name in the
  // first.
  for (std::size_t s = 0; s < sources_.size(); ++s)
    if (const auto i = sources_[s]->indexOfId(query)) return StationPlace{s, *i};
  // Names are compared folded; a query that folds to nothing would match entries with empty names,
  // so it finds none.
  const std::string name = foldedText(query);
  if (name.empty()) return std::nullopt;
  for (std::size_t s = 0; s < sources_.size(); ++s) {
    const StationSource& source = *sources_[s];
    std::vector<std::size_t> found;
    source.forEachEntry([&](std::size_t i, const StationEntry& e) {
      bool named = foldedText(e.name) == name;
      // Stops at the first match, so an entry is counted once even if its name and aliases all
      // fit.
      for (std::size_t a = 0; a < e.aliases.size() && !named; ++a)
        named = foldedText(e.aliases[a]) == name;
      if (named) found.push_back(i);
    });
    // The first source with a match settles the query: one match is returned and several throw, in
    // both cases without looking at later sources.
    if (found.size() == 1) return StationPlace{s, found.front()};
    if (found.empty()) continue;
    std::vector<StationEntry> candidates;
    std::string list;
    for (std::size_t i : found) {
      candidates.push_back(source.entry(i));
      const StationEntry& c = candidates.back();
      std::string where;
      // Empty parts are skipped, so an entry with only a region and a country reads "region,
      // country" with no stray comma.
      for (const std::string* part : {&c.locality, &c.region, &c.country})
        if (!part->empty()) where += (where.empty() ? "" : ", ") + *part;
      list += "\n  " + (c.id.empty() ? std::string("(no id)") : c.id) + "  " + c.name +
              (where.empty() ? "" : " (" + where + ")");
    }
    throw AmbiguousStationError(source.description() + ": " + std::to_string(found.size()) +
                                    " stations are named \"" + query +
                                    "\"; name one by its id:" + list,
                                std::move(candidates));
  }
  return std::nullopt;
}

const Station& StationDirectory::station(const StationPlace& place) const {
  // Adding sources only appends, so places found earlier still point to the same source. A source
  // number out of range throws std::out_of_range.
  return sources_.at(place.source)->at(place.index);
}

const StationEntry StationDirectory::entry(const StationPlace& place) const {
  return sources_.at(place.source)->entry(place.index);
}

std::string StationDirectory::describe() const {
  std::string out;
  // Joins as "A", "A and B" or "A, B and C".
  for (std::size_t s = 0; s < sources_.size(); ++s)
    out += (s == 0 ? "" : s + 1 == sources_.size() ? " and " : ", ") + sources_[s]->description();
  return out;
}

std::vector<StationMatch> searchStations(const StationDirectory& directory,
                                         const StationQuery& query) {
  return searchStations(directory.sources(), query);
}

std::vector<StationMatch> nearStations(const StationDirectory& directory, double latitude,
                                       double longitude, std::optional<double> withinKm,
                                       std::size_t limit) {
  // Only the position, distance and limit are set; the rest of the query keeps its defaults.
  StationQuery q;
  q.latitude = latitude;
  q.longitude = longitude;
  q.withinKm = withinKm;
  q.limit = limit;
  return searchStations(directory.sources(), q);
}

}  // namespace tide
