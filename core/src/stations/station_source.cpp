/*
 * Gives access to stations by index, id or name, whether they come from a single station file or
 * from a JSON catalogue. readStationSource looks at the text and builds the fitting source, whose
 * constructor reads all its stations through readStationText. The lookups in StationSource are
 * written on size, entry and at alone, so they serve both kinds of source. find builds on findById
 * and findByName and turns a missing or ambiguous name into an error.
 */
#include "helixor/core/stations/station_source.h"

#include <cctype>
#include <map>
#include <stdexcept>

#include "station_reading.h"

namespace tide {

namespace {

// Compares byte by byte, so case is ignored but accents and punctuation count, unlike in the text
// search. The casts are needed because tolower is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void checkIndex(std::size_t i, std::size_t size) {
  if (i >= size)
    throw std::out_of_range("station " + std::to_string(i) + " of " + std::to_string(size));
}

}  // namespace

StationEntry entryOf(const Station& station) {
  StationEntry e;
  e.id = station.id;
  e.name = station.name;
  e.latitude = station.latitude;
  e.longitude = station.longitude;
  e.kind = station.kind;
  // Having offsets is what makes a station subordinate; reference is left at its default for the
  // others.
  e.subordinate = station.offsets.has_value();
  if (station.offsets) e.reference = station.offsets->reference;
  return e;
}

std::optional<std::size_t> StationSource::indexOfId(std::string_view id) const {
  // Stations may lack an id, and an empty key would otherwise find the first of those.
  if (id.empty()) return std::nullopt;
  for (std::size_t i = 0; i < size(); ++i)
    if (entry(i).id == id) return i;
  return std::nullopt;
}

const Station* StationSource::findById(std::string_view id) const {
  const auto i = indexOfId(id);
  return i ? &at(*i) : nullptr;
}

std::vector<const Station*> StationSource::findByName(std::string_view name) const {
  std::vector<const Station*> found;
  for (std::size_t i = 0; i < size(); ++i) {
    const StationEntry e = entry(i);
    if (!e.name.empty() && sameName(e.name, name)) found.push_back(&at(i));
  }
  return found;
}

const Station& StationSource::find(std::string_view key) const {
  // An id wins over a name, so a station whose name equals another's id is not reached by this
  // key.
  if (const Station* byId = findById(key)) return *byId;
  const auto byName = findByName(key);
  if (byName.size() == 1) return *byName.front();
  const std::string k(key);
  if (byName.empty())
    stations::fail(description(), "", "no station has the id or the name \"" + k + "\"");
  std::string ids;
  // Stations without an id show as "?", as in "(ids 12, ?)".
  for (const Station* s : byName) ids += (ids.empty() ? "" : ", ") + (s->id.empty() ? "?" : s->id);
  stations::fail(description(), "",
                 std::to_string(byName.size()) + " stations are named \"" + k + "\" (ids " + ids +
                     "): name one by its id");
}

// source is moved from first and readStationText is given source_, so source_ has to be declared
// before station_: members are initialised in the order of their declaration.
StationFileSource::StationFileSource(std::string_view text, std::string source,
                                     const ConstituentModel& model,
                                     const StationReadOptions& options)
    : source_(std::move(source)), station_(readStationText(text, source_, model, options)) {}

const Station& StationFileSource::at(std::size_t i) const {
  checkIndex(i, 1);
  return station_;
}

StationCatalogue::StationCatalogue(std::string_view text, std::string source,
                                   const ConstituentModel& model, const StationReadOptions& options)
    : source_(std::move(source)) {
  stations::json doc;
  try {
    doc = stations::json::parse(text.begin(), text.end());
  } catch (const stations::json::exception&) {
    stations::fail(source_, "", "not a JSON catalogue of stations");
  }
  const stations::json* list = &doc;
  // An object has to hold the list under "stations"; a null from member is caught by the next
  // test.
  if (doc.is_object()) list = stations::member(doc, "stations");
  if (!list || !list->is_array())
    stations::fail(source_, "", "not a list of stations, nor an object {\"stations\": [...]}");
  std::map<std::string, std::size_t> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    // Messages count stations from 1 while i and the map's values count from 0, hence the + 1 here
    // and below.
    const std::string where = source_ + ": station " + std::to_string(i + 1);
    // Each record is written out as text again and read like a file of its own, with its place in
    // the catalogue as the source's name in messages.
    Station s = readStationText((*list)[i].dump(), where, model, options);
    // Only ids that are given must be unique; any number of stations may have none.
    if (!s.id.empty()) {
      if (const auto it = ids.find(s.id); it != ids.end())
        stations::fail(
            where, "",
            "the id \"" + s.id + "\" of station " + std::to_string(it->second + 1) + " again");
      ids.emplace(s.id, i);
    }
    stations_.push_back(std::move(s));
  }
}

const Station& StationCatalogue::at(std::size_t i) const {
  checkIndex(i, stations_.size());
  return stations_[i];
}

bool isCatalogueText(std::string_view text) {
  std::string_view body = text;
  // The byte order mark is no white space to find_first_not_of and would hide the bracket.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  const auto first = body.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return false;
  // A leading bracket decides without parsing, so broken JSON after it still counts as a
  // catalogue.
  if (body[first] == '[') return true;
  if (body[first] != '{') return false;
  try {
    const stations::json doc = stations::json::parse(body.begin(), body.end());
    // contains goes first because operator[] on a const document needs a key that exists.
    return doc.is_object() && doc.contains("stations") && doc["stations"].is_array();
  } catch (const stations::json::exception&) {
    return false;
  }
}

std::unique_ptr<StationSource> readStationSource(std::string_view text, const std::string& source,
                                                 const ConstituentModel& model,
                                                 const StationReadOptions& options) {
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  const auto first = body.find_first_not_of(" \t\r\n");
  // Blank text, CSV and single records leave this false and go to StationFileSource, whose reader
  // reports what is wrong with them. An object is parsed here only to choose, and parsed again by
  // its reader.
  bool catalogue = first != std::string_view::npos && body[first] == '[';
  if (!catalogue && first != std::string_view::npos && body[first] == '{') {
    // An object is a catalogue where it lists "stations" and is no station record itself.
    try {
      const stations::json doc = stations::json::parse(body.begin(), body.end());
      catalogue = doc.is_object() && doc.contains("stations") && doc["stations"].is_array();
    } catch (const stations::json::exception&) {
      // Not JSON: the station reader says where.
    }
  }
  if (catalogue) return std::make_unique<StationCatalogue>(body, source, model, options);
  return std::make_unique<StationFileSource>(text, source, model, options);
}

}  // namespace tide
