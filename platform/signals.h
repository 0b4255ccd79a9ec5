// The signals that end a run (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, and SIGPIPE in scripted
// mode) are only noted when they arrive; the program notices them at its next key read,
// progress call or interrupted system call and ends the run in order. SIGPIPE (in the
// terminal) and SIGXFSZ are ignored, so a refused write comes back as an error number.
#pragma once

#include <stdexcept>

namespace pc {

// A signal that ends the run arrived: Ctrl-C, SIGTERM, SIGHUP, SIGQUIT (or SIGPIPE).
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal) : std::runtime_error("interrupted"), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Installs the handlers. With pipeEndsRun, SIGPIPE is noted like SIGTERM (scripted mode,
// where standard output may be a pipe); otherwise it is ignored and EPIPE reaches the
// write that caused it.
void catchRunSignals(bool pipeEndsRun);
// Gives every signal caught by catchRunSignals its default action back.
void defaultRunSignals();

// A descriptor the handler writes one byte to for each signal it notes, so that a back
// end whose wait a signal does not interrupt (the window's) can wait on the other end of
// the pipe as well; -1 for none.
void setSignalWakeFd(int fd);

// The signal that arrived and has not been acted on yet, or 0.
int pendingSignal();
// Throws Interrupted for a pending signal.
void throwIfSignalled();
// Forgets a pending signal (tests).
void clearPendingSignal();
// A write that failed with EPIPE raised the SIGPIPE itself: that write reports the error,
// the signal is not a reason of its own to end the run.
void forgetOwnPipeSignal();

// Ends the process by the signal with its default action, as if it had never been caught;
// returns only when the signal does not end the process.
void reraiseSignal(int signal);

}  // namespace pc

namespace pc {

// Waits until fd has input (or its end), at most timeoutMs (for ever when negative): true
// when it has, false when the time ran out. A signal that ends the run ends the wait
// (Interrupted is thrown), also one that arrived just before it: the check and the wait
// are one step, so no signal is missed.
bool waitForInput(int fd, int timeoutMs);

}  // namespace pc
