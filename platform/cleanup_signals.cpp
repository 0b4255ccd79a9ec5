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

// The signals from outside whose default action ends the process (the real-time ones are
// added at run time: SIGRTMIN is not a constant), and the faults a running instruction
// raises.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGABRT, SIGPIPE, SIGALRM, SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGPOLL, SIGPROF, SIGPWR,  SIGVTALRM};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

// The handler can only reach what is stored beforehand: the names in fixed buffers, each
// marked as in use once it is complete (the ending signals are held off while a slot
// changes), and the dispositions a fault gives back.
char gCleanupPaths[kMaxCleanupFiles][PATH_MAX];
volatile std::sig_atomic_t gCleanupUsed[kMaxCleanupFiles] = {};
const struct sigaction* gSaved = nullptr;

bool isFault(int sig) {
  for (int fault : kFaultSignals)
    if (sig == fault) return true;
  return false;
}

void unlinkRegistered() {
  for (int k = 0; k < kMaxCleanupFiles; ++k)
    if (gCleanupUsed[k]) ::unlink(gCleanupPaths[k]);
}

void onEndingSignal(int sig, siginfo_t* info, void*) {
  unlinkRegistered();
  if (isFault(sig) && info && info->si_code > 0 && gSaved) {
    // Raised by the kernel for the instruction that faulted: with the disposition found
    // (the default, or a sanitizer's report) back in place, it faults again on return.
    ::sigaction(sig, &gSaved[sig], nullptr);
    return;
  }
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

template <typename Each>
void eachEndingSignal(const Each& each) {
  for (int sig : kEndingSignals) each(sig);
#ifdef SIGSTKFLT
  each(SIGSTKFLT);
#endif
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

sigset_t endingSet() {
  sigset_t set;
  sigemptyset(&set);
  eachEndingSignal([&set](int sig) { sigaddset(&set, sig); });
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
  sa.sa_sigaction = onEndingSignal;
  sa.sa_mask = endingSet();
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;  // a fault of an overflowing stack on its own stack
  // A signal sent from outside is taken over only where its default action would end the
  // process: a handler the process set up (a host's timer on SIGALRM) keeps the signal. A
  // fault is taken over whatever handler it has, which gets it back (onEndingSignal).
  auto guard = [&](int sig, bool fault) {
    if (sig <= 0 || sig >= NSIG || set_[sig]) return;
    if (::sigaction(sig, nullptr, &saved_[sig]) != 0) return;
    set_[sig] = true;
    const bool byDefault =
        (saved_[sig].sa_flags & SA_SIGINFO) == 0 && saved_[sig].sa_handler == SIG_DFL;
    if (fault ? saved_[sig].sa_handler != SIG_IGN : byDefault) ::sigaction(sig, &sa, nullptr);
  };
  gSaved = saved_;
  eachEndingSignal([&](int sig) { guard(sig, false); });
  for (int sig : kFaultSignals) guard(sig, true);
  if (::sigaction(SIGXFSZ, nullptr, &saved_[SIGXFSZ]) == 0) {
    set_[SIGXFSZ] = true;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
  }
}

CleanupSignals::~CleanupSignals() {
  for (int sig = 1; sig < NSIG; ++sig)
    if (set_[sig]) ::sigaction(sig, &saved_[sig], nullptr);
  gSaved = nullptr;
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
  // mkostemp writes the final name into the slot itself. The slot is marked only after success, so
  // a failed call leaves it free.
  const int fd = ::mkostemp(name, O_CLOEXEC);
  if (fd < 0) return -1;
  gCleanupUsed[slot] = 1;
  path = name;
  return fd;
}

int renameRegisteredTemporary(const std::string& path, const std::string& target) {
  HoldEndingSignals hold;
  // After a failed rename the file stays registered and a signal still removes it.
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
