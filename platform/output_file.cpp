#include "platform/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/cleanup_signals.h"
#include "platform/disk.h"

namespace pc {

namespace {

std::string failure(const std::string& path, int err) {
  return "cannot write " + path + ": " + std::strerror(err);
}

// Works on the text alone: "a/b/c" gives "a/b", "/x" gives "/" and a bare "x" gives ".".
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's rule for links in a world-writable sticky folder such as /tmp (its
// protected_symlinks): a link there is followed only when its owner is the one who follows
// it or the folder's owner, since anyone may plant one. "" when link (of owner) may be
// followed, else why not in words.
std::string whyNotFollowed(const std::string& link, uid_t owner) {
  const std::string folder = directoryOf(link);
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0) return "";
  const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  if (!shared || owner == ::geteuid() || owner == dir.st_uid) return "";
  return link + " is a symbolic link that another user (uid " + std::to_string(owner) +
         ") owns in the world-writable sticky folder " + folder +
         ", and such a link is not followed (as the system itself does not follow it)";
}

// Where path leads: the symbolic links followed one by one to a name that is not a link
// (it may not exist yet). viaDescriptor is set when a step goes through /proc or /dev/fd,
// whose links stand for open descriptors rather than names. 0 or the errno of a failure;
// EACCES with why in words for a link of another user in a shared sticky folder.
int followLinks(const std::string& path, std::string& final, bool& viaDescriptor,
                std::string& why) {
  std::string p = path;
  viaDescriptor = false;
  for (int hops = 0; hops <= 40; ++hops) {
    if (startsWith(p, "/proc/") || startsWith(p, "/dev/fd/")) viaDescriptor = true;
    struct stat info {};
    if (::lstat(p.c_str(), &info) != 0) {
      if (errno != ENOENT) return errno;
      final = p;
      return 0;
    }
    if (!S_ISLNK(info.st_mode)) {
      final = p;
      return 0;
    }
    why = whyNotFollowed(p, info.st_uid);
    if (!why.empty()) return EACCES;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
    if (n < 0) return errno;
    if (static_cast<size_t>(n) == sizeof target) return ENAMETOOLONG;
    const std::string link(target, static_cast<size_t>(n));
    p = link.front() == '/' ? link : directoryOf(p) + "/" + link;
  }
  return ELOOP;
}

// On false, errno still holds the failure for the caller to read. A short write is no failure: the
// rest goes out in the next round.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Closes fd; the errno of the first failure (given, or of the close), or 0.
int closeKeepingError(int fd, int err) {
  const int closed = ::close(fd) == 0 ? 0 : errno;
  return err != 0 ? err : closed;
}

// Owner, mode and content are set on the temporary file, and only after fsync and close succeed
// does the rename touch final, so an earlier failure leaves the old file alone. The temporary file
// sits in final's directory because rename works only within one file system.
bool replaceFile(const std::string& path, const std::string& final, const struct stat* old,
                 std::string_view bytes, std::string& reason) {
  std::string temporary = directoryOf(final) + "/.batch-output-XXXXXX";
  const int fd = makeRegisteredTemporary(temporary);
  if (fd < 0) {
    reason = failure(path, errno);
    return false;
  }
  if (old) {
    // The owner first: a change of owner clears the set-ID bits that the mode then sets.
    if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
      [[maybe_unused]] const int owned = ::fchown(fd, old->st_uid, old->st_gid);
    }
    ::fchmod(fd, old->st_mode & 07777);
  } else {
    ::fchmod(fd, 0666 & ~currentUmask());  // mkstemp gives the owner alone
  }
  // The && stops at the first failing call, so errno belongs to that one. Without fsync before the
  // rename, the new name could point to data not yet on disk.
  int err = writeAll(fd, bytes) && ::fsync(fd) == 0 ? 0 : errno;
  err = closeKeepingError(fd, err);
  if (err == 0) err = renameRegisteredTemporary(temporary, final);
  if (err != 0) {
    removeRegisteredTemporary(temporary);
    reason = failure(path, err);
    return false;
  }
  return true;
}

// The bytes of an output: in memory, or the first size bytes of the file fd (a spool).
struct Source {
  // An fd below 0 selects bytes; otherwise fd and size count and bytes is ignored.
  std::string_view bytes = {};
  int fd = -1;
  size_t size = 0;

