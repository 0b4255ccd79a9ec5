#include "helixor/core/usecases/data_set.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "helixor/core/constituents/library_constituents.h"
#include "helixor/core/errors.h"

namespace tide {

namespace {

namespace fs = std::filesystem;

bool sameLetters(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The path of `name` in the directory: the exact name where it is there, else the one entry
// of another letter case, else the exact name (whose open then says why it fails).
std::string pathOf(const std::string& directory, const std::string& name) {
  const std::string exact = directory + "/" + name;
  std::error_code error;
  if (fs::exists(exact, error)) return exact;
  std::string found;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
    if (sameLetters(it->path().filename().string(), name)) {
      if (!found.empty()) return exact;  // two of them: neither is the one
      found = directory + "/" + it->path().filename().string();
    }
  return found.empty() ? exact : found;
}

// What the cache compares: each regular file's name, size and time of last change.
using Stamp = std::vector<std::tuple<std::string, std::uintmax_t, fs::file_time_type>>;

Stamp stampOf(const std::string& directory) {
  Stamp stamp;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::error_code e;
    if (!it->is_regular_file(e)) continue;
    stamp.emplace_back(it->path().filename().string(), it->file_size(e), it->last_write_time(e));
  }
  std::sort(stamp.begin(), stamp.end());
  return stamp;
}

struct Cached {
  Stamp stamp;
  std::shared_ptr<const ConstituentModel> model;
};

}  // namespace

std::unique_ptr<tidefile::LineSource> DataDirectory::open(const std::string& name) {
  const std::string path = pathOf(directory_, name);
  std::error_code error;
  if (fs::is_directory(path, error))
    throw DataFileError(path, DataFileError::Failure::open, EISDIR);
  if (fs::exists(path, error) && !fs::is_regular_file(path, error))
    throw DataFileError(path, DataFileError::Failure::open, EINVAL);
  return std::make_unique<tidefile::FileLines>(path);
}

std::unique_ptr<tidefile::LineSource> DataDirectory::openIfPresent(const std::string& name) {
  try {
    return open(name);
  } catch (const DataFileError& e) {
    if (e.failure() == DataFileError::Failure::open && e.errorNumber() == ENOENT) return nullptr;
    throw;
  }
}

namespace {

// The model `read` makes of a directory's files, kept in `cache` while the files stay the same.
template <typename Read>
std::shared_ptr<const ConstituentModel> cachedModel(std::map<std::string, Cached>& cache,
                                                    const std::string& directory, Read read) {
  static std::mutex lock;
  const Stamp stamp = stampOf(directory);
  {
    std::lock_guard<std::mutex> held(lock);
    const auto it = cache.find(directory);
    if (it != cache.end() && it->second.stamp == stamp) return it->second.model;
  }
  DataDirectory files(directory);
  auto model = std::make_shared<const ConstituentModel>(read(files));
  std::lock_guard<std::mutex> held(lock);
  cache[directory] = Cached{stamp, model};
  return model;
}

}  // namespace

std::shared_ptr<const ConstituentModel> openDataSet(const std::string& directory) {
  static std::map<std::string, Cached> cache;
  return cachedModel(cache, directory,
                     [](DataDirectory& files) { return readLibraryConstituentModel(files); });
}

std::shared_ptr<const ConstituentModel> openDataFiles(const std::string& directory) {
  static std::map<std::string, Cached> cache;
  return cachedModel(cache, directory,
                     [](DataDirectory& files) { return readConstituentModel(files); });
}

}  // namespace tide
