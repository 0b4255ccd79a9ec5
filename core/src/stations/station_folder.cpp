/*
 * Keeps a catalogue of stations that is cheap to list and reads each JSON station in full only
 * when it is asked for. The constructor fetches every text through the given reader, makes a short
 * entry of it with entryOfRecord and pairs stations with datums files. StationFolder::at then
 * parses one station, merges its datums and caches it under a mutex. entries_, paths_, stations_
 * and datums_ share one index, so they must stay the same length and order. ofList feeds the
 * records of a single JSON list through the same constructor by way of a reader held in memory.
 */
#include "helixor/core/stations/station_folder.h"

#include <map>

#include "station_reading.h"

namespace tide {

namespace {

using stations::json;

// A missing key or a value of another type gives an empty string, so one odd field does not keep a
// station out of the listing.
std::string stringIn(const json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<double> numberIn(const json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// Follows the rule of the full reading: a string as it is, or an object's id and, where that is
// empty, its name.
std::string referenceIn(const json& o) {
  const auto offsets = o.find("offsets");
  if (offsets == o.end() || !offsets->is_object()) return {};
  const auto ref = offsets->find("reference");
  if (ref == offsets->end()) return {};
  if (ref->is_string()) return ref->get<std::string>();
  if (ref->is_object())
    return !stringIn(*ref, "id").empty() ? stringIn(*ref, "id") : stringIn(*ref, "name");
  return {};
}

}  // namespace

// Also serves as the test of whether a text is a station record at all: text that is not JSON
// gives no entry instead of an error, and the caller decides what that means.
std::optional<StationEntry> entryOfRecord(std::string_view text) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception&) {
    return std::nullopt;
  }
  // The inner object is copied before the assignment, because doc owns it and is itself replaced.
  if (doc.is_object() && doc.contains("station") && doc["station"].is_object())
    doc = json(doc["station"]);  // a record exported with what was made of it
  if (!doc.is_object()) return std::nullopt;
  const bool constants = doc.contains("harmonic_constituents") || doc.contains("constituents") ||
                         doc.contains("HarmonicConstituents");
  const std::string type = stringIn(doc, "type");
  // One of these signs is enough. A datums file normally has none of them, gets no entry and is
  // looked at again by the constructor.
  if (!constants && !doc.contains("offsets") && type != "subordinate" && !doc.contains("current"))
    return std::nullopt;
  StationEntry e;
  e.id = stringIn(doc, "id");
  e.name = stringIn(doc, "name");
  e.locality = stringIn(doc, "locality");
  e.region = stringIn(doc, "region");
  e.country = stringIn(doc, "country");
  if (const auto a = doc.find("aliases"); a != doc.end() && a->is_array())
    for (const json& alias : *a)
      if (alias.is_string()) e.aliases.push_back(alias.get<std::string>());
  e.latitude = numberIn(doc, "latitude");
  e.longitude = numberIn(doc, "longitude");
  // Any other kind, even an unknown one, is listed as a tide; no error is raised at this stage.
  e.kind = stringIn(doc, "kind") == "current" ? StationKind::current : StationKind::tide;
  e.reference = referenceIn(doc);
  if (e.reference.empty())
    if (const auto c = doc.find("current"); c != doc.end() && c->is_object())
      e.reference = referenceIn(*c);
  // A type that is given decides. Without one, naming a reference makes the station subordinate.
  e.subordinate = type == "subordinate" || (type.empty() && !e.reference.empty());
  return e;
}

namespace {

// The file's name without its folder and its ".json".
std::string stemOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // Without a slash the name starts at 0. "a/9414290.json" gives "9414290", while a file named
  // just ".json" keeps its name, since the length must exceed 5.
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0)
    name.resize(name.size() - 5);
  return name;
}
// The result has no slash at its end, and is empty for a path without a folder: "a/b.json" gives
// "a", "b.json" gives "".
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A national service's datums file: {"datums": [{"name", "value"}, ...], "units"}.
bool isServiceDatums(const json& doc) {
  // A document that lists constituents as well is a station's own file and not a datums file.
  return doc.is_object() && doc.contains("datums") && doc["datums"].is_array() &&
         !doc.contains("HarmonicConstituents") && !doc.contains("harmonic_constituents") &&
         !doc.contains("constituents");
}

}  // namespace