  size_t length() const { return fd < 0 ? bytes.size() : size; }
  // Calls put(piece) for the bytes from offset on, in pieces; 0 or the first errno.
  template <typename Put>
  int each(size_t offset, const Put& put) const {
    if (fd < 0) return put(bytes.substr(std::min(offset, bytes.size())));
    char buffer[65536];
    while (offset < size) {
      // pread ignores the descriptor's position, so a spool just written is read from its start
      // without a seek. With full reads, a size of 150000 comes as 65536, 65536 and 18928 bytes.
      const ssize_t n =
          ::pread(fd, buffer, std::min(sizeof buffer, size - offset), static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return n < 0 ? errno : EIO;
      if (const int err = put(std::string_view(buffer, static_cast<size_t>(n))); err != 0)
        return err;
      offset += static_cast<size_t>(n);
    }
    return 0;
  }
};

int writeSource(int fd, const Source& source) {
  return source.each(0, [fd](std::string_view piece) { return writeAll(fd, piece) ? 0 : errno; });
}

bool rewriteInPlace(const std::string& path, const Source& source, std::string& reason) {
  HoldEndingSignals hold;
  const size_t length = source.length();
  // Without O_TRUNC, since the old content must outlast a refused reservation. path is opened
  // rather than final, because the text of a link under /proc need not be a name that can be
  // opened.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = failure(path, errno);
    return false;
  }
  struct stat info {};
  int err = ::fstat(fd, &info) == 0 ? 0 : errno;
  if (err == 0 && length > static_cast<size_t>(info.st_size)) {
    // Reserve the space first, so that a refusal leaves the file as it was. A file
    // system that cannot reserve says EOPNOTSUPP (or EINVAL): the write itself tells.
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(length));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
      err = reserved;
      [[maybe_unused]] const int back = ::ftruncate(fd, info.st_size);
    }
  }
  size_t done = 0;
  if (err == 0)
    err = source.each(0, [&](std::string_view piece) {
      while (!piece.empty()) {
        const ssize_t n = ::pwrite(fd, piece.data(), piece.size(), static_cast<off_t>(done));
        if (n < 0 && errno != EINTR) return errno;
        if (n > 0) {
          done += static_cast<size_t>(n);
          piece.remove_prefix(static_cast<size_t>(n));
        }
      }
      return 0;
    });
  // Drops the old tail: 400 bytes written over a file of 1000 leave its length at 1000 until this
  // cut.
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(length)) != 0) err = errno;
  // EINVAL and EROFS from fsync mean that the file does not support syncing, not that data was
  // lost.
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  err = closeKeepingError(fd, err);
  if (err != 0) {
    reason = failure(path, err) + (done > 0 ? " (the file is left incomplete)" : "");
    return false;
  }
  return true;
}

bool writeDirectly(const std::string& path, const Source& source, std::string& reason) {
  // Opening a FIFO waits here for a reader; O_NOCTTY keeps a terminal from becoming the
  // controlling one.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = failure(path, errno);
    return false;
  }
  const int err = closeKeepingError(fd, writeSource(fd, source));
  if (err != 0) {
    reason = failure(path, err);
    return false;
  }
  return true;
}

// What checkOutputPath finds: the kind of writing path needs.
enum class Way { replace, inPlace, direct, standardOutput };

bool sameFolder(const std::string& a, const std::string& b) {
  struct stat x {};
  struct stat y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

// Whether final (where path leads; old its file when exists) is one of the run's inputs:
// the same file, or a name beside one that the data files' reading, which takes any letter
// case, would take for it. "" or why in words.
std::string inputConflict(const std::string& path, const std::string& final, const struct stat& old,
                          bool exists, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    struct stat in {};
    if (exists && ::stat(input.c_str(), &in) == 0 && in.st_dev == old.st_dev &&
        in.st_ino == old.st_ino)
      return "cannot write " + path + ": it is " + input +
             ", a data file this run reads; nothing written";
  }
  for (const std::string& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) != 0 || !S_ISREG(in.st_mode) ||
        !sameNameIgnoringCase(baseNameOf(final), baseNameOf(input)) ||
        !sameFolder(directoryOf(final), directoryOf(input)))
      continue;
    return "cannot write " + path + ": its name differs only in letter case from " + input +
           ", a data file this run reads, and later runs would read it in its place; nothing "
           "written";
  }
  return "";
}

