/*
 * Gathers the station catalogues a command searches. The --catalogue values are taken out of the
 * argument list, then each path is opened by what it proves to be: a folder, a TCD file, a
 * catalogue read in parts, a JSON list or a single station file. The sources join one directory in
 * the order given, with the shipped catalogue last.
 */
#include "batch/station_catalogues.h"

#include <algorithm>
#include <cstring>

#include "batch/batch_options.h"
#include "batch/station.h"
#include "batch/terminal_text.h"
#include "helixor/core/stations/station_catalogue_file.h"
#include "helixor/core/stations/station_folder.h"
#include "platform/disk.h"
#include "platform/input_file.h"
#include "tcd/tcd_source.h"

namespace batch {

namespace {

// The largest catalogue read whole (a JSON catalogue): a catalogue file of the suite is
// read in parts, whatever its size.
constexpr std::size_t kMaxCatalogueBytes = 64 * 1024 * 1024;

std::string named(const std::string& path) {
  return lib::escapedForTerminal(path);
}

// The lambda holds its own copy of the path, since a source may go on calling it after this
// function has returned. A failed read throws from the call that asked for the bytes.
tide::ByteRangeReader rangeReader(const std::string& path) {
  return [path](std::uint64_t offset, std::size_t length) {
    std::string text;
    const pc::InputRead read = pc::readInputFileRange(path, offset, length, text);
    if (!read) throw StationFileError(named(path) + ": " + pc::inputFaultText(read, length));
    return text;
  };
}

std::string wholeFile(const std::string& path, std::size_t limit) {
  std::string text;
  const pc::InputRead read = pc::readInputFile(path, limit, text);
  if (!read) throw StationFileError(named(path) + ": " + pc::inputFaultText(read, limit));
  return text;
}

// Descends into subfolders and appends to out in listing order. Skipping names that start with a
// dot also keeps "." and ".." from making the recursion endless. Suffixes are matched by case:
// "a.json" is taken, "a.JSON" is not.
void stationFilesIn(pc::HostDisk& disk, const std::string& dir, std::vector<std::string>& out) {
  for (const std::string& name : disk.list(dir)) {
    if (name.empty() || name[0] == '.') continue;
    const std::string path = dir + "/" + name;
    if (disk.isDirectory(path))
      stationFilesIn(disk, path, out);
    else if ((name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) ||
             (name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0))
      out.push_back(path);
  }
}

}  // namespace

// Edits args in place and keeps the other arguments in order. With first = 2, {prog, predict,
// --catalogue, a.json, x} returns {a.json} and leaves {prog, predict, x}. A first beyond the end
// is cut to the size, so nothing is taken.
std::vector<std::string> takeCatalogueOptions(std::vector<char*>& args, std::size_t first) {
  std::vector<std::string> paths;
  for (auto it = args.begin() + static_cast<std::ptrdiff_t>(std::min(first, args.size()));
       it != args.end();) {
    const char* a = *it;
    if (std::strcmp(a, "--catalogue") == 0) {
      if (it + 1 == args.end() || **(it + 1) == '\0')
        throw lib::BatchUsageError{"--catalogue needs a value"};
      paths.emplace_back(*(it + 1));
      it = args.erase(it, it + 2);
    } else if (std::strncmp(a, "--catalogue=", 12) == 0) {
      if (a[12] == '\0') throw lib::BatchUsageError{"--catalogue needs a value"};
      paths.emplace_back(a + 12);
      it = args.erase(it);
    } else {
      ++it;
    }
  }
  return paths;
}

std::unique_ptr<tide::StationSource> openStationSource(const std::string& path,
                                                       const tide::ConstituentModel& model,
                                                       const tide::StationReadOptions& options) {
  pc::HostDisk disk;
  if (path.find('\0') == std::string::npos && disk.isDirectory(path)) {
    std::vector<std::string> files;
    stationFilesIn(disk, path, files);
    // Sorted by full path, so the folder's order does not depend on how the disk lists it.
    std::sort(files.begin(), files.end());
    auto folder = std::make_unique<tide::StationFolder>(
        std::move(files),
        [](const std::string& file) { return wholeFile(file, tide::kMaxStationFileBytes); },
        named(path), model, options);
    if (folder->size() == 0)
      throw StationFileError(named(path) +
                             ": no station file in the folder (.json files of "
                             "station records, .csv station files)");
    return folder;
  }
  // A harmonics file in TCD format, by its name (libtcd reads it; it says when it is none).
  if (path.size() > 4 && path.ends_with(".tcd"))
    return std::make_unique<tcd::TcdStationSource>(path, model);
  // The first 64 bytes decide before anything is read whole, so a catalogue read in parts does not
  // meet the kMaxCatalogueBytes limit.
  const tide::ByteRangeReader read = rangeReader(path);
  if (tide::isStationCatalogueFile(read(0, 64)))
    return std::make_unique<tide::StationCatalogueFile>(read, named(path), model, options);
  const std::string text = wholeFile(path, kMaxCatalogueBytes);
  // A JSON catalogue's records are parsed when asked for: subordinate and current stations
  // among them are listed and searched all the same.
  if (tide::isCatalogueText(text))
    return tide::StationFolder::ofList(text, named(path), model, options);
  return tide::readStationSource(text, named(path), model, options);
}

tide::StationDirectory stationDirectoryOf(const std::vector<std::string>& catalogues,
                                          const std::string& dataDirectory,
                                          const tide::ConstituentModel& model,
                                          const tide::StationReadOptions& options) {
  tide::StationDirectory directory;
  for (const std::string& path : catalogues) directory.add(openStationSource(path, model, options));
  const std::string shipped = dataDirectory + "/" + kShippedCatalogueFile;
  std::string probe;
  // A one-byte read tests whether the shipped catalogue can be read. If it cannot, it is left out
  // without an error, whereas a catalogue named by the user throws.
  if (pc::readInputFileRange(shipped, 0, 1, probe))
    directory.add(std::make_unique<tide::StationCatalogueFile>(rangeReader(shipped), named(shipped),
                                                               model, options));
  return directory;
}

std::vector<std::string> catalogueFiles(const std::vector<std::string>& catalogues,
                                        const std::string& dataDirectory) {
  // Paths are listed unchecked: the shipped one is there even when stationDirectoryOf would leave
  // it out.
  std::vector<std::string> files = catalogues;
  files.push_back(dataDirectory + "/" + kShippedCatalogueFile);
  return files;
}

}  // namespace batch
