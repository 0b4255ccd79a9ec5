// Opening the platform's modules (module_interface.h): found from the executable's own
// directory, in ../lib/helixor/modules/ as installed (PREFIX/bin/) or in lib/helixor/modules/
// in the build tree; opened on first use and kept for the rest of the process.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace pc {

// The entry point of a module, or nullptr with the reason in error (module not found,
// its libraries missing, another build's module).
void* moduleSymbol(const char* module, const char* symbol, std::string& error);

// The back ends in their modules; throw StartupFailure when the module cannot be used.
std::unique_ptr<Backend> openWindowBackend(const std::string& programName);
std::unique_ptr<Backend> openTerminalBackend(const std::string& programName);

}  // namespace pc