// Whether the file that fstat-like info describes is the process's standard output.
bool isStandardOutput(const struct stat& info) {
  struct stat out {};
  return ::fstat(1, &out) == 0 && out.st_dev == info.st_dev && out.st_ino == info.st_ino;
}

bool plan(const std::string& path, const std::vector<std::string>& inputs, Way& way,
          std::string& final, struct stat& old, bool& exists, std::string& reason) {
  bool viaDescriptor = false;
  std::string why;
  if (const int err = followLinks(path, final, viaDescriptor, why); err != 0) {
    reason = why.empty() ? failure(path, err) : "cannot write " + path + ": " + why;
    return false;
  }
  exists = ::stat(path.c_str(), &old) == 0;
  if (!exists) {
    // A new file (or one a dangling link names): its directory must be there.
    const int err = errno;
    struct stat dir {};
    if (err != ENOENT || viaDescriptor) {
      reason = failure(path, err);
      return false;
    }
    if (::stat(directoryOf(final).c_str(), &dir) != 0) {
      reason = failure(path, errno);
      return false;
    }
    if (!S_ISDIR(dir.st_mode)) {
      reason = failure(path, ENOTDIR);
      return false;
    }
    reason = inputConflict(path, final, old, exists, inputs);
    if (!reason.empty()) return false;
    way = Way::replace;
    return true;
  }
  if (S_ISDIR(old.st_mode)) {
    reason = failure(path, EISDIR);
    return false;
  }
  reason = inputConflict(path, final, old, exists, inputs);
  if (!reason.empty()) return false;
  if (isStandardOutput(old))
    way = Way::standardOutput;  // written where the process writes it, at its offset
  else if (!S_ISREG(old.st_mode))
    way = Way::direct;
  else if (viaDescriptor || old.st_nlink > 1)
    way = Way::inPlace;
  else
    way = Way::replace;
  return true;
}

}  // namespace

// An empty directory stands for the root: "/" is listed, and each path comes out as "/" plus the
// name.
std::vector<std::string> filesNamedIgnoringCase(const std::string& directory,
                                                const std::string& name) {
  std::vector<std::string> paths;
  HostDisk disk;
  for (const std::string& other : disk.list(directory.empty() ? "/" : directory))
    if (sameNameIgnoringCase(other, name)) paths.push_back(directory + "/" + other);
  return paths;
}

bool checkOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& reason) {
  Way way;
  std::string final;
  struct stat old {};
  bool exists = false;
  return plan(path, inputs, way, final, old, exists, reason);
}

bool sameDestination(const std::string& a, const std::string& b) {
  std::string finalA, finalB, why;
  bool viaA = false, viaB = false;
  if (followLinks(a, finalA, viaA, why) != 0 || followLinks(b, finalB, viaB, why) != 0)
    return false;
  struct stat x {};
  struct stat y {};
  if (::stat(finalA.c_str(), &x) == 0 && ::stat(finalB.c_str(), &y) == 0)
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  return baseNameOf(finalA) == baseNameOf(finalB) &&
         sameFolder(directoryOf(finalA), directoryOf(finalB));
}

bool writeOutputFile(const std::string& path, std::string_view bytes,
                     const std::vector<std::string>& inputs, std::string& reason) {
  Way way;
  std::string final;
  struct stat old {};
  bool exists = false;
  if (!plan(path, inputs, way, final, old, exists, reason)) return false;
  switch (way) {
    case Way::replace:
      return replaceFile(path, final, exists ? &old : nullptr, bytes, reason);
    case Way::inPlace:
      return rewriteInPlace(path, Source{.bytes = bytes}, reason);
    case Way::direct:
      return writeDirectly(path, Source{.bytes = bytes}, reason);
    case Way::standardOutput:
      if (writeAll(1, bytes)) return true;
      reason = failure(path, errno);
      return false;
  }
  return false;
}

