/*
 * Finds the installed TCD files by going through the search places in order: the HFILE_PATH list,
 * the first line of the configuration file, then the fixed folders. The three steps share one
 * result list and one set of canonical paths, so a file reached twice keeps its first position and
 * spelling. Places that do not exist add nothing.
 */
#include "tcd/installed_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace tcd {

namespace fs = std::filesystem;

namespace {

void addEntry(const std::string& entry, std::vector<std::string>& files, std::set<fs::path>& seen) {
  if (entry.empty()) return;
  std::error_code e;
  std::vector<fs::path> found;
  if (fs::is_directory(entry, e)) {
    for (const auto& f : fs::directory_iterator(entry, e))
      if (f.path().extension() == ".tcd") found.push_back(f.path());
    std::sort(found.begin(), found.end());
  } else if (fs::is_regular_file(entry, e)) {
    found.push_back(entry);
  }
  for (const fs::path& f : found) {
    std::error_code c;
    if (!fs::is_regular_file(f, c)) continue;
    // Resolves symbolic links and ".." so that two names of one file compare equal; the path
    // returned is still the one found.
    const fs::path canonical = fs::weakly_canonical(f, c);
    if (c || !seen.insert(canonical).second) continue;
    files.push_back(f.string());
  }
}

void addList(const std::string& list, std::vector<std::string>& files, std::set<fs::path>& seen) {
  std::size_t from = 0;
  // With "a::b" the entries are "a", "" and "b", and addEntry() ignores the empty one. After the
  // last entry `from` is size + 1, which ends the loop.
  while (from <= list.size()) {
    const std::size_t colon = std::min(list.find(':', from), list.size());
    addEntry(list.substr(from, colon - from), files, seen);
    from = colon + 1;
  }
}

}  // namespace

TcdSearchPlaces defaultSearchPlaces() {
  TcdSearchPlaces places;
  if (const char* path = std::getenv("HFILE_PATH")) places.hfilePath = path;
  return places;
}

std::vector<std::string> installedTcdFiles(const TcdSearchPlaces& places) {
  std::vector<std::string> files;
  std::set<fs::path> seen;
  addList(places.hfilePath, files, seen);
  if (!places.configFile.empty()) {
    std::ifstream config(places.configFile);
    std::string first;
    if (config && std::getline(config, first)) {
      if (!first.empty() && first.back() == '\r') first.pop_back();
      addList(first, files, seen);
    }
  }
  for (const std::string& folder : places.folders) addEntry(folder, files, seen);
  return files;
}

}  // namespace tcd
