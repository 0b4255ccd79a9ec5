/*
 * Gives access to files through the Disk interface, with HostDisk working on the real file system
 * and MemoryDisk on maps held in memory. openDataFile is shared by both: it tries the exact name
 * through openRegular, then searches list() for a name that differs only in case. The openRegular
 * methods return error numbers, which openDataFile turns into a RunTimeError, while makeDirectory
 * and writeNewFile return errno values or 0.
 */
#include "platform/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/pc_error.h"
#include "platform/signals.h"

namespace pc {

namespace {

// The directory part of a path for listing; "" stands for the root, as "\NAME" did.
std::string listedDirectory(const std::string& directory) {
  return directory.empty() ? "/" : directory;
}

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

class HostFile final : public DiskFile {
 public:
  // Takes over the descriptor and closes it when destroyed.
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override { ::close(fd_); }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Returns 0 at the end of the file and may return fewer than n bytes before it. A read
  // interrupted by a signal is retried unless throwIfSignalled ends it by throwing.
  size_t read(char* buf, size_t n) override {
    // A long file is read to its end only while no signal asks the run to end.
    throwIfSignalled();
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return static_cast<size_t>(got);
      if (errno != EINTR) throw RunTimeError(fileReadErrorNumber(errno));
      throwIfSignalled();
    }
  }

 private:
  int fd_;
};

class MemoryFile final : public DiskFile {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t read(char* buf, size_t n) override {
    // pos_ never passes the size, so the subtraction cannot wrap; at the end k is 0.
    size_t k = std::min(n, bytes_.size() - pos_);
    bytes_.copy(buf, k, pos_);
    pos_ += k;
    return k;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace

// Folds only the letters A to Z; other bytes, those of accented UTF-8 letters included, must be
// equal.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (asciiLower(a[k]) != asciiLower(b[k])) return false;
  return true;
}

std::unique_ptr<DiskFile> Disk::openDataFile(const std::string& directory, const std::string& name,
                                             std::string* foundPath) {
  std::unique_ptr<DiskFile> file;
  std::string path = directory + "/" + name;
  int err = openRegular(path, file);
  // Only a missing file starts the search. An exact name that exists but cannot be opened is
  // reported as it is, even if another spelling would open.
  if (err == kFileNotFound) {
    const std::string listed = listedDirectory(directory);
    // list() gives byte order, so the choice among several matches does not depend on
    // the order the file system keeps.
    for (const std::string& other : list(listed)) {
      // The first match decides, whether it opens or not. Capitals sort first in byte order, so
      // for "tide.dat" the file "TIDE.DAT" is preferred to "Tide.dat".
      if (other != name && sameNameIgnoringCase(other, name)) {
        path = directory + "/" + other;
        err = openRegular(path, file);
        break;
      }
    }
    // Tells a missing directory from a missing file, which an empty listing alone cannot do.
    if (err == kFileNotFound && !isDirectory(listed)) err = kPathNotFound;
  }
  // By now path may be the other spelling, so the message names the file that was really tried.
  // foundPath is left untouched on failure.
  if (err != 0) throw RunTimeError(err, "reading " + path);
  if (foundPath) *foundPath = path;
  return file;
}

int HostDisk::openRegular(const std::string& path, std::unique_ptr<DiskFile>& file) {
  // O_NONBLOCK: a FIFO named like a data file must not hold the open for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fileOpenErrorNumber(errno);
  struct stat info {};
  // The check is made on the open descriptor, so it concerns the very file that will be read, even
  // if the path is changed meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return kPathFileAccessError;
  }
  // The flag was needed for the open alone; reads go back to blocking mode.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file = std::make_unique<HostFile>(fd);
  return 0;
}

std::vector<std::string> HostDisk::list(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory.c_str());
  // A directory that cannot be opened looks like an empty one to the caller.
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string n = entry->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool HostDisk::isDirectory(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as one.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int HostDisk::makeDirectory(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

// Creates the file or fails with EEXIST, even when the name is a dangling link. On any later error
// the partial file is removed, so a caller finds the whole content or no new file.
int HostDisk::writeNewFile(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // An interruption without a pending signal is retried. With one pending, the write is given
      // up with EINTR so that the run can end.
      if (errno == EINTR && pendingSignal() == 0) continue;
      err = errno;
      break;
    }
    // write may accept only part of the data; the loop goes on from there.
    done += static_cast<size_t>(n);
  }
  // Some errors show up only at close, so its result counts too, but an earlier write error is
  // kept.
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) ::unlink(path.c_str());  // the file is the one made here: O_EXCL
  return err;
}

