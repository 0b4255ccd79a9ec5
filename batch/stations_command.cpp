/*
 * Turns the arguments of a station search into a query, runs it over the opened catalogues and
 * writes the matches as CSV, JSON or text. The command line is checked before any catalogue is
 * opened, and the whole answer is built in memory before the output receives it. A match holds its
 * entry and the index of its source, so the three writers also take the directory, from which they
 * get the source's description. Refused catalogues and an output that cannot be prepared return
 * their status directly; other failures travel as exceptions to the one handler at the end.
 */
#include "batch/stations_command.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include "batch/batch_common.h"
#include "batch/batch_output.h"
#include "batch/core_errors.h"
#include "batch/pc_data_files.h"
#include "batch/station.h"
#include "batch/station_catalogues.h"
#include "batch/terminal_text.h"
#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/stations/station_search.h"
#include "helixor/core/usecases/station_directory.h"
#include "platform/disk.h"
#include "platform/exit_status.h"
#include "platform/pc_error.h"

namespace batch {

namespace {

using UsageError = lib::BatchUsageError;
using Values = std::map<std::string, std::string>;

// The 19 given to dataOptionHelp is the column where the descriptions above begin: two spaces, the
// 13 characters of "--search TEXT" and four more spaces. Limits and exit statuses are only
// described here, so a change to them elsewhere has to be repeated in this text.
std::string helpOf(const std::string& p) {
  return "Usage: " + p + " [--search TEXT] [--near LAT,LON] [options]\n" +
         "The stations of the catalogues: those whose name, locality, region, country,\n"
         "id or aliases hold TEXT (letter case and accents aside; the best matches\n"
         "first: the id, the whole name, its beginning, its words, inside it, then the\n"
         "other fields),\n"
         "or those nearest a position (great-circle distance on the sphere of the Earth's\n"
         "mean radius, 6371.0088 km, nearest first), or both (those that match, nearest\n"
         "first). Ties go by the catalogue's order, then the name, then the id.\n"
         "Columns: id, name, kind (tide or current), type (reference or subordinate),\n"
         "latitude and longitude (degrees north and east), distance_km (from --near),\n"
         "source (the catalogue) and reference (a subordinate's reference station).\n\n"
         "  --search TEXT    the text to look for\n"
         "  --near LAT,LON   the position, degrees north and east\n"
         "  --within KM      no station farther than KM from --near\n"
         "  --limit N        at most N stations (default 20; 0 for all)\n"
         "  --kind KIND      tide or current only\n"
         "  --type TYPE      reference or subordinate only\n"
         "  --catalogue PATH a catalogue asked before the shipped one (repeatable, in\n"
         "                   order): the suite's catalogue file, a JSON catalogue or\n"
         "                   station file, or a folder of station files (the open tide\n"
         "                   database's per-station JSON records)\n" +
         dataOptionHelp(19) +
         "                   (its tide-database.catalogue is the shipped catalogue)\n"
         "  --format FORMAT  csv (default), json or text\n"
         "  --output FILE    write there instead of standard output, whole or not at all\n"
         "Exit status: 0 done (no station found: the header alone), 2 a catalogue is\n"
         "refused, 4 the output cannot be written, 64 bad command line.\n";
}

// Keeps two cases apart: an option that was not given yields nullopt, one given with an empty
// value is refused.
std::optional<std::string> optional(const Values& v, const char* option) {
  const auto it = v.find(option);
  if (it == v.end()) return std::nullopt;
  if (it->second.empty()) throw UsageError{std::string(option) + " needs a value"};
  return it->second;
}

// An option that was not given leaves its field at the default of StationQuery. --near has to be
// handled before --within, which looks at the latitude set here.
tide::StationQuery queryOf(const Values& v) {
  tide::StationQuery q;
  if (const auto text = optional(v, "--search")) q.text = *text;
  if (const auto near = optional(v, "--near")) {
    const auto comma = near->find(',');
    double lat = 0, lon = 0;
    // The comma test must come first: without a comma, comma + 1 wraps round to 0 and the whole
    // text would be read as the longitude. "48.38,-4.49" splits into "48.38" and "-4.49".
    if (comma == std::string::npos || !numberOf(near->substr(0, comma), lat) ||
        !numberOf(near->substr(comma + 1), lon))
      throw UsageError{"--near takes LAT,LON in degrees (48.38,-4.49), not '" + *near + "'"};
    if (lat < -90 || lat > 90)
      throw UsageError{"--near: latitude " + *near + " is outside -90 to 90 degrees"};
    // Both ways of counting longitude are accepted, so -4.49 and 355.51 both pass; the value is
    // kept as typed, not folded into one range.
    if (lon < -180 || lon > 360)
      throw UsageError{"--near: longitude " + *near + " is outside -180 to 360 degrees"};
    // The two are set together, which lets later code test the latitude alone and then read both.
    q.latitude = lat;
    q.longitude = lon;
  }
  if (const auto within = optional(v, "--within")) {
    double km = 0;
    if (!numberOf(*within, km) || km < 0)
      throw UsageError{"--within takes a distance in km, 0 or more, not '" + *within + "'"};
    if (!q.latitude) throw UsageError{"--within needs --near"};
    q.withinKm = km;
  }
  if (const auto limit = optional(v, "--limit")) {
    double n = 0;
    // The number is read as a double, so the comparison with its floor refuses fractions such as
    // 2.5. The upper bound keeps the cast to std::size_t in range even where that type has 32
    // bits.
    if (!numberOf(*limit, n) || n < 0 || n != std::floor(n) || n > 1e9)
      throw UsageError{"--limit takes a whole number, 0 or more, not '" + *limit + "'"};
    q.limit = static_cast<std::size_t>(n);
  }
  if (const auto kind = optional(v, "--kind")) {
    if (*kind == "tide")
      q.kind = tide::StationKind::tide;
    else if (*kind == "current")
      q.kind = tide::StationKind::current;
    else
      throw UsageError{"--kind must be tide or current, not '" + *kind + "'"};
  }
  if (const auto type = optional(v, "--type")) {
    if (*type == "reference")
      q.subordinate = false;
    else if (*type == "subordinate")
      q.subordinate = true;
    else
      throw UsageError{"--type must be reference or subordinate, not '" + *type + "'"};
  }
  return q;
}

// Every kind other than current is written as "tide", so a new kind would need its own case here.
const char* kindName(const tide::StationEntry& e) {
  return e.kind == tide::StationKind::current ? "current" : "tide";
}
const char* typeName(const tide::StationEntry& e) {
  return e.subordinate ? "subordinate" : "reference";
}
// Distances to the metre.
double kmOut(double km) {
  // Rounds in whole metres and goes back to kilometres: 12.34567 becomes 12346 m, then 12.346.
  return std::round(km * 1000) / 1000;
}
// A missing value gives an empty field, so an unknown position cannot be taken for 0 degrees.
std::string numberOrEmpty(const std::optional<double>& v) {
  return v ? lib::shortestNumber(*v) : std::string();
}

// The header is written even when nothing was found, and the columns do not depend on the options:
// distance_km stays in place, empty, for a match without a distance.
std::string csvOf(const tide::StationDirectory& d, const std::vector<tide::StationMatch>& found) {
  std::string out = "id,name,kind,type,latitude,longitude,distance_km,source,reference\n";
  for (const tide::StationMatch& m : found) {
    const tide::StationEntry& e = m.entry;
    // Free text goes through csvField; kind and type come from a fixed set of words and need no
    // quoting. Only the distance is rounded, the coordinates are written as the entry holds them.
    out += lib::csvField(e.id) + "," + lib::csvField(e.name) + "," + kindName(e) + "," +
           typeName(e) + "," + numberOrEmpty(e.latitude) + "," + numberOrEmpty(e.longitude) + "," +
           (m.distanceKm ? lib::shortestNumber(kmOut(*m.distanceKm)) : "") + "," +
           lib::csvField(d.source(m.source).description()) + "," + lib::csvField(e.reference) +
           "\n";
  }
  return out;
}

// Echoes the query first, then the sources, then the stations in the order found. Optional
// descriptive texts are left out when empty, while position, distance and reference keep their
// keys and become null.
std::string jsonOf(const tide::StationDirectory& d, const tide::StationQuery& q,
                   const std::vector<tide::StationMatch>& found) {
  lib::JsonWriter j;
  j.beginObject().key("query").beginObject();
  if (!q.text.empty()) j.key("search").value(q.text);
  if (q.latitude) j.key("near").beginArray().value(*q.latitude).value(*q.longitude).endArray();
  if (q.withinKm) j.key("within_km").value(*q.withinKm);
  // The limit is at most 1e9 when it comes from the command line, far below 2^53, so the
  // conversion to double is exact.
  j.key("limit").value(static_cast<double>(q.limit));
  j.endObject();
  j.key("distance").value("great circle on a sphere of radius 6371.0088 km");
  j.key("positions").value("degrees north and east, as each catalogue gives them");
  j.key("sources").beginArray();
  // Lists each source of the directory, including those without a match.
  for (std::size_t s = 0; s < d.size(); ++s) j.value(d.source(s).description());
  j.endArray().key("stations").beginArray();
  for (const tide::StationMatch& m : found) {
    const tide::StationEntry& e = m.entry;
    j.beginObject().key("id").value(e.id).key("name").value(e.name);
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // others are converted to it. Pointers avoid copying the strings.
    for (const auto& [key, value] :
         {std::pair{"locality", &e.locality}, {"region", &e.region}, {"country", &e.country}})
      if (!value->empty()) j.key(key).value(*value);
    j.key("kind").value(kindName(e)).key("type").value(typeName(e));
    j.key("latitude");
    e.latitude ? j.value(*e.latitude) : j.null();
    j.key("longitude");
    e.longitude ? j.value(*e.longitude) : j.null();
    j.key("distance_km");
    m.distanceKm ? j.value(kmOut(*m.distanceKm)) : j.null();
    // Present only where the search recorded how the text matched.
    if (m.match) j.key("match").value(tide::textMatchName(*m.match));
    j.key("source").value(d.source(m.source).description());
    // m.index counts within the source that m.source selects, so the two must be used together;
    // the index means nothing to another source.
    const tide::StationCredit credit = d.source(m.source).credit(m.index);
    if (!credit.attribution.empty()) j.key("attribution").value(credit.attribution);
    if (!credit.licence.empty()) j.key("licence").value(credit.licence);
    if (!credit.licenceUrl.empty()) j.key("licence_url").value(credit.licenceUrl);
    j.key("reference");
    e.reference.empty() ? j.null() : j.value(e.reference);
    j.endObject();
  }
  j.endArray().endObject();
  return j.text();
}

// Fills s up to width columns, and adds one space when s is already that wide or wider, so
// neighbouring cells never touch. "Brest" in a width of 7 gets two spaces.
std::string padded(const std::string& s, std::size_t width) {
  // Columns by characters: UTF-8 continuation bytes take no column.
  std::size_t columns = 0;
  // Continuation bytes have the form 10xxxxxx, so the two bytes of an accented e (C3 A9) count as
  // one column.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++columns;
  return s + std::string(columns < width ? width - columns : 1, ' ');
}

// Collects all cells before writing any line, because a column's width depends on its longest
// cell. Row 0 is the header, and each later row must have as many cells as it has, since the
// widths are sized from it: eight, or nine with the distance.
std::string textOf(const tide::StationDirectory& d, const std::vector<tide::StationMatch>& found,
                   bool near) {
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"id", "name", "kind", "type", "latitude", "longitude"});
  if (near) rows[0].push_back("km");
  rows[0].insert(rows[0].end(), {"source", "reference"});
  for (const tide::StationMatch& m : found) {
    const tide::StationEntry& e = m.entry;
    // Escaping happens before the widths are measured, so that they count the characters really
    // shown: an escape byte takes the four columns of \x1b.
    std::vector<std::string> r = {lib::escapedForTerminal(e.id),
                                  lib::escapedForTerminal(e.name),
                                  kindName(e),
                                  typeName(e),
                                  e.latitude ? fixedNumber(*e.latitude, 4) : "-",
                                  e.longitude ? fixedNumber(*e.longitude, 4) : "-"};
    if (near) r.push_back(m.distanceKm ? fixedNumber(*m.distanceKm, 1) : "-");
    // Sources are numbered from 1 to agree with the list under the table: index 0 is shown as 1.
    r.push_back(std::to_string(m.source + 1));
    r.push_back(e.reference.empty() ? "-" : lib::escapedForTerminal(e.reference));
    rows.push_back(std::move(r));
  }
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const auto& r : rows)
    for (std::size_t c = 0; c < r.size(); ++c) {
      std::size_t columns = 0;
      for (unsigned char ch : r[c])
        if ((ch & 0xC0) != 0x80) ++columns;
      // The two extra columns are the gap to the next cell: a longest cell of 5 characters gives a
      // width of 7.
      widths[c] = std::max(widths[c], columns + 2);
    }
  std::string out;
  for (const auto& r : rows) {
    std::string line;
    // The last cell is not padded, which keeps trailing spaces off the lines.
    for (std::size_t c = 0; c < r.size(); ++c)
      line += c + 1 == r.size() ? r[c] : padded(r[c], widths[c]);
    out += line + "\n";
  }
  out += std::to_string(found.size()) + (found.size() == 1 ? " station" : " stations") +
         "; sources:\n";
  for (std::size_t s = 0; s < d.size(); ++s)
    out += "  " + std::to_string(s + 1) + "  " +
           lib::escapedForTerminal(d.source(s).description()) + "\n";
  return out;
}

}  // namespace

