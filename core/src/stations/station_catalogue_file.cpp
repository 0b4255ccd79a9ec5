/*
 * Opens a station catalogue through a byte-range reader and hands out its stations by position or
 * id, fetching each record only when asked. The constructor reads the head, with its credits and
 * index, and keeps it in memory. Ids, index lines, places and stations are parallel lists under
 * one position; ids and lines are views into the head, so it must not change once they are taken.
 * recordText() fetches a record, and at() and credit() build on it. Entries and stations are
 * filled on first use, each under its own mutex.
 */
#include "helixor/core/stations/station_catalogue_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "station_reading.h"

namespace tide {

namespace {

using stations::fail;
using stations::json;

constexpr std::size_t kBlock = 1 << 20;
// In order: id, name, locality, region, country, aliases, latitude, longitude, kind, type,
// reference, then the record's offset and length.
constexpr std::size_t kIndexFields = 13;

// The fields are views into the line, valid only as long as its text. Empty ones are kept so that
// positions hold: "a", two tabs and "b" give three fields, and an empty line gives one.
void fieldsOf(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return;
    start = tab + 1;
  }
}

// The number must take up the whole text: "12x", " 12" and an empty text all fail.
template <class T>
bool numberIn(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// An empty field means that the coordinate isn't given, which is no error. The finite test is
// needed because from_chars reads "nan", and a comparison with the limit doesn't catch that.
std::optional<double> coordinate(std::string_view text, double limit, const std::string& source,
                                 std::size_t line, const char* field) {
  if (text.empty()) return std::nullopt;
  double v = 0;
  if (!numberIn(text, v) || !std::isfinite(v) || std::abs(v) > limit)
    fail(source, "line " + std::to_string(line),
         std::string(field) + " \"" + std::string(text) + "\" is no " + field);
  return v;
}

}  // namespace

bool isStationCatalogueFile(std::string_view head) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  // The format's number isn't compared, so a catalogue of another format is recognised here and
  // then refused by the constructor with a message of its own.
  return head.substr(0, kCatalogueFileMagic.size()) == kCatalogueFileMagic;
}

StationCatalogueFile::StationCatalogueFile(ByteRangeReader read, std::string source,
                                           const ConstituentModel& model,
                                           const StationReadOptions& options)
    : read_(std::move(read)), source_(std::move(source)), model_(&model), options_(options) {
  // The head: every line up to and with "@records BYTES", kept: the index's lines are read
  // from it.
  std::string& head = head_;
  std::size_t end = std::string::npos;
  for (;;) {
    const std::string block = read_(head.size(), kBlock);
    const std::size_t from = head.size() >= 10 ? head.size() - 10 : 0;
    head += block;
    end = head.find("\n@records ", from);
    if (end != std::string::npos) {
      const auto lineEnd = head.find('\n', end + 1);
      if (lineEnd != std::string::npos) {
        end = lineEnd;
        break;
      }
    }
    // Fewer bytes than asked for mean the end of the file, so no later block could bring the line.
    if (block.size() < kBlock) fail(source_, "", "no \"@records\" line: not a whole catalogue");
  }
  if (!isStationCatalogueFile(head)) fail(source_, "line 1", "not a helixor station catalogue");
  // From here on views into the head are taken and kept; appending to it could move its text and
  // leave them dangling.
  const std::string_view text(head.data(), end);
  std::size_t expected = 0, lineNumber = 0;
  bool inIndex = false;
  std::vector<std::string_view> f;
  for (std::size_t at = 0; at <= text.size();) {
    const auto nl = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, nl - at);
    at = nl + 1;
    ++lineNumber;
    // Otherwise the carriage return would stay on the last field, the record's length, and it
    // would not read as a number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto where = [&] { return "line " + std::to_string(lineNumber); };
    if (lineNumber == 1) {
      if (line != std::string(kCatalogueFileMagic) + "1")
        fail(source_, where(), "a catalogue of a format other than 1");
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line.substr(0, 8) == "@credit ") {
      // Records name a credit by its position in credits_, so the written number must equal it:
      // "@credit 2 ..." is accepted only after two others.
      const auto space = line.find(' ', 8);
      std::size_t k = 0;
      if (space == std::string_view::npos || !numberIn(line.substr(8, space - 8), k) ||
          k != credits_.size())
        fail(source_, where(), "credits must be numbered 0, 1, 2, ... in order");
      credits_.emplace_back(line.substr(space + 1));
      continue;
    }
    if (line.substr(0, 7) == "@index ") {
      if (!numberIn(line.substr(7), expected)) fail(source_, where(), "no count of stations");
      inIndex = true;
      lines_.reserve(expected);
      ids_.reserve(expected);
      places_.reserve(expected);
      continue;
    }
    if (line.substr(0, 9) == "@records ") {
      if (!numberIn(line.substr(9), recordsBytes_)) fail(source_, where(), "no count of bytes");
      break;
    }
    if (!inIndex) fail(source_, where(), "a line before \"@index\" that is not a comment");
    // Only what finding a station by its id and reading its record needs is read here;
    // the other fields when the entries are first asked for (parseEntries).
    fieldsOf(line, f);
    if (f.size() != kIndexFields)
      fail(source_, where(),
           std::to_string(f.size()) + " fields, not " + std::to_string(kIndexFields));
    Place p;
    // The offset counts bytes from the start of the records, not of the file; recordText() adds
    // recordsStart_.
    if (!numberIn(f[11], p.offset) || !numberIn(f[12], p.length))
      fail(source_, where(), "no place of a record");
    if (f[0].empty()) fail(source_, where(), "a station without an id");
    // Each id is compared with the one before. In a, b, b the repeat is caught here; a, c, b only
    // clears sorted_, and a repeat further apart, as in a, b, a, is left to the map built below.
    if (!ids_.empty() && ids_.back() >= f[0]) {
      if (ids_.back() == f[0]) fail(source_, where(), "the id \"" + std::string(f[0]) + "\" again");
      sorted_ = false;
    }
    ids_.push_back(f[0]);
    lines_.push_back({line, lineNumber});
    places_.push_back(p);
  }
  if (!inIndex) fail(source_, "", "no \"@index\" line");
  // The count stated in the file shows up index lines that were lost or added.
  if (places_.size() != expected)
    fail(source_, "",
         std::to_string(places_.size()) + " stations in the index, which says " +
             std::to_string(expected));
  // The head ends at the newline of the "@records" line, so the first record's byte is the next
  // one.
  recordsStart_ = end + 1;
  for (std::size_t i = 0; i < places_.size(); ++i)
    if (places_[i].offset + places_[i].length > recordsBytes_)
      fail(source_, std::string(ids_[i]), "its record lies beyond the file's records");
  // Ids out of order (a file not written by the suite's tool) are found through a map.
  if (!sorted_)
    for (std::size_t i = 0; i < ids_.size(); ++i)
      if (!idMap_.emplace(ids_[i], i).second)
        fail(source_, "line " + std::to_string(lines_[i].number),
             "the id \"" + std::string(ids_[i]) + "\" again");
  // One empty slot for each station, sized once, for at() to fill.
  stations_.resize(places_.size());
}

