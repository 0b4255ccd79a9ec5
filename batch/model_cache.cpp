#include "batch/model_cache.h"

#include "batch/pc_data_files.h"

namespace lib {

namespace {

// The identity of the file the disk opens for name in directory; false when the disk does
// not know it as a file of the host (an in-memory disk): then it is read every time.
bool identityOf(pc::Disk& disk, const std::string& directory, const std::string& name,
                pc::FileIdentity& identity, std::string& found) {
  disk.openDataFile(directory, name, &found);
  return pc::fileIdentity(found, identity);
}

}  // namespace

CachedModel ModelCache::modelOf(pc::Disk& disk, const std::string& directory) {
  Entry now;
  const bool known =
      identityOf(disk, directory, "TIDE3X.DAT", now.main, now.cached.mainPath) &&
      identityOf(disk, directory, "TIDE3Y.DAT", now.compound, now.cached.compoundPath);
  std::lock_guard<std::mutex> lock(mutex_);
  if (known) {
    auto it = entries_.find(directory);
    if (it != entries_.end() && it->second.main == now.main && it->second.compound == now.compound)
      return it->second.cached;
  }
  PcDataDirectory files(disk, directory);
  now.cached.model =
      std::make_shared<const tide::ConstituentModel>(tide::readConstituentModel(files));
  ++reads_;
  if (known) entries_[directory] = now;
  return now.cached;
}

}  // namespace lib
