// The constituent model of a data directory kept between cases: read once from the PC's
// disk and again only when TIDE3X.DAT or TIDE3Y.DAT is no longer the same file (device,
// inode, size or modification time changed). For the library path (many cases per call,
// the module); the dialogue reads its files in every case, as the PC did.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "helixor/core/constituents/constituent_model.h"
#include "platform/disk.h"
#include "platform/file_identity.h"

namespace lib {

// A directory's model with the paths of the two files it was read from (as found).
struct CachedModel {
  std::shared_ptr<const tide::ConstituentModel> model;
  std::string mainPath, compoundPath;
};

class ModelCache {
 public:
  // The model of the data files in directory on disk. Opening or reading fails with the
  // PC's run-time errors (as lib::PcDataFile), a damaged file with the core's
  // DataFileDamaged. Safe to call from several threads.
  CachedModel modelOf(pc::Disk& disk, const std::string& directory);
  // How many times the files were read (for tests and benchmarks).
  int reads() const { return reads_; }

 private:
  struct Entry {
    pc::FileIdentity main, compound;
    CachedModel cached;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  int reads_ = 0;
};

}  // namespace lib
