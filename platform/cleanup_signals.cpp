#include "platform/cleanup_signals.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace pc {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// The handler can only reach what is stored beforehand: the names in fixed buffers, each
// marked as in use once it is complete (the ending signals are held off while a slot
// changes).
char gCleanupPaths[kMaxCleanupFiles][PATH_MAX];
volatile std::sig_atomic_t gCleanupUsed[kMaxCleanupFiles] = {};

void unlinkRegistered() {
  for (int k = 0; k < kMaxCleanupFiles; ++k)
    if (gCleanupUsed[k]) ::unlink(gCleanupPaths[k]);
}

void onEndingSignal(int sig) {
  unlinkRegistered();
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

sigset_t endingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndingSignals) sigaddset(&set, sig);
  return set;
}

int slotOf(const std::string& path) {
  for (int k = 0; k < kMaxCleanupFiles; ++k)
    if (gCleanupUsed[k] && path == gCleanupPaths[k]) return k;
  return -1;
}

}  // namespace

CleanupSignals::CleanupSignals() {
  struct sigaction sa {};
  sa.sa_handler = onEndingSignal;
  sa.sa_mask = endingSet();
  sa.sa_flags = 0;
  int k = 0;
  for (int sig : kGuardedSignals) {
    struct sigaction& old = saved_[k++];
    ::sigaction(sig, nullptr, &old);
    if (sig == SIGXFSZ) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      ::sigaction(sig, &ignore, nullptr);
    } else if (old.sa_handler != SIG_IGN) {
      ::sigaction(sig, &sa, nullptr);
    }
  }
}

CleanupSignals::~CleanupSignals() {
  int k = 0;
  for (int sig : kGuardedSignals) ::sigaction(sig, &saved_[k++], nullptr);
}

HoldEndingSignals::HoldEndingSignals() {
  const sigset_t set = endingSet();
  ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

HoldEndingSignals::~HoldEndingSignals() {
  ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
}

int makeRegisteredTemporary(std::string& path) {
  if (path.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  HoldEndingSignals hold;
  int slot = 0;
  while (slot < kMaxCleanupFiles && gCleanupUsed[slot]) ++slot;
  if (slot == kMaxCleanupFiles) {
    errno = EMFILE;
    return -1;
  }
  char* name = gCleanupPaths[slot];
  std::memcpy(name, path.c_str(), path.size() + 1);
  const int fd = ::mkostemp(name, O_CLOEXEC);
  if (fd < 0) return -1;
  gCleanupUsed[slot] = 1;
  path = name;
  return fd;
}

int renameRegisteredTemporary(const std::string& path, const std::string& target) {
  HoldEndingSignals hold;
  if (::rename(path.c_str(), target.c_str()) != 0) return errno;
  if (const int slot = slotOf(path); slot >= 0) gCleanupUsed[slot] = 0;
  return 0;
}

void removeRegisteredTemporary(const std::string& path) {
  HoldEndingSignals hold;
  ::unlink(path.c_str());
  if (const int slot = slotOf(path); slot >= 0) gCleanupUsed[slot] = 0;
}

void removeRegisteredTemporaries() {
  HoldEndingSignals hold;
  unlinkRegistered();
  for (int k = 0; k < kMaxCleanupFiles; ++k) gCleanupUsed[k] = 0;
}

}  // namespace pc