bool writeStandardOutput(std::string_view bytes, std::string& reason) {
  if (writeAll(1, bytes)) return true;
  reason = std::string("cannot write standard output: ") + std::strerror(errno);
  return false;
}

// The way of an OutputSpool: replace as writeOutputFile does, copy the spool to the
// destination (in place or directly), or stream the pieces to standard output as they come.
namespace {
constexpr int kSpoolReplace = 0, kSpoolInPlace = 1, kSpoolDirect = 2, kSpoolStandardOutput = 3;
}

OutputSpool::~OutputSpool() {
  drop();
}

void OutputSpool::drop() {
  if (fd_ >= 0 && way_ != kSpoolStandardOutput) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) removeRegisteredTemporary(temporary_);
  temporary_.clear();
}

bool OutputSpool::streams() const {
  return fd_ >= 0 && way_ == kSpoolStandardOutput;
}

std::string OutputSpool::name() const {
  return path_.empty() ? "standard output" : path_;
}

bool OutputSpool::open(const std::string& path, const std::vector<std::string>& inputs,
                       std::string& reason) {
  drop();
  path_ = path;
  size_ = 0;
  std::string directory;
  struct stat old {};
  bool exists = false;
  if (path.empty()) {
    way_ = kSpoolStandardOutput;
  } else {
    Way way;
    if (!plan(path, inputs, way, final_, old, exists, reason)) return false;
    way_ = way == Way::replace          ? kSpoolReplace
           : way == Way::inPlace        ? kSpoolInPlace
           : way == Way::standardOutput ? kSpoolStandardOutput
                                        : kSpoolDirect;
  }
  if (way_ == kSpoolStandardOutput) {
    // Not a file that can be replaced: the pieces go out as they come.
    fd_ = 1;
    return true;
  }
  if (way_ == kSpoolReplace) {
    directory = directoryOf(final_);
  } else {
    const char* dir = std::getenv("TMPDIR");
    directory = dir && *dir ? dir : "/tmp";
  }
  temporary_ = directory + "/.batch-output-XXXXXX";
  fd_ = makeRegisteredTemporary(temporary_);
  if (fd_ < 0) {
    const int err = errno;
    temporary_.clear();
    reason = failure(name(), err) +
             (way_ == kSpoolReplace ? "" : " (making its temporary file in " + directory + ")");
    return false;
  }
  if (way_ == kSpoolReplace) {
    if (exists) {
      // The owner first: a change of owner clears the set-ID bits that the mode then sets.
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] const int owned = ::fchown(fd_, old.st_uid, old.st_gid);
      }
      ::fchmod(fd_, old.st_mode & 07777);
    } else {
      ::fchmod(fd_, 0666 & ~currentUmask());  // mkstemp gives the owner alone
    }
  }
  return true;
}

bool OutputSpool::write(std::string_view bytes, std::string& reason) {
  if (fd_ < 0) {
    reason = failure(name(), EBADF);
    return false;
  }
  if (!writeAll(fd_, bytes)) {
    const int err = errno;
    reason = failure(name(), err) + (way_ == kSpoolReplace || way_ == kSpoolStandardOutput
                                         ? ""
                                         : " (in its temporary file " + temporary_ + ")");
    drop();
    return false;
  }
  size_ += static_cast<long long>(bytes.size());
  return true;
}

bool OutputSpool::finish(std::string& reason) {
  if (fd_ < 0) {
    reason = failure(name(), EBADF);
    return false;
  }
  bool done = false;
  if (way_ == kSpoolStandardOutput) {
    done = true;
  } else if (way_ == kSpoolReplace) {
    int err = ::fsync(fd_) == 0 ? 0 : errno;
    err = closeKeepingError(fd_, err);
    fd_ = -1;
    if (err == 0) err = renameRegisteredTemporary(temporary_, final_);
    if (err == 0) {
      temporary_.clear();
      return true;
    }
    reason = failure(path_, err);
  } else {
    const Source spool{.fd = fd_, .size = static_cast<size_t>(size_)};
    if (way_ == kSpoolInPlace)
      done = rewriteInPlace(path_, spool, reason);
    else
      done = writeDirectly(path_, spool, reason);
  }
  drop();
  return done;
}

}  // namespace pc