// Adds the service's datums to those the station has, replacing any of the same name. It can throw
// with some already stored, so a caller should not keep the station after a failure.
void mergeServiceDatums(Station& station, std::string_view text, const std::string& source) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception&) {
    stations::fail(source, "", "not valid JSON");
  }
  if (!isServiceDatums(doc)) stations::fail(source, "", "no list of \"datums\"");
  // Nothing is converted: differing units are refused. A file without units is taken to be in the
  // station's.
  if (const auto u = doc.find("units"); u != doc.end() && u->is_string()) {
    const HeightUnit unit = stations::unitOf(u->get<std::string>(), source, "units");
    if (unit != station.unit)
      stations::fail(source, "units",
                     std::string("the datums are in ") + heightUnitName(unit) +
                         ", the constituents in " + heightUnitName(station.unit));
  }
  const json& list = doc["datums"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& d = list[i];
    const std::string where = "datum " + std::to_string(i + 1);
    if (!d.is_object()) stations::fail(source, where, "not an object");
    const std::string name = stations::requiredString(d, "name", source, where);
    const auto v = d.find("value");
    if (v == d.end() || v->is_null()) continue;  // a datum the service leaves without a value
    station.datums[name] = stations::requiredNumber(d, "value", source, where);
  }
  // Looks in the merged map, so an MSL from the station's own record counts too when the service
  // gives none.
  if (const auto msl = station.datums.find("MSL"); msl != station.datums.end())
    station.z0 = msl->second;
}

StationFolder::StationFolder(std::vector<std::string> paths, FileTextReader read,
                             std::string source, const ConstituentModel& model,
                             const StationReadOptions& options)
    : read_(std::move(read)), source_(std::move(source)), model_(&model), options_(options) {
  std::map<std::string, std::size_t> ids;
  std::map<std::string, std::string> datumFiles;  // stem or folder -> a service's datums file
  for (std::string& path : paths) {
    const std::string text = read_(path);
    std::optional<StationEntry> e = entryOfRecord(text);
    // The suite's CSV station file: read whole for its entry.
    if (!e && path.size() > 4 && path.compare(path.size() - 4, 4, ".csv") == 0) {
      // The station read here serves only for its entry and is dropped; at reads it again when it
      // is asked for.
      try {
        e = entryOf(readStationText(text, path, model, options));
      } catch (const StationFileError&) {
        ++skipped_;  // a CSV file of other data
        continue;
      }
    }
    if (!e) {
      json doc;
      // On a failure doc stays null, which isServiceDatums turns down, so the file is counted as
      // skipped.
      try {
        doc = json::parse(text);
      } catch (const json::exception&) {
      }
      if (isServiceDatums(doc)) {
        const std::string stem = stemOf(path);
        // "x/datums.json" is stored under "x/" and "x/9414290_datums.json" under "x/9414290", the
        // two keys looked up at the end. Any other name is stored under its full path. The length
        // test asks for something before "_datums", which is 7 characters long.
        datumFiles[stem == "datums" ? folderOf(path) + "/"
                   : stem.size() > 7 && stem.compare(stem.size() - 7, 7, "_datums") == 0
                       ? folderOf(path) + "/" + stem.substr(0, stem.size() - 7)
                       : path] = path;
      } else {
        ++skipped_;
      }
      continue;
    }
    // A service's file names no station: its file's name does ("9414290.json"), or its
    // folder's for a file named harcon.json ("9414290/harcon.json").
    if (e->id.empty() && e->name.empty()) {
      // Only a record with neither id nor name gets one from its path; a record with a name alone
      // keeps an empty id. In a list the path is "station 3" or the like, and that becomes the id.
      const std::string stem = stemOf(path), folder = folderOf(path);
      e->id = stem == "harcon" && !folder.empty() ? stemOf(folder) : stem;
    }
    if (!e->id.empty()) {
      // paths_.size() is the index this station is about to get, as it is appended below. On a
      // repeat, it->second therefore finds the path of the earlier one. Empty ids are not
      // compared.
      const auto [it, added] = ids.emplace(e->id, paths_.size());
      if (!added)
        stations::fail(source_, path,
                       "the id \"" + e->id + "\" of " + paths_[it->second] + " again");
    }
    // Both are appended together and only for stations, so skipped files and datums files take no
    // index.
    entries_.push_back(std::move(*e));
    paths_.push_back(std::move(path));
  }
  stations_.resize(entries_.size());
  datums_.resize(entries_.size());
  // A datums file beside a station's: "datums.json" in its folder, or "STEM_datums.json".
  for (std::size_t i = 0; i < paths_.size(); ++i)
    for (const std::string& key :
         {folderOf(paths_[i]) + "/", folderOf(paths_[i]) + "/" + stemOf(paths_[i])})
      if (const auto it = datumFiles.find(key); it != datumFiles.end()) datums_[i] = it->second;
}

