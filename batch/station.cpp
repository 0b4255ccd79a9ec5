#include "batch/station.h"

#include "batch/terminal_text.h"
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

}  // namespace batch
