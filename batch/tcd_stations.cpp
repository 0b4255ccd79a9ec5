/*
 * Resolves the value of --station to one station by asking the given catalogue, then a file at
 * that path, then the installed TCD files, and stops at the first that has it. Stations taken from
 * a source pass the strict check here; station files are left entirely to readFile.
 */
#include "batch/tcd_stations.h"

#include <cerrno>

#include "batch/terminal_text.h"
#include "platform/input_file.h"
#include "tcd/installed_files.h"
#include "tcd/tcd_source.h"

namespace batch {

namespace {

// A name shared by several stations also counts as known, so the search stops there and
// findStation refuses it, instead of a later file answering.
bool knows(const tide::StationSource& source, const std::string& query) {
  return source.findById(query) || !source.findByName(query).empty();
}

// The station of a TCD file the query names, refused under strict reading where it has
// constituents the prediction would skip.
Station found(const tide::StationSource& source, const std::string& query,
              const StationReadOptions& options) {
  Station s = tide::findStation(&source, query, nullptr);
  refuseSkippedWhereStrict(s, source, options);
  return s;
}

}  // namespace

void refuseSkippedWhereStrict(const Station& station, const tide::StationSource& source,
                              const StationReadOptions& options) {
  // For sources of other types the cast gives null and nothing is checked.
  if (options.strict && dynamic_cast<const tcd::TcdStationSource*>(&source))
    tcd::refuseSkipped(station, source.description() + ": " + station.id);
}

Station findStationWithTcd(const std::string& query, const tide::StationSource* catalogue,
                           const tide::ConstituentModel& model, const StationReadOptions& options,
                           const tide::StationFileReader& readFile, const std::string& lookedIn) {
  if (catalogue && knows(*catalogue, query)) return found(*catalogue, query, options);
  if (query == "-") return readFile(query);
  std::string text;
  const pc::InputRead read = pc::readInputFile(query, kMaxStationFileBytes, text);
  // Only a path that does not exist leads on to the installed files. A file that opens, or fails
  // in another way, goes to readFile, which reads it again; the text read here is not used.
  if (read || read.fault != pc::InputFault::cannotOpen || read.error != ENOENT)
    return readFile(query);
  const std::vector<std::string> files = tcd::installedTcdFiles(tcd::defaultSearchPlaces());
  for (const std::string& file : files) {
    const tcd::TcdStationSource source(file, model);
    if (knows(source, query)) return found(source, query, options);
  }
  std::string where = lookedIn;
  if (catalogue) where += (where.empty() ? "" : ", ") + catalogue->description();
  for (const std::string& file : files) where += (where.empty() ? "" : ", ") + file;
  throw StationFileError(lib::escapedForTerminal(query) + ": " +
                         pc::inputFaultText(read, kMaxStationFileBytes) +
                         " (no such file), and no station of " +
                         (where.empty() ? std::string("a TCD file (none is installed)") : where) +
                         " has that id or name");
}

}  // namespace batch
