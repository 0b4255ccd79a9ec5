// Running a program of the suite: the command line, the choice of back end, and the way
// every end of a run (normal, error, data halt, input ran out, signal) leaves the
// terminal clean with the right exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/exit_status.h"
#include "platform/machine.h"

namespace pc {

inline constexpr const char* kDefaultPrinterFile = "LPT1.PRN";

struct ProgramInfo {
  std::string name;     // executable name, e.g. "helixor"
  std::string summary;  // what the program does, first in --help
  // The commands the program runs without the dialogue, listed in --help before the
  // dialogue's options, and then what the dialogue does (the program without a command).
  std::string commandsHelp{};
  std::string dialogueSummary{};
  bool usesPrinter = true;
  bool savesPlots = false;
  bool haltsOnData = false;    // reads data files that can stop it (exit status 2)
  bool drawsGraphics = false;  // shows the 30-row graphics screen once it plots
  std::string moreHelp{};      // further text at the end of --help (e.g. batch commands)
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

// Runs body on the machine and turns every way out into an exit status; the one place
// that ends a session. It never throws: whatever ends the body, the printer is flushed
// and closed and the back end finished (history written, terminal restored); then a
// message that is not part of the PC's screen (could not start, history not written, an
// unexpected failure) goes to standard error as "programName: message". A signal ends the
// session with 128 + its number, also one that arrived while the session was ending.
int runSession(Machine& machine, const std::function<int(Machine&)>& body,
               const std::string& programName = "");

// The whole of main: descriptors 0-2 made sure of, options, signals, back end, machine,
// session. afterRun, when given, is called with the status once the terminal is given
// back and returns the final status. A run ended by a signal then ends the process by
// that signal with its default action.
int runProgram(int argc, char** argv, const ProgramInfo& info,
               const std::function<int(Machine&, const RunOptions&)>& body,
               const std::function<int(int status)>& afterRun = {});

// Parses "YYYY/MM/DD" into a date of the calendar (1 to 9999, the day within its month).
bool parseRunDate(const std::string& text, SystemDate& date);

}  // namespace pc
