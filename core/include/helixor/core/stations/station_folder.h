// The stations of a folder of station files, a file a station: the open tide database's
// repository layout (its per-station JSON records, subordinate stations among them) or any
// files of the suite's station formats. Each file's identity is read when the folder is
// opened; its constants when the station is asked for.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station_reader.h"
#include "helixor/core/stations/station_source.h"

namespace tide {

// Given a path, returns the file's text; throws StationFileError where it cannot be read.
// The library opens no file: the front end gives its way of reading one.
using FileTextReader = std::function<std::string(const std::string& path)>;

// Given the text of a JSON station record (the open tide database's, the suite's, or a
// national service's), returns its entry: id, name, locality, region, country, aliases,
// position, kind, type and a subordinate's reference ("offsets": {"reference"}, or a
// current's "current": {"offsets": {"reference"}}). None for a text that is not a JSON
// object of a station (no list of constituents, and no offsets or type of a subordinate).
// A national service's file gives no id nor name: both are then empty.
std::optional<StationEntry> entryOfRecord(std::string_view text);

// Given a station and the text of a national service's datums JSON ({"datums": [{"name",
// "value"}, ...], "units"}: heights above the station datum), adds its datums to the
// station's and takes its MSL as the station's Z0. Throws StationFileError naming `source`
// for a text of no such list, a datum without its name or number, and units other than the
// station's.
void mergeServiceDatums(Station& station, std::string_view text, const std::string& source);

class StationFolder final : public StationSource {
 public:
  // Reads each file of `paths` (in their order) for its entry; `source` names the folder in
  // messages. A national service's file, which names no station, has the id of its file's
  // name ("9414290.json": 9414290), or of its folder's for a file named harcon.json
  // ("9414290/harcon.json"); a suite CSV station file (.csv) is read whole for its entry;
  // a service's datums file beside it ("datums.json" in the same
  // folder, or "9414290_datums.json") gives its datums (mergeServiceDatums). Any other file
  // that is not a station record (entryOfRecord) is passed over and counted
  // (skippedFiles); two files of the same id are refused (StationFileError naming both).
  // The model must outlive the folder.
  StationFolder(std::vector<std::string> paths, FileTextReader read, std::string source,
                const ConstituentModel& model, const StationReadOptions& options = {});

  // The stations of a JSON catalogue's text (a list of station records of any JSON format,
  // or {"stations": [...]}), each record kept as text and parsed when its station is asked
  // for, so that a catalogue with subordinate or current stations among them is read
  // whole. Records are named "station N" in messages; one that is no station record, and
  // two of the same id, are refused (StationFileError naming `source` and the record).
  static std::unique_ptr<StationFolder> ofList(std::string_view text, std::string source,
                                               const ConstituentModel& model,
                                               const StationReadOptions& options = {});

  const std::string& description() const override { return source_; }
  std::size_t size() const override { return entries_.size(); }
  // The station i, its file read again and parsed on the first call (thread-safe): a
  // database record without constituents (a subordinate station's) is read as one of the
  // database's form, and refused as readStationText refuses what the prediction cannot
  // stand for.
  const Station& at(std::size_t i) const override;
  StationEntry entry(std::size_t i) const override { return entries_.at(i); }
  // A database record's "attribution" and "license" ({"type", "url"}), its file read again.
  StationCredit credit(std::size_t i) const override;
  // The file of station i.
  const std::string& path(std::size_t i) const { return paths_.at(i); }
  std::size_t skippedFiles() const { return skipped_; }

 private:
  FileTextReader read_;
  std::string source_;
  const ConstituentModel* model_;
  StationReadOptions options_;
  std::vector<std::string> paths_;
  std::vector<StationEntry> entries_;
  std::vector<std::string> datums_;  // a station's datums file, or empty
  std::size_t skipped_ = 0;
  bool listed_ = false;  // the records of one catalogue's text, named "station N"
  mutable std::mutex mutex_;
  mutable std::vector<std::unique_ptr<Station>> stations_;
};

}  // namespace tide
