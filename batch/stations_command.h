// The batch command `stations`: the stations of the catalogues found by text or near a
// position, filtered by kind and type, as CSV, JSON or text.
#pragma once

#include <string>

namespace batch {

// Runs `PROGRAM stations ...` (argv[1] is "stations"). Returns the exit status: 0 done
// (no station found is no fault: the header alone), 2 a catalogue is refused, 4 the output
// cannot be written, 64 bad command line.
int runStationsCommand(int argc, char** argv, const std::string& programName);

// The lines the program's --help gives about it.
std::string stationsCommandHelp(const std::string& programName);

}  // namespace batch