// The caller must hold entriesMutex_. The list is built aside and moved in at the end, so a bad
// line throws with entries_ still empty, and the next request parses and throws again.
void StationCatalogueFile::parseEntries() const {
  std::vector<StationEntry> entries;
  entries.reserve(lines_.size());
  std::vector<std::string_view> f;
  for (const IndexLine& l : lines_) {
    const auto where = [&] { return "line " + std::to_string(l.number); };
    fieldsOf(l.text, f);
    StationEntry e;
    e.id = f[0];
    e.name = f[1];
    e.locality = f[2];
    e.region = f[3];
    e.country = f[4];
    // Aliases are parted by bars and empty pieces are dropped: "a||b" gives a and b.
    for (std::size_t a = 0; a < f[5].size();) {
      const auto bar = std::min(f[5].find('|', a), f[5].size());
      if (bar > a) e.aliases.emplace_back(f[5].substr(a, bar - a));
      a = bar + 1;
    }
    e.latitude = coordinate(f[6], 90, source_, l.number, "latitude");
    e.longitude = coordinate(f[7], 360, source_, l.number, "longitude");
    if (f[8] == "current")
      e.kind = StationKind::current;
    else if (f[8] != "tide")
      fail(source_, where(), "kind \"" + std::string(f[8]) + "\" is neither tide nor current");
    if (f[9] == "subordinate")
      e.subordinate = true;
    else if (f[9] != "reference")
      fail(source_, where(),
           "type \"" + std::string(f[9]) + "\" is neither reference nor subordinate");
    e.reference = f[10];
    entries.push_back(std::move(e));
  }
  entries_ = std::move(entries);
}

const std::vector<StationEntry>& StationCatalogueFile::entries() const {
  const std::lock_guard<std::mutex> lock(entriesMutex_);
  // Equal sizes mean that the entries are there, and for an empty index that holds from the start.
  // Once filled the list isn't changed again, so the reference stays good after the lock is
  // released.
  if (entries_.size() != lines_.size()) parseEntries();
  return entries_;
}

StationEntry StationCatalogueFile::entry(std::size_t i) const {
  return entryRef(i);
}

void StationCatalogueFile::forEachEntry(
    const std::function<void(std::size_t, const StationEntry&)>& visit) const {
  const std::vector<StationEntry>& all = entries();
  // No lock is held while visit runs, so it may call back into the catalogue.
  for (std::size_t i = 0; i < all.size(); ++i) visit(i, all[i]);
}

