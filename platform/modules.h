// Opening the platform's modules (module_interface.h): from the one folder fixed when the
// program was built or installed (pc::moduleDirectory: lib/helixor/modules/ in the build
// tree, PREFIX/lib/helixor/modules/ installed), found from the executable's real path;
// refused when the module or a folder on its path could be written by another user; opened
// on first use and kept for the rest of the process.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace pc {

// The entry point of a module, or nullptr with the reason in error (module not found,
// not to be trusted, its libraries missing, another build's module).
void* moduleSymbol(const char* module, const char* symbol, std::string& error);

// The back ends in their modules; throw StartupFailure when the module cannot be used.
std::unique_ptr<Backend> openWindowBackend(const std::string& programName);
std::unique_ptr<Backend> openTerminalBackend(const std::string& programName);

}  // namespace pc
