#include "helixor/core/stations/station_folder.h"

#include <map>

#include "station_reading.h"

namespace tide {

namespace {

using stations::json;

std::string stringIn(const json& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<double> numberIn(const json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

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

std::optional<StationEntry> entryOfRecord(std::string_view text) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception&) {
    return std::nullopt;
  }
  if (doc.is_object() && doc.contains("station") && doc["station"].is_object())
    doc = json(doc["station"]);  // a record exported with what was made of it
  if (!doc.is_object()) return std::nullopt;
  const bool constants = doc.contains("harmonic_constituents") || doc.contains("constituents") ||
                         doc.contains("HarmonicConstituents");
  const std::string type = stringIn(doc, "type");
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
  e.kind = stringIn(doc, "kind") == "current" ? StationKind::current : StationKind::tide;
  e.reference = referenceIn(doc);
  if (e.reference.empty())
    if (const auto c = doc.find("current"); c != doc.end() && c->is_object())
      e.reference = referenceIn(*c);
  e.subordinate = type == "subordinate" || (type.empty() && !e.reference.empty());
  if (e.id.empty() && e.name.empty()) return std::nullopt;
  return e;
}

StationFolder::StationFolder(std::vector<std::string> paths, FileTextReader read,
                             std::string source, const ConstituentModel& model,
                             const StationReadOptions& options)
    : read_(std::move(read)), source_(std::move(source)), model_(&model), options_(options) {
  std::map<std::string, std::size_t> ids;
  for (std::string& path : paths) {
    std::optional<StationEntry> e = entryOfRecord(read_(path));
    if (!e) {
      ++skipped_;
      continue;
    }
    if (!e->id.empty()) {
      const auto [it, added] = ids.emplace(e->id, paths_.size());
      if (!added)
        stations::fail(source_, path,
                       "the id \"" + e->id + "\" of " + paths_[it->second] + " again");
    }
    entries_.push_back(std::move(*e));
    paths_.push_back(std::move(path));
  }
  stations_.resize(entries_.size());
}

const Station& StationFolder::at(std::size_t i) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::string& path = paths_.at(i);
  if (!stations_[i]) {
    std::string text = read_(path);
    // A database record of a subordinate station lists no constituents of its own.
    json doc;
    try {
      doc = json::parse(text);
    } catch (const json::exception&) {
      // readStationText says where.
    }
    if (doc.is_object() && doc.contains("id") && !doc.contains("harmonic_constituents") &&
        !doc.contains("constituents") && !doc.contains("HarmonicConstituents") &&
        !doc.contains("station")) {
      doc["harmonic_constituents"] = json::array();
      text = doc.dump();
    }
    stations_[i] = std::make_unique<Station>(readStationText(text, path, *model_, options_));
  }
  return *stations_[i];
}

}  // namespace tide
