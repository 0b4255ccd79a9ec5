// Opening a data set: the constituent model of a directory's data files, read once and
// again only when one of its files changes, for every front end (the batch commands, the
// module, a service) to share.
#pragma once

#include <memory>
#include <string>

#include "helixor/core/constituents/constituent_model.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"

namespace tide {

// The files of one directory, each found by its name or, where no file has that exact name,
// by the one name that differs from it only in letter case (data copied from a PC keeps
// its capitals: "TIDE3X.DAT" for "tide3x.dat"). Only regular files are opened.
class DataDirectory : public tidefile::DataFiles {
 public:
  explicit DataDirectory(std::string directory) : directory_(std::move(directory)) {}
  std::unique_ptr<tidefile::LineSource> open(const std::string& name) override;
  std::unique_ptr<tidefile::LineSource> openIfPresent(const std::string& name) override;
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

// The constituent model (readLibraryConstituentModel) of the data files in `directory`.
// The models are kept, one a directory, and a directory's files are read again when a file
// of it has changed (its size or time of last change), was added or was removed. Safe to call
// from several threads. Throws what the readers throw (DataFileError, DataFileDamaged).
std::shared_ptr<const ConstituentModel> openDataSet(const std::string& directory);

// The model of the data files alone (readConstituentModel: TIDE3X.DAT and TIDE3Y.DAT, in
// their own order and no library file), kept and read again in the same way: the rows of
// the arguments table.
std::shared_ptr<const ConstituentModel> openDataFiles(const std::string& directory);

}  // namespace tide
