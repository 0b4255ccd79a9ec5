// Running a program of the suite: the command line, the choice of back end, and the way
// every end of a run (normal, error, data halt, input ran out, signal) leaves the
// terminal clean with the right exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/machine.h"

namespace pc {

inline constexpr int kExitNormal = 0, kExitErrorReport = 1, kExitDataHalt = 2, kExitInputRanOut = 3,
                     kExitCouldNotStart = 4, kExitUsage = 64;
inline constexpr const char* kDefaultPrinterFile = "LPT1.PRN";

struct ProgramInfo {
  std::string name;     // executable name, e.g. "helixor"
  std::string summary;  // one line for --help
  bool usesPrinter = true;
  bool savesPlots = false;
};

struct RunOptions {
  bool scripted = false;
  bool window = false;
  std::string printerPath = kDefaultPrinterFile;
  std::optional<SystemDate> today;
  std::string savePlotsDir;
};

// Parses the command line. Returns an exit status when the run ends here (--help,
// --version, bad usage), otherwise nothing.
std::optional<int> parseRunOptions(int argc, char** argv, const ProgramInfo& info,
                                   RunOptions& options);

// Runs body on the machine and turns every way out into an exit status; the back end is
// finished (history written, terminal restored) in all cases.
int runSession(Machine& machine, const std::function<int(Machine&)>& body);

// The whole of main: options, back end, machine, session.
int runProgram(int argc, char** argv, const ProgramInfo& info,
               const std::function<int(Machine&, const RunOptions&)>& body);

}  // namespace pc
