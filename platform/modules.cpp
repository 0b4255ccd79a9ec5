#include "platform/modules.h"

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/install_paths.h"
#include "platform/module_interface.h"
#include "platform/pc_error.h"
#include "platform/scripted_backend.h"
#include "platform/signals.h"

namespace pc {

namespace {

// setModuleHost keeps the address of the table it is given, so this one has static storage and
// outlasts any back end.
const BackendHost kHost{&throwIfSignalled, &pendingSignal, &setSignalWakeFd, &screenHistoryText,
                        &loadDefaultPcFont};

std::unique_ptr<Backend> openBackend(const char* module, const std::string& programName,
                                     const std::string& what, const std::string& instead) {
  std::string error;
  auto create =
      reinterpret_cast<CreateBackendFunction>(moduleSymbol(module, kCreateBackendSymbol, error));
  if (!create) throw StartupFailure(what + " (" + error + "); " + instead);
  // The factory returns a raw pointer, and ownership passes to the caller here.
  return std::unique_ptr<Backend>(create(kHost, programName));
}

std::string octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whether group gid is the owner's own: the owner's primary group, of the owner's name, with
// no other member (a user private group, which a umask of 002 makes writable).
bool isPrivateGroup(gid_t gid, uid_t owner) {
  const struct passwd* user = ::getpwuid(owner);
  if (!user || user->pw_gid != gid) return false;
  const std::string name = user->pw_name;
  const struct group* group = ::getgrgid(gid);
  if (!group || name != group->gr_name) return false;
  for (char** member = group->gr_mem; *member; ++member)
    if (name != *member) return false;
  return true;
}

// Why the module file path may not be trusted, or "": the file (its real path, links
// resolved), its folder and every folder above must belong to root or to the user who runs
// the program, and none may be writable by others, nor by its group unless that group is
// its owner's private group (isPrivateGroup), but for a folder above
// the module's own that has the sticky bit (as /tmp), where no one else may replace what
// belongs to the owners checked.
std::string whyNotTrusted(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::string("its real path cannot be found: ") + std::strerror(errno);
  std::string real(resolved);
  ::free(resolved);
  const uid_t user = ::geteuid();
  for (int level = 0;; ++level) {
    struct stat info {};
    if (::lstat(real.c_str(), &info) != 0)
      return real + " cannot be examined: " + std::strerror(errno);
    const char* what = level == 0 ? "the module" : level == 1 ? "its folder" : "the folder";
    if (level == 0 && !S_ISREG(info.st_mode)) return real + " is not a regular file";
    if (info.st_uid != 0 && info.st_uid != user)
      return std::string(what) + " " + real + " belongs to another user (uid " +
             std::to_string(info.st_uid) + ")";
    const bool shared =
        (info.st_mode & S_IWOTH) != 0 ||
        ((info.st_mode & S_IWGRP) != 0 && !isPrivateGroup(info.st_gid, info.st_uid));
    if (shared && !(level >= 2 && (info.st_mode & S_ISVTX)))
      return std::string(what) + " " + real + " may be written by others (mode " +
             octal(info.st_mode) + "), so anyone could plant a module there";
    if (real == "/") return "";
    const size_t slash = real.rfind('/');
    real = slash == 0 ? "/" : real.substr(0, slash);
  }
}

}  // namespace

void* moduleSymbol(const char* module, const char* symbol, std::string& error) {
  std::string whyNone;
  const std::string dir = moduleDirectory(whyNone);
  if (dir.empty()) {
    error = whyNone + ", so " + module + " cannot be found";
    return nullptr;
  }
  const std::string path = dir + module;
  if (::access(path.c_str(), F_OK) != 0) {
    error = std::string(module) + " is not installed (there is no " + path + ")";
    return nullptr;
  }
  // Code that runs as whoever runs the program: none that another user could have put
  // there or could change.
  if (const std::string why = whyNotTrusted(path); !why.empty()) {
    error = path + " is not loaded: " + why;
    return nullptr;
  }
  // Opened once: a second dlopen of the same file only counts up; never closed, as code
  // of it may run until the process ends.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    error = reason ? reason : path + " cannot be loaded";
    return nullptr;
  }
  void* entry = ::dlsym(handle, symbol);
  if (!entry) error = path + " is not of this build (it lacks " + symbol + ")";
  return entry;
}

std::unique_ptr<Backend> openWindowBackend(const std::string& programName) {
  return openBackend(kWindowModule, programName,
                     "there is no display to open a window on: the window back end cannot be used",
                     "run without --window to use the terminal");
}

std::unique_ptr<Backend> openTerminalBackend(const std::string& programName) {
  return openBackend(kTerminalModule, programName, "the terminal back end cannot be used",
                     "run with --script instead");
}

}  // namespace pc
