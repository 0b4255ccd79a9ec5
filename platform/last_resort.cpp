/*
 * Keeps the program's name in static storage and installs a terminate handler that chooses its
 * message from the exception in flight.
 */
#include "platform/last_resort.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "platform/cleanup_signals.h"
#include "platform/exit_status.h"

namespace pc {

namespace {

// Set before the handler can run: it takes no memory.
char gProgram[128] = "";

[[noreturn]] void onTerminate() {
  const char* what = "internal error, the run is stopped";
  // Null when terminate was called with no exception active, as when a joinable std::thread is
  // destroyed; the general message then stands.
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      what = "out of memory: the run needs more than the system lets it have";
    } catch (...) {
    }
  }
  // _exit runs no destructors or atexit handlers, so the removal must come before it.
  removeRegisteredTemporaries();
  std::fprintf(stderr, "%s: %s\n", gProgram, what);
  std::fflush(stderr);
  ::_exit(kExitErrorReport);
}

}  // namespace

void endUncaughtInWords(const char* program) {
  std::strncpy(gProgram, program, sizeof gProgram - 1);
  // strncpy writes no terminator after a name of 127 bytes or more.
  gProgram[sizeof gProgram - 1] = '\0';
  std::set_terminate(&onTerminate);
}

}  // namespace pc
