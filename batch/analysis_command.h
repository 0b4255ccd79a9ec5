// The batch command `analyse`: a tide gauge's record (batch/observations.h) fitted by the
// core's harmonic analysis, the constants written as the station file the prediction reads
// (JSON), as CSV or as a report, with a plot of the fit.
#pragma once

#include <string>

namespace batch {

// True for "analyse".
bool isAnalysisCommand(const std::string& name);

// Runs `PROGRAM analyse ...` (argv[1] is the command). Returns the exit status: 0 done, 1 the
// observations or a data file cannot be read or the record cannot be analysed, 2 data halt,
// 4 the output or a plot cannot be written, 64 bad command line.
int runAnalysisCommand(int argc, char** argv, const std::string& programName);

// The lines the program's --help gives about the command.
std::string analysisCommandHelp(const std::string& programName);

}  // namespace batch
