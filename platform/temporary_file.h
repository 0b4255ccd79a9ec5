// A temporary file of the run's own in $TMPDIR (or /tmp): made unique, removed when it
// is dropped, and removed as well when a signal ends the run under CleanupSignals.
#pragma once

#include <string>

namespace pc {

class TemporaryFile {
 public:
  // prefix: the start of the file's name. Throws StartupFailure when no file can be made.
  explicit TemporaryFile(const std::string& prefix);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& path() const { return path_; }
  // The file's bytes as they are now (empty when it cannot be read).
  std::string contents() const;

 private:
  std::string path_;
};

}  // namespace pc
