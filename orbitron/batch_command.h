// The batch command of the node-factor explorer: `orbitron table`, the formula node
// factors f and nodal corrections u of the standard constituents as numbers, at a date or
// over a range of node longitudes, as CSV, JSON or text, with no dialogue.
#pragma once

#include <string>

namespace orbitron {

// True when the first argument names the batch command.
bool isOrbitronBatchCommand(const char* firstArgument);

// Runs `orbitron table ...`; returns the exit status: 0 done, 4 the output cannot be
// written, 64 bad command line.
int runOrbitronBatch(int argc, char** argv);

// The batch command as --help of the program lists it.
std::string orbitronBatchHelp();

}  // namespace orbitron
