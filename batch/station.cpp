/*
 * Turns a path, standard input or a query into a station or a catalogue. Each reader works in two
 * steps: the platform reads the bytes under a size limit, then the core parses the text. A failed
 * read becomes a StationFileError naming the source, and parsing does not start.
 */
#include "batch/station.h"

#include "batch/terminal_text.h"
#include "helixor/core/usecases/find_station.h"
#include "platform/input_file.h"

namespace batch {

Station readStationFile(const std::string& path, const tide::ConstituentModel& model,
                        const StationReadOptions& options) {
  std::string text;
  const pc::InputRead read = pc::readInputFile(path, kMaxStationFileBytes, text);
  // A path holding a NUL is named with it escaped: a message is a C string.
  if (!read)
    throw StationFileError(lib::escapedForTerminal(path) + ": " +
                           pc::inputFaultText(read, kMaxStationFileBytes));
  return readStationText(text, path, model, options);
}

Station readStationStandardInput(const tide::ConstituentModel& model,
                                 const StationReadOptions& options) {
  std::string text;
  const pc::InputRead read = pc::readStandardInput(kMaxStationFileBytes, text);
  if (!read)
    throw StationFileError("standard input: " + pc::inputFaultText(read, kMaxStationFileBytes));
  return readStationText(text, "standard input", model, options);
}

std::unique_ptr<tide::StationSource> readCatalogueFile(const std::string& path,
                                                       const tide::ConstituentModel& model,
                                                       const StationReadOptions& options) {
  std::string text;
  // The catalogue limit, 64 MiB, goes to both the read and the message, so that a refusal is
  // worded from the limit applied.
  const pc::InputRead read = pc::readInputFile(path, kMaxCatalogueFileBytes, text);
  if (!read)
    throw StationFileError(lib::escapedForTerminal(path) + ": " +
                           pc::inputFaultText(read, kMaxCatalogueFileBytes));
  return tide::readStationSource(text, path, model, options);
}

Station findStationNamed(const tide::StationSource* catalogue, const std::string& query,
                         const tide::ConstituentModel& model, const StationReadOptions& options) {
  // "-" means standard input here, so a file of that name has to be given as "./-". The lambda
  // captures by reference and must not be kept beyond this call.
  return tide::findStation(catalogue, query, [&](const std::string& file) {
    return file == "-" ? readStationStandardInput(model, options)
                       : readStationFile(file, model, options);
  });
}

}  // namespace batch
