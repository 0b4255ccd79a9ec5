// The data files as the PC's disk opens them, for the core's readers: a name that differs
// only in letter case is found, only regular files are read, and failures are the PC's
// run-time errors, saying "reading DIRECTORY/NAME" (the name as found).
#pragma once

#include <memory>
#include <string>

#include "helixor/core/constituents/tide_file_reader.h"
#include "platform/disk.h"

namespace lib {

// Records of the file `name` in `directory` on the PC's disk, read a block at a time (see
// pc::Disk::openDataFile). Failures raise pc::RunTimeError with the PC error number.
class PcDataFile : public tide::tidefile::LineSource {
 public:
  PcDataFile(pc::Disk& disk, const std::string& directory, const std::string& name);

 protected:
  size_t fill(char* buf, size_t n) override;

 private:
  std::unique_ptr<pc::DiskFile> file_;
  std::string doing_;
};

// The files of one data directory on the PC's disk.
class PcDataDirectory : public tide::tidefile::DataFiles {
 public:
  PcDataDirectory(pc::Disk& disk, std::string directory)
      : disk_(disk), directory_(std::move(directory)) {}
  std::unique_ptr<tide::tidefile::LineSource> open(const std::string& name) override {
    return std::make_unique<PcDataFile>(disk_, directory_, name);
  }
  std::unique_ptr<tide::tidefile::LineSource> openIfPresent(const std::string& name) override;

 private:
  pc::Disk& disk_;
  std::string directory_;
};

}  // namespace lib
