// The batch commands of the argument program: `table` (the arguments table of one
// interval) and `elements` (its elements record), as CSV, JSON or the printed text, with
// no dialogue. Each build keeps its satellite treatment, date rules and limits.
#pragma once

#include <string>

#include "helixor/build_settings.h"

namespace helixor {

// True when the first argument names a batch command.
bool isHelixorBatchCommand(const char* firstArgument);

// Runs `NAME table|elements ...` (argv[1] is the command); returns the exit status:
// 0 done, 1 a data file cannot be read, 2 data halt, 4 the output cannot be written,
// 64 bad command line.
int runHelixorBatch(int argc, char** argv, const BuildSettings& build);

// The batch commands as --help of the program lists them: the tide's first (prediction, tide
// tables, analysis), then the arguments'.
std::string helixorBatchHelp(const BuildSettings& build);

}  // namespace helixor
