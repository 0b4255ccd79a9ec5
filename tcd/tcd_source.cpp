/*
 * Turns a whole harmonics file into tide::Station values in passes whose order matters. The
 * constructor checks the first bytes, then, holding the library's lock, resolves the constituent
 * table once and makes each record a Read, which also keeps what a subordinate needs later. With
 * the file closed, giveIds names the records, and joinReference then copies id, kind and units
 * from each reference to its subordinates. Only after that are the stations counted and moved into
 * the source. A record that is refused throws out of the constructor, so no partly filled source
 * exists.
 */
#include "tcd/tcd_source.h"

#include <tcd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

namespace tcd {

namespace {

// libtcd's one open file and its tables are global state: every use of it holds this.
std::mutex& libraryLock() {
  // A function-local static is built on first use, once even when several threads arrive together,
  // so the mutex is ready however early a source is constructed.
  static std::mutex lock;
  return lock;
}

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw tide::StationFileError(where + ": " + what);
}

// ISO-8859-1, the character set of every TCD string, as UTF-8.
std::string utf8(const char* latin1) {
  std::string out;
  for (const char* p = latin1; *p; ++p) {
    // Through unsigned char, since a plain char may be signed and would shift in sign bits. Each
    // byte from 0x80 up becomes two: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A value the file holds as an integer over `scale`, from libtcd's float: the decimal the
// file wrote (its float keeps 24 bits, enough for every value of the file's ranges but the
// largest datum offsets).
double decimal(double value, double scale) {
  // A float 0.1 arrives as about 0.1000000015; over a scale of 1e4 it rounds to 1000 and comes
  // back as the double nearest 0.1.
  return std::round(value * scale) / scale;
}

// A table's string for an index, or empty for libtcd's "Unknown".
std::string tableString(const char* text) {
  // A null pointer and "Unknown" both end as an empty string, so callers need only one test.
  const std::string s = text ? utf8(text) : std::string();
  return s == "Unknown" ? std::string() : s;
}

enum class Units { feet, metres, knots, knotsSquared, unknown };

// Matches exact, lower-case spellings. An empty name gives unknown, which readRecord refuses for a
// reference but lets pass for a subordinate.
Units unitsNamed(const std::string& name) {
  if (name == "feet") return Units::feet;
  if (name == "meters" || name == "metres") return Units::metres;
  if (name == "knots") return Units::knots;
  if (name == "knots^2") return Units::knotsSquared;
  return Units::unknown;
}

// A record as read, before the ids are given and the subordinates joined to their
// references.
struct Read {
  tide::Station station;
  bool subordinate = false;
  int reference = -1;  // the record number of a subordinate's reference
  Units units = Units::unknown;
  std::string stationId;
  // A subordinate's height offsets as the file gives them (0 for none).
  double maxAdd = 0, minAdd = 0, maxMultiply = 0, minMultiply = 0;
  // Held apart from the station because a subordinate gets its StationCurrent only in
  // joinReference, once its reference shows that it is a current.
  std::optional<double> floodDirection, ebbDirection;
};

// A constituent of the file's table, resolved against the model once for every record:
// what resolveStationConstituents makes of it (its amplitude and phase aside), or why it is
// skipped.
struct TableConstituent {
  std::string name;
  // Empty when the constituent is skipped; reason is then filled in.
  std::optional<tide::StationConstant> known;
  std::string reason;
};

std::vector<TableConstituent> resolvedTable(const std::vector<std::string>& names,
                                            const std::vector<double>& speeds,
                                            const tide::ConstituentModel& model,
                                            const std::string& path) {
  std::vector<TableConstituent> table;
  std::map<std::size_t, std::string> seen;  // model index -> the table's name for it
  for (std::size_t i = 0; i < names.size(); ++i) {
    tide::Station one;
    tide::RecordConstituent c;
    c.name = names[i];
    // A stand-by amplitude: readRecord overwrites it, with the phase, in its own copy for each
    // record.
    c.amplitude = 1;
    c.speed = speeds[i];
    c.where = "constituent " + names[i];
    TableConstituent t{names[i], {}, {}};
    try {
      tide::resolveStationConstituents(one, {c}, model, path);
      t.known = one.constituents.front();
      // The first name in table order keeps a model constituent, and a later name for the same
      // index is skipped with a reason that points to the first. Without this a record could hold
      // one constituent twice.
      if (const auto it = seen.find(t.known->index); it != seen.end()) {
        t.reason = "the same constituent (" + t.known->canonical + ") as " + it->second;
        t.known.reset();
      } else {
        seen.emplace(t.known->index, names[i]);
      }
    } catch (const tide::StationFileError&) {
      // The resolver works on a station of one constituent, so its throw concerns this name alone.
      // It is turned into a reason here, and the rest of the table is still resolved.
      t.reason = one.skipped.empty() ? "not a constituent of the suite's model"
                                     : one.skipped.front().reason;
    }
    table.push_back(std::move(t));
  }
  return table;
}

std::optional<double> direction(int value) {
  if (value < 0 || value > 360) return std::nullopt;  // 361: none
  return static_cast<double>(value);
}

Read readRecord(const TIDE_RECORD& rec, const std::vector<TableConstituent>& table,
                const std::string& where) {
  Read r;
  tide::Station& s = r.station;
  s.format = tide::StationFormat::tcd;
  s.name = utf8(rec.header.name);
  r.stationId = utf8(rec.station_id);
  // A zero in one coordinate alone is a real position on the equator or the prime meridian, so
  // both must be zero for the position to stay unset.
  if (rec.header.latitude != 0 || rec.header.longitude != 0) {
    s.latitude = decimal(rec.header.latitude, 1e5);
    s.longitude = decimal(rec.header.longitude, 1e5);
  }
  std::string zone = tableString(get_tzfile(rec.header.tzfile));
  if (!zone.empty() && zone.front() == ':') zone.erase(0, 1);
  s.timezone = zone;
  r.units = unitsNamed(tableString(get_level_units(rec.level_units)));
  r.floodDirection = direction(rec.max_direction);
  r.ebbDirection = direction(rec.min_direction);
  // A subordinate leaves here without kind, units or meridian, which joinReference fills in. Its
  // reference may come later in the file, so it cannot be looked up yet.
  if (rec.header.record_type == SUBORDINATE_STATION) {
    r.subordinate = true;
    r.reference = rec.header.reference_station;
    r.maxAdd = decimal(rec.max_level_add, 1e3);
    r.minAdd = decimal(rec.min_level_add, 1e3);
    r.maxMultiply = decimal(rec.max_level_multiply, 1e3);
    r.minMultiply = decimal(rec.min_level_multiply, 1e3);
    tide::StationOffsets o;
    o.highTime = offsetMinutes(rec.max_time_add);
    o.lowTime = offsetMinutes(rec.min_time_add);
    // The marker is tested before conversion because it is no time, and 0 cannot stand for "none":
    // it is a real offset.
    if (rec.flood_begins != NULLSLACKOFFSET) o.floodBeginsTime = offsetMinutes(rec.flood_begins);
    if (rec.ebb_begins != NULLSLACKOFFSET) o.ebbBeginsTime = offsetMinutes(rec.ebb_begins);
    s.offsets = o;
    return r;
  }
  if (rec.header.record_type != REFERENCE_STATION)
    fail(where, "a record of type " + std::to_string(rec.header.record_type) +
                    ", neither a reference (1) nor a subordinate station (2)");
  if (r.units == Units::unknown)
    fail(where, "level units \"" + utf8(get_level_units(rec.level_units)) +
                    "\" are none of feet, meters, knots, knots^2");
  // Four minutes of time make one degree: a zone offset of -500 is -300 minutes, so -75 degrees.
  // Set before the constituents below, whose phase lags are converted with it.
  s.timeMeridian = offsetMinutes(rec.zone_offset) / 4;  // 15 degrees an hour
  const double datumOffset = decimal(rec.datum_offset, 1e4);
  if (r.units == Units::knots || r.units == Units::knotsSquared) {
    s.kind = tide::StationKind::current;
    s.currentUnits = "knots";
    tide::StationCurrent c;
    c.floodDirection = r.floodDirection;
    c.ebbDirection = r.ebbDirection;
    c.meanFlow = datumOffset;
    c.squared = r.units == Units::knotsSquared;
    s.current = c;
  } else {
    s.unit = r.units == Units::feet ? tide::HeightUnit::feet : tide::HeightUnit::metres;
    s.nodal = "formulas";
    s.z0 = datumOffset;
    const std::string datum = datumAbbreviation(tableString(get_datum(rec.datum)));
    // The file's datum is the one its heights are referred to: the chart datum.
    if (!datum.empty()) {
      s.datums[datum] = 0;
      s.chartDatum = datum;
    }
    s.datums["MSL"] = datumOffset;
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (rec.amplitude[i] < AMPLITUDE_EPSILON) continue;  // not in the record
    const TableConstituent& t = table[i];
    const double amplitude = decimal(rec.amplitude[i], 1e4);
    if (!t.known) {
      // The amplitude is kept with the reason, so a caller can see how much the prediction leaves
      // out.
      s.skipped.push_back({t.name, amplitude, t.reason});
      continue;
    }
    // A copy, because the table entry is shared by the records that follow.
    tide::StationConstant c = *t.known;
    c.amplitude = amplitude;
    c.phase = tide::greenwichPhaseLag(decimal(rec.epoch[i], 1e2), *c.speed, s.timeMeridian);
    s.constituents.push_back(std::move(c));
  }
  // A reference may lose some constituents and still be kept, with refuseSkipped for callers who
  // want none lost. One left with no constituents at all is refused here, and the whole file with
  // it.
  if (s.constituents.empty()) fail(where, "none of its constituents is known");
  return r;
}

// Gives each record its id: the references first, so that a reference keeps the plain id
// a subordinate of it shares.
void giveIds(std::vector<Read>& records) {
  std::set<std::string> taken;
  // Two passes over the same list. In one pass a subordinate standing before its reference would
  // take the plain id.
  for (const bool subordinates : {false, true})
    for (Read& r : records) {
      if (r.subordinate != subordinates) continue;
      const std::string base = kIdPrefix + (r.stationId.empty() ? r.station.name : r.stationId);
      std::string id = base;
      // With station id 9414290 shared by a reference and two subordinates, the ids are
      // tcd/9414290, tcd/9414290-sub and tcd/9414290-sub-2. A second reference would get
      // tcd/9414290-2, as the loop counts from 2 until an id is free.
      if (taken.count(id) && r.subordinate) id = base + "-sub";
      for (int n = 2; taken.count(id); ++n)
        id = (r.subordinate ? base + "-sub-" : base + "-") + std::to_string(n);
      taken.insert(id);
      r.station.id = id;
    }
}

// A subordinate station joined to its reference: the reference's id, kind, units and time
// meridian, its height offsets in the reference's units.
void joinReference(Read& r, const std::vector<Read>& records, const std::string& where) {
  // The index is checked for range before it is used, and a reference that is itself a subordinate
  // is refused. So offsets are never chained, and subordinates can be joined in whatever order
  // they come.
  if (r.reference < 0 || static_cast<std::size_t>(r.reference) >= records.size() ||
      records[static_cast<std::size_t>(r.reference)].subordinate)
    fail(where, "a subordinate station whose reference (record " + std::to_string(r.reference) +
                    ") is no reference station of the file");
  const Read& ref = records[static_cast<std::size_t>(r.reference)];
  tide::Station& s = r.station;
  tide::StationOffsets& o = *s.offsets;
  // Copies the final id, so giveIds must have run before.
  o.reference = ref.station.id;
  s.kind = ref.station.kind;
  s.unit = ref.station.unit;
  s.currentUnits = ref.station.currentUnits;
  s.timeMeridian = ref.station.timeMeridian;
  s.nodal = ref.station.nodal;
  // Zero means "not given" for a multiplier as well as for a difference. One non-zero multiplier
  // selects ratios and the other defaults to 1: 0.8 and 0 give 0.8 and 1. With neither, the
  // offsets are fixed, possibly both 0.
  if (r.maxMultiply != 0 || r.minMultiply != 0) {
    if (r.maxAdd != 0 || r.minAdd != 0)
      fail(where, "height offsets both as ratios and as differences");
    o.heightType = "ratio";
    o.highHeight = r.maxMultiply != 0 ? r.maxMultiply : 1;
    o.lowHeight = r.minMultiply != 0 ? r.minMultiply : 1;
  } else {
    // Differences in the subordinate's level units, given in the reference's.
    double scale = 1;
    // Only a feet and metres pair is converted: 2 ft against a reference in metres becomes 2 *
    // kMetresPerFoot. Time offsets need no such step.
    if (r.units == Units::feet && ref.units == Units::metres) scale = tide::kMetresPerFoot;
    if (r.units == Units::metres && ref.units == Units::feet) scale = 1 / tide::kMetresPerFoot;
    o.heightType = "fixed";
    o.highHeight = r.maxAdd * scale;
    o.lowHeight = r.minAdd * scale;
  }
  if (s.kind == tide::StationKind::current) {
    // Only the directions are set; the mean flow and the squared flag belong to the reference's
    // constants and keep their defaults here.
    tide::StationCurrent c;
    c.floodDirection = r.floodDirection;
    c.ebbDirection = r.ebbDirection;
    s.current = c;
  }
}

}  // namespace

void refuseSkipped(const tide::Station& station, const std::string& source) {
  if (station.skipped.empty()) return;
  std::string names;
  for (const auto& k : station.skipped) names += (names.empty() ? "" : ", ") + k.name;
  fail(source, "constituents the prediction would skip (strict): " + names);
}

double offsetMinutes(int hhmm) {
  // Division and remainder both truncate toward zero, so the sign holds in both parts: -130 gives
  // -1 * 60 + -30 = -90.
  return static_cast<double>(hhmm / 100 * 60 + hhmm % 100);
}

std::string datumAbbreviation(const std::string& name) {
  static const std::map<std::string, std::string> kNames = {
      {"Mean Lower Low Water", "MLLW"},
      {"Mean Low Water", "MLW"},
      {"Mean Low Water Springs", "MLWS"},
      {"Mean Lower Low Water Springs", "MLLWS"},
      {"Mean Low Water Neaps", "MLWN"},
      {"Lowest Astronomical Tide", "LAT"},
      {"Lowest Normal Tide", "LNT"},
      {"Lowest Low Water", "LLW"},
      {"Lower Low Water Large Tide", "LLWLT"},
      {"Indian Spring Low Water", "ISLW"},
      {"Mean Sea Level", "MSL"},
      {"Chart Datum", "CD"},
  };
  std::string n = name;
  const std::string approximate = "Approximate Level of ";
  // The prefix is removed for the lookup only, so an unlisted name comes back whole, prefix
  // included.
  if (n.rfind(approximate, 0) == 0) n.erase(0, approximate.size());
  const auto it = kNames.find(n);
  return it != kNames.end() ? it->second : name;
}

TcdStationSource::TcdStationSource(const std::string& path, const tide::ConstituentModel& model)
    : path_(path) {
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot be opened (no such file, or not readable)");
    // A TCD file begins with its text header's first line (libtcd would print its own
    // message for anything else).
    char head[10] = {};
    in.read(head, sizeof head);
    // The string is built from the count of bytes read, so an empty or shorter file simply
    // compares unequal, and head needs no terminator.
    if (std::string(head, static_cast<std::size_t>(in.gcount())) != "[VERSION] ")
      fail(path, "not a harmonics file in TCD format");
  }
  std::vector<Read> records;
  {
    // Held for the whole block, since the name, zone, unit and datum lookups in readRecord also
    // use the library's open file.
    const std::lock_guard<std::mutex> hold(libraryLock());
    std::string name = path;  // libtcd takes a char*
    if (!open_tide_db(name.data())) fail(path, "not a harmonics file in TCD format");
    // Declared after the open has succeeded and after the lock, so it closes only what was opened,
    // does so when a record throws, and runs before the lock is released.
    struct Closer {
      ~Closer() { close_tide_db(); }
    } closer;
    const DB_HEADER_PUBLIC header = get_tide_db_header();
    std::vector<std::string> names;
    std::vector<double> speeds;
    for (NV_U_INT32 i = 0; i < header.constituents && i < MAX_CONSTITUENTS; ++i) {
      const auto n = static_cast<NV_INT32>(i);
      names.push_back(utf8(get_constituent(n)));
      speeds.push_back(decimal(get_speed(n), 1e7));
    }
    const std::vector<TableConstituent> table = resolvedTable(names, speeds, model, path);
    // One record buffer on the heap, reused for each read; readRecord copies out what it keeps.
    auto rec = std::make_unique<TIDE_RECORD>();
    for (NV_U_INT32 i = 0; i < header.number_of_records; ++i) {
      const auto n = static_cast<NV_INT32>(i);
      const std::string where = path + ": record " + std::to_string(i);
      if (read_tide_record(n, rec.get()) != n) fail(where, "cannot be read");
      records.push_back(readRecord(*rec, table, where + " (" + utf8(rec->header.name) + ")"));
    }
  }
  giveIds(records);
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i].subordinate)
      joinReference(records[i], records,
                    path + ": record " + std::to_string(i) + " (" + records[i].station.name + ")");
  stations_.reserve(records.size());
  for (Read& r : records) {
    // The kind of a subordinate is known only after the join, and the station is counted before it
    // is moved from.
    const bool current = r.station.kind == tide::StationKind::current;
    if (r.subordinate)
      ++(current ? counts_.currentSubordinates : counts_.tideSubordinates);
    else
      ++(current ? counts_.currentReferences : counts_.tideReferences);
    if (r.station.current && r.station.current->squared) ++counts_.squared;
    stations_.push_back(std::move(r.station));
  }
}

const tide::Station& TcdStationSource::at(std::size_t i) const {
  if (i >= stations_.size())
    throw std::out_of_range("station " + std::to_string(i) + " of " +
                            std::to_string(stations_.size()));
  // The reference stays valid as long as the source does, since the list is not changed after
  // construction.
  return stations_[i];
}

}  // namespace tcd
