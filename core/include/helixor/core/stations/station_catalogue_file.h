// The suite's catalogue file: many stations in one file, an index of their identities and
// positions at its head and a record per station after it, read lazily: opening it reads
// the index alone, a station's record is read and parsed the first time it is asked for.
// The format is described in docs/station-catalogue.md; tools/catalogue/ writes the shipped
// one from the open tide database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_source.h"

namespace tide {

// Given a byte offset and a length, returns those bytes of the file (fewer at its end, none
// past it); throws StationFileError where the file cannot be read. The library opens no
// file: the front end gives its way of reading one.
using ByteRangeReader = std::function<std::string(std::uint64_t offset, std::size_t length)>;

// The first line of a catalogue file, followed by the format's version ("1").
inline constexpr std::string_view kCatalogueFileMagic = "# helixor station catalogue ";

// Whether the beginning of a file's text is that of a catalogue file.
bool isStationCatalogueFile(std::string_view head);

class StationCatalogueFile final : public StationSource {
 public:
  // Reads the file's index through `read` (in blocks of 1 MiB until its end); `source`
  // names it in messages. The model must outlive the catalogue: a station's constants are
  // resolved against it when the station is first asked for. Throws StationFileError
  // naming the line for a file that is not a catalogue of this format, an index line
  // without its 13 fields or its record's place, a record outside the file's records and
  // an id given twice. The index's other fields are read when the entries are first asked
  // for (entry, forEachEntry: a position that is no number, a kind or a type of no such
  // name refused then, naming the line): finding a station by its id reads none of them.
  StationCatalogueFile(ByteRangeReader read, std::string source, const ConstituentModel& model,
                       const StationReadOptions& options = {});

  const std::string& description() const override { return source_; }
  std::size_t size() const override { return places_.size(); }
  // The station i, its record read and parsed on the first call (thread-safe); throws what
  // readStationText throws for it (a station the prediction cannot stand for).
  const Station& at(std::size_t i) const override;
  StationEntry entry(std::size_t i) const override;
  void forEachEntry(
      const std::function<void(std::size_t, const StationEntry&)>& visit) const override;
  const StationEntry& entryRef(std::size_t i) const;
  std::optional<std::size_t> indexOfId(std::string_view id) const override;
  // The record's "attribution" and "license" ({"type", "url"}), its record read for them.
  StationCredit credit(std::size_t i) const override;

  // The record of station i as a JSON text of the open tide database's station form (its
  // constituents as "harmonic_constituents", its licence and attribution with it).
  std::string recordText(std::size_t i) const;

 private:
  struct Place {
    std::uint64_t offset = 0;
    std::size_t length = 0;
  };
  struct IndexLine {
    std::string_view text;  // in head_
    std::size_t number = 0;
  };
  void checkIndex(std::size_t i) const;
  // The entries, every index line read on the first call.
  const std::vector<StationEntry>& entries() const;
  void parseEntries() const;

  ByteRangeReader read_;
  std::string source_;
  const ConstituentModel* model_;
  StationReadOptions options_;
  std::string head_;  // the file's head and index, as read
  std::vector<IndexLine> lines_;
  std::vector<std::string_view> ids_;  // each line's id, in head_
  bool sorted_ = true;                 // ids_ in increasing order: found by bisection
  std::unordered_map<std::string_view, std::size_t> idMap_;  // else through this map
  std::vector<Place> places_;
  std::vector<std::string> credits_;  // JSON objects of fields every record they name shares
  std::uint64_t recordsStart_ = 0, recordsBytes_ = 0;
  mutable std::mutex entriesMutex_;
  mutable std::vector<StationEntry> entries_;
  mutable std::mutex mutex_;
  mutable std::vector<std::unique_ptr<Station>> stations_;
};

}  // namespace tide
