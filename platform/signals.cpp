/*
 * Turns asynchronous signals into exceptions thrown where the program can unwind. The handler
 * stores the signal number in one flag and pokes the wake descriptor if there is one;
 * throwIfSignalled later takes the number out and throws it. waitForInput keeps the signals
 * blocked from its check of that flag until ppoll sleeps.
 */
#include "platform/signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace pc {

namespace {

volatile std::sig_atomic_t gSignal = 0;
volatile std::sig_atomic_t gWakeFd = -1;

void onSignal(int sig) {
  // The first signal wins: a SIGTERM that comes while SIGINT is pending does not replace it.
  if (gSignal == 0) gSignal = sig;
  if (const int fd = gWakeFd; fd >= 0) {
    // write can change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
    errno = saved;
  }
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void setHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read, write or open returns with EINTR
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void catchRunSignals(bool pipeEndsRun) {
  for (int sig : kEndingSignals) setHandler(sig, onSignal);
  setHandler(SIGPIPE, pipeEndsRun ? onSignal : SIG_IGN);
  setHandler(SIGXFSZ, SIG_IGN);
}

void defaultRunSignals() {
  for (int sig : kEndingSignals) setHandler(sig, SIG_DFL);
  setHandler(SIGPIPE, SIG_DFL);
  setHandler(SIGXFSZ, SIG_DFL);
}

void setSignalWakeFd(int fd) {
  gWakeFd = fd;
}

int pendingSignal() {
  return gSignal;
}

void throwIfSignalled() {
  if (int sig = gSignal; sig != 0) {
    // Cleared before the throw, so one signal gives one exception.
    gSignal = 0;
    throw Interrupted(sig);
  }
}

void clearPendingSignal() {
  gSignal = 0;
}

void forgetOwnPipeSignal() {
  if (gSignal == SIGPIPE) gSignal = 0;
}

void reraiseSignal(int sig) {
#ifdef __SANITIZE_ADDRESS__
  // A process ended by a signal skips LeakSanitizer's check at exit: it is done here.
  __lsan_do_leak_check();
#endif
  setHandler(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  // A blocked signal would only be left pending by raise.
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

}  // namespace pc

namespace pc {

bool waitForInput(int fd, int timeoutMs) {
  sigset_t ending, old;
  sigemptyset(&ending);
  for (int sig : kEndingSignals) sigaddset(&ending, sig);
  sigaddset(&ending, SIGPIPE);
  for (;;) {
    sigprocmask(SIG_BLOCK, &ending, &old);
    if (pendingSignal() != 0) {
      // The old mask goes back before the throw, or the signals would stay blocked after it.
      sigprocmask(SIG_SETMASK, &old, nullptr);
      throwIfSignalled();
    }
    pollfd p{fd, POLLIN, 0};
    // 1500 ms becomes 1 s and 500000000 ns. A retry after EINTR starts with the full limit again.
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    // ppoll lets the signals in only while it waits.
    int ready = ::ppoll(&p, 1, timeoutMs >= 0 ? &limit : nullptr, &old);
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // let the read report it
    throwIfSignalled();
  }
}

}  // namespace pc
