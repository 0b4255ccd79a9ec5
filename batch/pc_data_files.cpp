#include "batch/pc_data_files.h"

#include "platform/pc_error.h"

namespace lib {

PcDataFile::PcDataFile(pc::Disk& disk, const std::string& directory, const std::string& name)
    : LineSource(directory + "/" + name) {
  std::string found;
  file_ = disk.openDataFile(directory, name, &found);
  setName(found);
  doing_ = "reading " + found;
}

size_t PcDataFile::fill(char* buf, size_t n) {
  try {
    return file_->read(buf, n);
  } catch (pc::RunTimeError& error) {
    error.addDoing(doing_);
    throw;
  }
}

std::unique_ptr<tide::tidefile::LineSource> PcDataDirectory::openIfPresent(
    const std::string& name) {
  try {
    return open(name);
  } catch (const pc::RunTimeError& error) {
    // No file of that name in any letter case; a missing directory still fails.
    if (error.number() == pc::kFileNotFound) return nullptr;
    throw;
  }
}

}  // namespace lib