// Each record is written back to text and served under a made-up path, "station 1" onwards. Unlike
// a file in a folder, an entry that is not a station record is an error and is not skipped.
std::unique_ptr<StationFolder> StationFolder::ofList(std::string_view text, std::string source,
                                                     const ConstituentModel& model,
                                                     const StationReadOptions& options) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception&) {
    stations::fail(source, "", "not a JSON catalogue of stations");
  }
  const json* list = &doc;
  if (doc.is_object()) list = stations::member(doc, "stations");
  if (!list || !list->is_array())
    stations::fail(source, "", "not a list of stations, nor an object {\"stations\": [...]}");
  // Shared with the reader, which is called long after this function has returned.
  auto records = std::make_shared<std::map<std::string, std::string>>();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const std::string name = "station " + std::to_string(i + 1);
    std::string record = (*list)[i].dump();
    if (!entryOfRecord(record)) stations::fail(source, name, "not a station record");
    records->emplace(name, std::move(record));
    names.push_back(name);
  }
  // A copy for the reader's messages, because source itself is moved away in the call below.
  const std::string where = source;
  auto folder = std::make_unique<StationFolder>(
      std::move(names),
      [records, where](const std::string& name) -> std::string {
        const auto it = records->find(name);
        if (it == records->end()) stations::fail(where, name, "no such record");
        return it->second;
      },
      std::move(source), model, options);
  // Makes at put the source before the record's name in its messages, as "station 3" alone would
  // not say which list is meant.
  folder->listed_ = true;
  return folder;
}

// Reads the text anew on each call. Text that is not JSON, such as a CSV station, gives an empty
// credit, but an index out of range still throws from paths_.at.
StationCredit StationFolder::credit(std::size_t i) const {
  StationCredit c;
  json doc;
  try {
    doc = json::parse(read_(paths_.at(i)));
  } catch (const json::exception&) {
    return c;
  }
  if (doc.is_object() && doc.contains("station") && doc["station"].is_object())
    doc = json(doc["station"]);
  if (!doc.is_object()) return c;
  c.attribution = stringIn(doc, "attribution");
  if (const auto l = doc.find("license"); l != doc.end() && l->is_object()) {
    c.licence = stringIn(*l, "type");
    c.licenceUrl = stringIn(*l, "url");
  }
  return c;
}

// The lock is held while reading and parsing, so two threads asking for the same station do not
// both read it; requests for other stations wait meanwhile. The reference is to the cached object,
// which later calls return again.
const Station& StationFolder::at(std::size_t i) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // This checked access also guards stations_[i] and datums_[i] below, which are not checked
  // themselves.
  const std::string& path = paths_.at(i);
  if (!stations_[i]) {
    std::string text = read_(path);
    // A database record of a subordinate station lists no constituents of its own; one
    // that names its units is the suite's own record (read as such: a database record's
    // heights are in metres, and its units would be lost).
    json doc;
    try {
      doc = json::parse(text);
    } catch (const json::exception&) {
      // readStationText says where.
    }
    // Without a list of constituents no format would take the text, so an empty one is added. That
    // suffices only for a record with offsets; for any other, resolveStationConstituents reports
    // that there are no constituents.
    if (doc.is_object() && doc.contains("id") && !doc.contains("harmonic_constituents") &&
        !doc.contains("constituents") && !doc.contains("HarmonicConstituents") &&
        !doc.contains("station") && !doc.contains("units")) {
      doc["harmonic_constituents"] = json::array();
      text = doc.dump();
    }
    auto station = std::make_unique<Station>(
        readStationText(text, listed_ ? source_ + ": " + path : path, *model_, options_));
    // Merged before the slot is filled, so a station whose datums fail is not cached and the next
    // call tries again.
    if (!datums_[i].empty()) mergeServiceDatums(*station, read_(datums_[i]), datums_[i]);
    stations_[i] = std::move(station);
  }
  return *stations_[i];
}

}  // namespace tide
