/*
 * Runs the HTTP server of a separately loaded module until a signal ends the run. The module's
 * workers answer requests on their own threads, while the calling thread sleeps on a pipe set up
 * to wake it for signals. Once the server has started, both ways out stop it before the pipe is
 * closed.
 */
#include "platform/http_server.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/module_interface.h"
#include "platform/modules.h"
#include "platform/pc_error.h"
#include "platform/signals.h"

namespace pc {

namespace {

const HttpServerFunctions& httpServer() {
  std::string error;
  const auto get = reinterpret_cast<HttpServerFunctionsFunction>(
      moduleSymbol(kHttpModule, kHttpServerSymbol, error));
  if (!get) throw StartupFailure("the HTTP server cannot be opened: " + error);
  return *get();
}

// The signals that end the run, blocked while the workers start so that they inherit the
// mask and every such signal reaches the thread that waits for it.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~EndingSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

int serveHttp(const HttpServerOptions& options, const HttpHandler& handler,
              const std::function<void(int port)>& ready) {
  // Fetched first: a module that cannot be opened throws here, before there is a pipe to close.
  const HttpServerFunctions& f = httpServer();
  catchRunSignals(false);
  int wake[2];
  if (::pipe(wake) != 0) throw StartupFailure("cannot make a pipe to wait for signals");
  setSignalWakeFd(wake[1]);
  void* server = nullptr;
  int port = 0;
  std::string error;
  {
    // Ends right after the start, so this thread takes signals again; one held back meanwhile is
    // delivered then and finds the wake descriptor set.
    EndingSignalsBlocked blocked;
    server = f.start(options, handler, port, error);
  }
  if (!server) {
    setSignalWakeFd(-1);
    ::close(wake[0]);
    ::close(wake[1]);
    throw StartupFailure(error);
  }
  int signal = 0;
  try {
    ready(port);
    for (;;) {
      waitForInput(wake[0], -1);
      char byte;
      [[maybe_unused]] const ssize_t n = ::read(wake[0], &byte, 1);
      // A wake-up without a pending signal goes back to waiting.
      if ((signal = pendingSignal()) != 0) break;
    }
  } catch (const Interrupted& e) {
    signal = e.signal();
  } catch (...) {
    // Also reached when ready throws: server is the only handle for stopping the workers, and it
    // is lost once the exception leaves.
    f.stop(server);
    setSignalWakeFd(-1);
    ::close(wake[0]);
    ::close(wake[1]);
    throw;
  }
  clearPendingSignal();
  f.stop(server);
  setSignalWakeFd(-1);
  ::close(wake[0]);
  ::close(wake[1]);
  return signal;
}

}  // namespace pc