std::string stationsCommandHelp(const std::string& p) {
  return "  " + p + " stations [--search TEXT] [--near LAT,LON] [...]\n" +
         "      the stations of the catalogues, found by name, id or position\n"
         "See '" +
         p + " stations --help'.\n";
}

// The order of the steps matters: options, then catalogues and search, then the check of the
// output against the files read, and only then the writing.
int runStationsCommand(int argc, char** argv, const std::string& programName) {
  const std::string program = programName + " stations";
  lib::BatchOutput output;
  try {
    // Copies the pointers, not the strings, so that entries can be taken out without changing the
    // caller's argv.
    std::vector<char*> args(argv, argv + argc);
    // Done before readBatchOptions, whose list of options does not include --catalogue; the option
    // may be repeated, while the map of values holds one value for each name. Index 2 skips the
    // program and "stations".
    const std::vector<std::string> catalogues = takeCatalogueOptions(args, 2);
    const lib::BatchOptions options =
        lib::readBatchOptions(static_cast<int>(args.size()), args.data(), 2,
                              {"--search", "--near", "--within", "--limit", "--kind", "--type",
                               "--format", "--data", "--output"});
    // Answered before the values are interpreted, so --help works beside a malformed --near.
    if (options.help) {
      std::fputs(helpOf(program).c_str(), stdout);
      return pc::kExitNormal;
    }
    const Values& v = options.values;
    const Format format = formatOf(v);
    const tide::StationQuery query = queryOf(v);
    const std::string data = dataDirectoryOf(v);
    // The constituents resolve a station's constants: a search reads none, but a catalogue
    // read whole (JSON) is read as stations.
    const tide::ConstituentModel model = lib::inPcTerms([&] {
      pc::HostDisk disk;
      lib::PcDataDirectory files(disk, data);
      return tide::readLibraryConstituentModel(files);
    });
    std::vector<tide::StationMatch> found;
    // Declared after the model and therefore destroyed before it, as the directory needs the model
    // for its whole life.
    tide::StationDirectory directory;
    try {
      directory = stationDirectoryOf(catalogues, data, model, {});
      // Without this test a run with no catalogue at all would look like a search that found
      // nothing, and end with status 0.
      if (directory.size() == 0)
        throw StationFileError("no catalogue of stations: " + data + "/" + kShippedCatalogueFile +
                               " is not there and no --catalogue is given");
      found = tide::searchStations(directory, query);
    } catch (const StationFileError& e) {
      tell(program, e.what());
      return pc::kExitDataHalt;
    } catch (const std::invalid_argument& e) {
      // An invalid argument raised while opening or searching counts as a fault of the command
      // line. Thrown from inside this handler, it goes to the outer one.
      throw UsageError{e.what()};
    }
    // The files have to be registered before prepare, so that an --output naming one of them can
    // be refused.
    for (const std::string& file : catalogueFiles(catalogues, data)) {
      const auto slash = file.rfind('/');
      // The slash stays with the directory: "data/tides.json" gives "data/" and "tides.json", and
      // "/tides.json" gives "/" instead of an empty name. A bare "tides.json" is put in ".".
      output.readsDataFile(slash == std::string::npos ? "." : file.substr(0, slash + 1),
                           file.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    std::string reason;
    if (!output.prepare(v.count("--output") ? v.at("--output") : "", reason)) {
      tell(program, reason);
      return pc::kExitCouldNotStart;
    }
    // Only the text table is told whether a position was given, because it drops its km column
    // otherwise.
    const std::string text = format == Format::json ? jsonOf(directory, query, found)
                             : format == Format::text
                                 ? textOf(directory, found, query.latitude.has_value())
                                 : csvOf(directory, found);
    if (!output.commit(text, reason)) throw pc::StartupFailure(reason);
    return pc::kExitNormal;
  } catch (...) {
    // One place turns the remaining exceptions, usage errors among them, into a message and an
    // exit status.
    return batch::endOfRun(program, std::current_exception());
  }
}

}  // namespace batch
