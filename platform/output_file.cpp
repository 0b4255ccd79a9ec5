#include "platform/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/cleanup_signals.h"
#include "platform/disk.h"

namespace pc {

namespace {

std::string failure(const std::string& path, int err) {
  return "cannot write " + path + ": " + std::strerror(err);
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Where path leads: the symbolic links followed one by one to a name that is not a link
// (it may not exist yet). viaDescriptor is set when a step goes through /proc or /dev/fd,
// whose links stand for open descriptors rather than names. 0 or the errno of a failure.
int followLinks(const std::string& path, std::string& final, bool& viaDescriptor) {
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
    char target[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
    if (n < 0) return errno;
    if (static_cast<size_t>(n) == sizeof target) return ENAMETOOLONG;
    const std::string link(target, static_cast<size_t>(n));
    p = link.front() == '/' ? link : directoryOf(p) + "/" + link;
  }
  return ELOOP;
}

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

bool rewriteInPlace(const std::string& path, std::string_view bytes, std::string& reason) {
  HoldEndingSignals hold;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = failure(path, errno);
    return false;
  }
  struct stat info {};
  int err = ::fstat(fd, &info) == 0 ? 0 : errno;
  if (err == 0 && bytes.size() > static_cast<size_t>(info.st_size)) {
    // Reserve the space first, so that a refusal leaves the file as it was. A file
    // system that cannot reserve says EOPNOTSUPP (or EINVAL): the write itself tells.
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
      err = reserved;
      [[maybe_unused]] const int back = ::ftruncate(fd, info.st_size);
    }
  }
  size_t done = 0;
  while (err == 0 && done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
  err = closeKeepingError(fd, err);
  if (err != 0) {
    reason = failure(path, err) + (done > 0 ? " (the file is left incomplete)" : "");
    return false;
  }
  return true;
}

bool writeDirectly(const std::string& path, std::string_view bytes, std::string& reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = failure(path, errno);
    return false;
  }
  const int err = closeKeepingError(fd, writeAll(fd, bytes) ? 0 : errno);
  if (err != 0) {
    reason = failure(path, err);
    return false;
  }
  return true;
}

// What checkOutputPath finds: the kind of writing path needs.
enum class Way { replace, inPlace, direct };

bool plan(const std::string& path, const std::vector<std::string>& inputs, Way& way,
          std::string& final, struct stat& old, bool& exists, std::string& reason) {
  bool viaDescriptor = false;
  if (const int err = followLinks(path, final, viaDescriptor); err != 0) {
    reason = failure(path, err);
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
    way = Way::replace;
    return true;
  }
  if (S_ISDIR(old.st_mode)) {
    reason = failure(path, EISDIR);
    return false;
  }
  for (const std::string& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == old.st_dev && in.st_ino == old.st_ino) {
      reason = "cannot write " + path + ": it is " + input +
               ", a data file this run reads; nothing written";
      return false;
    }
  }
  if (!S_ISREG(old.st_mode))
    way = Way::direct;
  else if (viaDescriptor || old.st_nlink > 1)
    way = Way::inPlace;
  else
    way = Way::replace;
  return true;
}

}  // namespace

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
      return rewriteInPlace(path, bytes, reason);
    case Way::direct:
      return writeDirectly(path, bytes, reason);
  }
  return false;
}

bool writeStandardOutput(std::string_view bytes, std::string& reason) {
  if (writeAll(1, bytes)) return true;
  reason = std::string("cannot write standard output: ") + std::strerror(errno);
  return false;
}

}  // namespace pc
