// Where stations come from, behind one interface: a station file (one station) or a
// catalogue (many), each station found by its id or its name, or all of them in turn. A
// new kind of source (a database, a catalogue of another format) is a class of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/stations/station.h"
#include "helixor/core/stations/station_reader.h"

namespace tide {

// What a search knows of a station without its constants: its identity, where it is, what
// it is, and for a subordinate station the id of its reference. A catalogue lists these
// without parsing a station's constants (StationSource::entry).
struct StationEntry {
  std::string id;    // as the source gives it (noaa/9414290), or empty
  std::string name;  // as the source writes it, or empty
  std::string locality, region, country;
  std::vector<std::string> aliases;           // further names the station is known by
  std::optional<double> latitude, longitude;  // degrees (north, east)
  StationKind kind = StationKind::tide;
  bool subordinate = false;
  std::string reference;  // a subordinate's reference station (its id), else empty
};

// Whom a station's record credits and under which licence, as the record says (empty where
// it says nothing).
struct StationCredit {
  std::string attribution;  // the text to cite with data derived from the record
  std::string licence;      // its type ("public domain", "cc-by-4.0", "MIT", ...)
  std::string licenceUrl;
};

// The entry of a station read whole.
StationEntry entryOf(const Station& station);

class StationSource {
 public:
  virtual ~StationSource() = default;
  // What the source is, for messages (the file's name).
  virtual const std::string& description() const = 0;
  virtual std::size_t size() const = 0;
  // The station i, 0 <= i < size().
  virtual const Station& at(std::size_t i) const = 0;
  // What a search reads of station i: by default made from at(i); a catalogue that reads
  // its stations' constants on demand gives it from its index.
  virtual StationEntry entry(std::size_t i) const { return entryOf(at(i)); }
  // The credit of station i's record; by default none (a source whose records carry one
  // gives it).
  virtual StationCredit credit(std::size_t i) const {
    (void)i;
    return {};
  }
  // Calls visit(i, entry(i)) for every station in order; a catalogue with an index passes
  // its entries without copying them.
  virtual void forEachEntry(
      const std::function<void(std::size_t, const StationEntry&)>& visit) const {
    for (std::size_t i = 0; i < size(); ++i) visit(i, entry(i));
  }
  // The index of the station whose id is `id`, or none; by default a pass over entry(i).
  virtual std::optional<std::size_t> indexOfId(std::string_view id) const;

  // The station whose id is `id` (exactly as the source gives it), or null.
  const Station* findById(std::string_view id) const;
  // The stations whose name is `name`, letter case aside, in the source's order.
  std::vector<const Station*> findByName(std::string_view name) const;
  // The station that `key` names: its id, or else its name where one station alone has it.
  // Throws StationFileError saying which when none or several match.
  const Station& find(std::string_view key) const;
};

// One station, read from the text of its file (readStationText).
class StationFileSource final : public StationSource {
 public:
  StationFileSource(std::string_view text, std::string source, const ConstituentModel& model,
                    const StationReadOptions& options = {});
  const std::string& description() const override { return source_; }
  std::size_t size() const override { return 1; }
  const Station& at(std::size_t i) const override;
  const Station& station() const { return station_; }

 private:
  std::string source_;
  Station station_;
};

// Many stations in one JSON text: a list of station records (of any JSON station format),
// or an object {"stations": [records]}. A record that cannot be read is refused with its
// place ("SOURCE: station 3: ..."); two records with the same (non-empty) id are refused.
class StationCatalogue final : public StationSource {
 public:
  StationCatalogue(std::string_view text, std::string source, const ConstituentModel& model,
                   const StationReadOptions& options = {});
  const std::string& description() const override { return source_; }
  std::size_t size() const override { return stations_.size(); }
  const Station& at(std::size_t i) const override;

 private:
  std::string source_;
  std::vector<Station> stations_;
};

// Whether a text is a JSON catalogue (a list, or an object with a list "stations") rather
// than one station's file.
bool isCatalogueText(std::string_view text);

// The stations of a text, whichever it holds: a catalogue (a JSON list, or an object with
// "stations") or one station file of any format. `source` names it in messages.
std::unique_ptr<StationSource> readStationSource(std::string_view text, const std::string& source,
                                                 const ConstituentModel& model,
                                                 const StationReadOptions& options = {});

}  // namespace tide
