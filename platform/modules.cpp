/*
 * Finds a shared object relative to the executable, loads it and looks up one entry point by name.
 * The two back end openers share openBackend, which calls moduleSymbol and then the factory it
 * found. Failures travel as text: moduleSymbol fills error and returns null, and openBackend wraps
 * that reason in a StartupFailure.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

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

}  // namespace

void* moduleSymbol(const char* module, const char* symbol, std::string& error) {
  const std::string dir = executableDirectory();
  if (dir.empty()) {
    error = std::string("the program's own path is unknown (/proc/self/exe), so ") + module +
            " cannot be found";
    return nullptr;
  }
  // Installed: bin/../lib/helixor/modules/; the build tree: lib/helixor/modules/ beside the
  // executables.
  const std::vector<std::string> candidates{dir + "../lib/helixor/modules/" + module,
                                            dir + "lib/helixor/modules/" + module};
  // The first candidate that exists decides: if it fails to load or lacks the symbol, the second
  // is not tried, so the error names the real obstacle.
  for (const std::string& path : candidates) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    // Opened once: a second dlopen of the same file only counts up; never closed, as code
    // of it may run until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW binds functions while loading, so a missing library or symbol is reported here
    // instead of at some later call. dlerror clears its message when read, so it is called once
    // and kept.
    if (!handle) {
      const char* reason = ::dlerror();
      error = reason ? reason : path + " cannot be loaded";
      return nullptr;
    }
    void* entry = ::dlsym(handle, symbol);
    if (!entry) error = path + " is not of this build (it lacks " + symbol + ")";
    return entry;
  }
  error = std::string(module) + " is not installed (looked in " + candidates[0] + " and " +
          candidates[1] + ")";
  return nullptr;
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
