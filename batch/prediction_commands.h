// The batch commands that predict the tide of a station file: `predict` (heights at a step
// or at instants, a curve plotted), `extremes` (high and low waters), `tide-table` (a month
// or a year of them as a person reads it) and `datums` (tidal datums of 19 years).
#pragma once

#include <string>

#include "batch/case_builds.h"

namespace batch {

// True for "predict", "extremes", "tide-table" and "datums".
bool isPredictionCommand(const std::string& name);

// Runs `PROGRAM predict|extremes|tide-table|datums ...` (argv[1] is the command). Returns
// the exit status: 0 done (constituents skipped are reported on standard error), 1 a data
// file cannot be read, 2 the station file is refused (unreadable, no amplitudes, a
// constituent skipped under --strict), 4 the output cannot be written, 64 bad command line.
int runPredictionCommand(int argc, char** argv, const CaseBuild& build);

// The lines the program's --help gives about these commands.
std::string predictionCommandsHelp(const CaseBuild& build);

}  // namespace batch