namespace {

// Makes one key out of equivalent spellings: "a//b/" becomes "a/b", while the root "/" stays. Dots
// are not resolved, so "./a" and "a" are different keys.
std::string folded(const std::string& path) {
  std::string out;
  for (char c : path)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// "a/b" gives "a", "/a" gives "/" and a bare "a" gives ".", which isDirectory accepts without an
// entry.
std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void MemoryDisk::addFile(const std::string& path, std::string bytes) {
  files_[folded(path)] = std::move(bytes);
}

void MemoryDisk::addDirectory(const std::string& path) {
  directories_.insert(folded(path));
}

void MemoryDisk::addSpecial(const std::string& path) {
  specials_.insert(folded(path));
}

bool MemoryDisk::hasFile(const std::string& path) const {
  return files_.count(folded(path)) > 0;
}

std::string MemoryDisk::contents(const std::string& path) const {
  auto it = files_.find(folded(path));
  return it == files_.end() ? std::string() : it->second;
}

std::vector<std::string> MemoryDisk::list(const std::string& directory) {
  std::set<std::string> names;
  const std::string dir = folded(directory);
  auto add = [&](const std::string& path) {
    // The first test keeps "/" and "." from being listed inside themselves, since each is its own
    // parent. Without a slash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole
    // name.
    if (path != dir && parentOf(path) == dir) names.insert(path.substr(path.rfind('/') + 1));
  };
  for (const auto& [path, bytes] : files_) add(path);
  for (const std::string& path : directories_) add(path);
  for (const std::string& path : specials_) add(path);
  // The set delivers the names sorted and without duplicates, in the byte order that openDataFile
  // relies on.
  return {names.begin(), names.end()};
}

bool MemoryDisk::isDirectory(const std::string& path) {
  return directories_.count(folded(path)) > 0 || folded(path) == ".";
}

int MemoryDisk::makeDirectory(const std::string& path) {
  const std::string p = folded(path);
  // Files, directories and special entries share one name space, so a name taken by any of them is
  // refused, as on a real disk.
  if (files_.count(p) || directories_.count(p) || specials_.count(p)) return EEXIST;
  if (!isDirectory(parentOf(p))) return ENOENT;
  directories_.insert(p);
  return 0;
}

int MemoryDisk::writeNewFile(const std::string& path, std::string_view bytes) {
  const std::string p = folded(path);
  if (files_.count(p) || directories_.count(p) || specials_.count(p)) return EEXIST;
  if (!isDirectory(parentOf(p))) return ENOENT;
  files_[p] = std::string(bytes);
  return 0;
}

int MemoryDisk::openRegular(const std::string& path, std::unique_ptr<DiskFile>& file) {
  const std::string p = folded(path);
  if (directories_.count(p) || specials_.count(p)) return kPathFileAccessError;
  auto it = files_.find(p);
  // A path below something that is itself a file, such as "a/b" where "a" is a file, is a wrong
  // path, not a missing file.
  if (it == files_.end()) return files_.count(parentOf(p)) ? kPathNotFound : kFileNotFound;
  // The reader gets its own copy of the bytes, so later changes to the entry do not affect it.
  file = std::make_unique<MemoryFile>(it->second);
  return 0;
}

}  // namespace pc
