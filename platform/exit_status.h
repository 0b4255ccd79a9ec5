// The exit statuses of the suite's programs: how a run ended, as the process tells it to
// its caller. The drivers return them; runProgram turns every other way out into one.
#pragma once

namespace pc {

inline constexpr int kExitNormal = 0;         // the dialogue or the command ran to its end
inline constexpr int kExitErrorReport = 1;    // ended through the error report
inline constexpr int kExitDataHalt = 2;       // a data file stopped the run
inline constexpr int kExitInputRanOut = 3;    // the scripted input ran out at a key wait
inline constexpr int kExitCouldNotStart = 4;  // e.g. the printer file cannot be opened
// The screen history could not be written (standard output full, failing or closed).
inline constexpr int kExitHistoryFailed = 5;
// The run ended normally but a finished plot could not be saved.
inline constexpr int kExitPlotNotSaved = 6;
inline constexpr int kExitUsage = 64;  // bad command-line usage (sysexits' EX_USAGE)
// An unexpected failure inside the program ends the run like the error report.
inline constexpr int kExitInternalError = kExitErrorReport;
// A run ended by a signal ends the process by that signal; where it cannot, 128 + signal.
inline constexpr int kExitSignalBase = 128;

}  // namespace pc
