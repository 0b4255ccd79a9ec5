/*
 * Owns a uniquely named file by its path alone: the constructor closes the descriptor at once, and
 * the destructor removes the file.
 */
#include "platform/temporary_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cleanup_signals.h"
#include "platform/pc_error.h"

namespace pc {

TemporaryFile::TemporaryFile(const std::string& prefix) {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the file would land in the root directory.
  const std::string directory = dir && *dir ? dir : "/tmp";
  path_ = directory + "/" + prefix + "-XXXXXX";
  const int fd = makeRegisteredTemporary(path_);
  if (fd < 0)
    throw StartupFailure("cannot make a temporary file in " + directory + ": " +
                         std::strerror(errno));
  ::close(fd);
}

TemporaryFile::~TemporaryFile() {
  removeRegisteredTemporary(path_);
}

// Opens the path afresh on each call, so it sees bytes written since the last one.
std::string TemporaryFile::contents() const {
  std::string bytes;
  FILE* f = std::fopen(path_.c_str(), "rb");
  if (!f) return bytes;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

}  // namespace pc
