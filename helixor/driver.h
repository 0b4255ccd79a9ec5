// The argument program's driver: start-up, the two run-wide questions, the case loop,
// the program-wide error report and the normal end.
#pragma once

#include <string>

#include "helixor/build_settings.h"
#include "platform/machine.h"

namespace helixor {

// The title line of the screens and the printed table: the program's name and today's
// date, 73 characters.
std::string helixorTitleLine(pc::SystemDate today);

// Runs the whole program on the machine; returns the exit status (0 normal end, 1 error
// report, 2 data halt). Scripted input running out and signals pass through as exceptions.
int runHelixor(pc::Machine& machine, const BuildSettings& build);

}  // namespace helixor
