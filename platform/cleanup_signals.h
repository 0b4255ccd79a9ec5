// Temporary files that a signal must not leave behind. While a CleanupSignals guard
// lives, every signal whose default action ends the process (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGALRM, SIGXCPU, SIGUSR1, SIGUSR2, SIGABRT, the real-time signals,
// the faults SIGSEGV, SIGBUS, SIGFPE, SIGILL, ...) removes every registered temporary file
// and then ends the process by that signal as it would have; SIGXFSZ is ignored, so a
// write beyond the file-size limit fails with EFBIG instead of killing the process.
#pragma once

#include <signal.h>

#include <string>

namespace pc {

// Installs the handlers (a signal ignored when the guard is made, as under nohup, stays
// ignored); the destructor gives back the dispositions found. One at a time.
class CleanupSignals {
 public:
  CleanupSignals();
  ~CleanupSignals();
  CleanupSignals(const CleanupSignals&) = delete;
  CleanupSignals& operator=(const CleanupSignals&) = delete;

 private:
  struct sigaction saved_[NSIG];
  bool set_[NSIG] = {};
};

// A unique file made from a template ending in "XXXXXX" (mkstemp), registered for removal
// on a signal in the same step (the signals are held off meanwhile). Returns its
// descriptor, or -1 with errno set; path receives the name. Up to kMaxCleanupFiles at once
// (EMFILE beyond).
int makeRegisteredTemporary(std::string& path);
inline constexpr int kMaxCleanupFiles = 4;
// Renames the registered file over target and forgets it, one step for the signals:
// the target is either as it was or the whole new file. 0 or the errno of the failure.
int renameRegisteredTemporary(const std::string& path, const std::string& target);
// Removes the registered file and forgets it.
void removeRegisteredTemporary(const std::string& path);
// Removes every registered file, taking no memory: for a process about to end at once.
void removeRegisteredTemporaries();

// Holds off the signals that end a run from outside (all but the faults) for the guard's
// life (a write that must be whole).
class HoldEndingSignals {
 public:
  HoldEndingSignals();
  ~HoldEndingSignals();
  HoldEndingSignals(const HoldEndingSignals&) = delete;
  HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace pc