const StationEntry& StationCatalogueFile::entryRef(std::size_t i) const {
  checkIndex(i);
  return entries()[i];
}

void StationCatalogueFile::checkIndex(std::size_t i) const {
  if (i >= places_.size())
    throw std::out_of_range("station " + std::to_string(i) + " of " +
                            std::to_string(places_.size()));
}

std::optional<std::size_t> StationCatalogueFile::indexOfId(std::string_view id) const {
  // Binary search is right only for ids in ascending order, hence the map when sorted_ is false.
  // Both compare exactly, so case matters.
  if (!sorted_) {
    const auto it = idMap_.find(id);
    if (it == idMap_.end()) return std::nullopt;
    return it->second;
  }
  const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (it == ids_.end() || *it != id) return std::nullopt;
  return static_cast<std::size_t>(it - ids_.begin());
}

// Rebuilds the full JSON record from the compact one in the file: the credit's number gives way to
// the credit's fields, and the triples to named constituents. The result has the
// "harmonic_constituents" by which the database format is recognised. Nothing is kept, so each
// call reads and parses anew.
std::string StationCatalogueFile::recordText(std::size_t i) const {
  checkIndex(i);
  const std::string id(ids_[i]);
  const Place& p = places_[i];
  const std::string where = source_ + ": " + id;
  const std::string bytes = read_(recordsStart_ + p.offset, p.length);
  if (bytes.size() != p.length) fail(where, "", "the file ends inside its record");
  json record;
  try {
    record = json::parse(bytes);
  } catch (const json::exception&) {
    fail(where, "", "its record is not valid JSON");
  }
  if (!record.is_object()) fail(where, "", "its record is not a JSON object");
  // Wrong offsets can still land on valid JSON, so the id is what ties the record to its index
  // line.
  if (record.value("id", std::string()) != id)
    fail(where, "", "the record at its place is of another station");
  if (const auto c = record.find("credit"); c != record.end()) {
    // Only an unsigned integer passes, so -1 and 1.0 are refused before the number is used as a
    // position.
    if (!c->is_number_unsigned() || c->get<std::size_t>() >= credits_.size())
      fail(where, "credit", "no credit of that number");
    json credit;
    try {
      credit = json::parse(credits_[c->get<std::size_t>()]);
    } catch (const json::exception&) {
      fail(source_, "credit " + c->dump(), "not valid JSON");
    }
    // The erase makes c invalid, so its number has to be used before it. Where record and credit
    // share a key, the credit's value replaces the record's.
    record.erase(c);
    if (credit.is_object())
      for (auto& [key, value] : credit.items()) record[key] = value;
  }
  json list = json::array();
  if (const auto h = record.find("harmonics"); h != record.end()) {
    if (!h->is_array()) fail(where, "harmonics", "not a list");
    for (const json& t : *h) {
      if (!t.is_array() || t.size() != 3)
        fail(where, "harmonics", "not a [name, amplitude, phase] triple: " + t.dump());
      // ["M2", 1.2, 45] becomes {"name": "M2", "amplitude": 1.2, "phase": 45}. The types of the
      // three aren't checked here.
      list.push_back({{"name", t[0]}, {"amplitude", t[1]}, {"phase", t[2]}});
    }
    record.erase(h);
  }
  // A subordinate station's record has no constants of its own: an empty list says that it
  // is of the database's form all the same.
  record["harmonic_constituents"] = std::move(list);
  return record.dump();
}

// Goes through recordText() so that fields held in a shared credit are found as well. A field that
// is missing or of another type is left at its default.
StationCredit StationCatalogueFile::credit(std::size_t i) const {
  const json record = json::parse(recordText(i));
  StationCredit c;
  if (const auto a = record.find("attribution"); a != record.end() && a->is_string())
    c.attribution = a->get<std::string>();
  if (const auto l = record.find("license"); l != record.end() && l->is_object()) {
    if (const auto t = l->find("type"); t != l->end() && t->is_string())
      c.licence = t->get<std::string>();
    if (const auto u = l->find("url"); u != l->end() && u->is_string())
      c.licenceUrl = u->get<std::string>();
  }
  return c;
}

// The lock is held while the record is read, so two threads never build the same station, but a
// request for another one waits too. If reading throws, the slot stays empty and the next call
// tries again. A filled slot isn't replaced, so the reference lasts as long as the catalogue.
const Station& StationCatalogueFile::at(std::size_t i) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  checkIndex(i);
  if (!stations_[i]) {
    const std::string where = source_ + ": " + std::string(ids_[i]);
    stations_[i] =
        std::make_unique<Station>(readStationText(recordText(i), where, *model_, options_));
  }
  return *stations_[i];
}

}  // namespace tide
