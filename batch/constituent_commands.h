// The batch commands of the argument program that work at instants rather than over an
// interval: `arguments` (V0, u and f of every constituent at given instants), `yearly`
// (the yearly tables) and `compare` (f and u under the four conventions side by side).
#pragma once

#include <string>

#include "batch/case_builds.h"

namespace batch {

// True for "arguments", "yearly" and "compare".
bool isConstituentCommand(const std::string& name);

// Runs `PROGRAM arguments|yearly|compare ...` (argv[1] is the command) for the build; its
// treatment is the default convention. Returns the exit status: 0 done, 1 a data file
// cannot be read or a value would not be finite, 2 data halt, 4 the output cannot be
// written, 64 bad command line.
int runConstituentCommand(int argc, char** argv, const CaseBuild& build);

// The lines the program's --help gives about these commands.
std::string constituentCommandsHelp(const CaseBuild& build);

}  // namespace batch
