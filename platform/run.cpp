#include "platform/run.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "platform/pc_error.h"
#include "platform/scripted_backend.h"
#include "platform/terminal_backend.h"

namespace pc {

namespace {

// The suite's version, set once in the build (the project's VERSION).
constexpr const char* kVersion = SUITE_VERSION;

void printHelp(const ProgramInfo& info) {
  std::printf("Usage: %s [OPTIONS]\n%s\n\n", info.name.c_str(), info.summary.c_str());
  std::printf(
      "Runs full screen in the terminal when standard input and output are terminals;\n"
      "otherwise, or with --script, keys are read from standard input and the screen\n"
      "history is written to standard output.\n");
  if (info.drawsGraphics)
    std::printf("The terminal needs 80 x 25, and 80 x 30 once a plot has been drawn.\n\n");
  else
    std::printf("The terminal needs 80 x 25.\n\n");
  std::printf(
      "Options:\n"
      "  --script             scripted mode: keys from standard input, the screen\n"
      "                       history on standard output (exit status 3 when the\n"
      "                       input runs out)\n");
  if (info.usesPrinter)
    std::printf(
        "  --printer FILE       the file that stands for the printer LPT1, opened for\n"
        "                       appending (default: %s in the current directory;\n"
        "                       /dev/null when no printed copy is wanted)\n",
        kDefaultPrinterFile);
  if (info.savesPlots)
    std::printf("  --save-plots DIR     write every finished plot as DIR/plot-NNN-NAME.png\n");
  std::printf(
      "  --today YYYY/MM/DD   use this date instead of the system date\n"
      "  --help               show this help and exit\n"
      "  --version            show the version and exit\n\n"
      "Exit status:\n"
      "  0    normal end\n"
      "  1    ended by the error report (its meaning in words on standard error)\n");
  if (info.haltsOnData) std::printf("  2    data halt: a data file contradicts itself\n");
  std::printf("  3    scripted input ran out\n");
  if (info.usesPrinter)
    std::printf("  4    could not start: the terminal or the printer file cannot be used\n");
  else if (info.savesPlots)
    std::printf("  4    could not start: the terminal cannot be used, or plots cannot be saved\n");
  else
    std::printf("  4    could not start: the terminal cannot be used\n");
  std::printf(
      "  64   bad command line\n"
      "  128+n  ended by signal n (130 Ctrl-C, 129 hang-up, 131 quit, 143 terminate)\n");
}

bool parseDate(const std::string& text, SystemDate& date) {
  int y, m, d;
  char tail;
  if (std::sscanf(text.c_str(), "%d/%d/%d%c", &y, &m, &d, &tail) != 3) return false;
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  date = SystemDate{y, m, d};
  return true;
}

int usage(const ProgramInfo& info, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", info.name.c_str(),
               message.c_str(), info.name.c_str());
  return kExitUsage;
}

}  // namespace

std::optional<int> parseRunOptions(int argc, char** argv, const ProgramInfo& info,
                                   RunOptions& options) {
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    auto value = [&](std::string& out) {
      if (k + 1 >= argc) return false;
      out = argv[++k];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      printHelp(info);
      return kExitNormal;
    } else if (arg == "--version") {
      std::printf("%s %s\n", info.name.c_str(), kVersion);
      return kExitNormal;
    } else if (arg == "--script") {
      options.scripted = true;
    } else if (arg == "--printer" && info.usesPrinter) {
      if (!value(v) || v.empty()) return usage(info, "--printer needs a file name");
      options.printerPath = v;
    } else if (arg == "--today") {
      SystemDate d;
      if (!value(v) || !parseDate(v, d)) return usage(info, "--today needs a date YYYY/MM/DD");
      options.today = d;
    } else if (arg == "--save-plots" && info.savesPlots) {
      if (!value(v) || v.empty()) return usage(info, "--save-plots needs a directory");
      options.savePlotsDir = v;
    } else {
      return usage(info, "unknown argument '" + arg + "'");
    }
  }
  return std::nullopt;
}

int runSession(Machine& machine, const std::function<int(Machine&)>& body) {
  int status;
  try {
    status = body(machine);
  } catch (const InputExhausted&) {
    status = kExitInputRanOut;
  } catch (const Interrupted& i) {
    status = 128 + i.signal();
  } catch (const StartupFailure& failure) {
    ScreenModel& screen = machine.screen();
    if (screen.cursorColumn() != 1 || screen.wrapPending()) screen.lineEnd();
    screen.putText(failure.what());
    screen.lineEnd();
    status = kExitCouldNotStart;
  }
  try {
    machine.printer().close();
  } catch (const RunTimeError&) {
    // The run is over; what could be delivered was written when it was sent.
  }
  machine.backend().finish(machine.screen());
  return status;
}

int runProgram(int argc, char** argv, const ProgramInfo& info,
               const std::function<int(Machine&, const RunOptions&)>& body) {
  RunOptions options;
  if (auto end = parseRunOptions(argc, argv, info, options)) return *end;
  bool terminal = !options.scripted && ::isatty(0) && ::isatty(1);
  std::unique_ptr<Backend> backend;
  if (terminal) {
    try {
      backend = std::make_unique<TerminalBackend>(info.name);
    } catch (const StartupFailure& failure) {
      std::fprintf(stderr, "%s: %s\n", info.name.c_str(), failure.what());
      return kExitCouldNotStart;
    }
  } else {
    backend = std::make_unique<ScriptedBackend>(ScriptedBackend::fdSource(0), std::cout);
  }
  Machine machine(*backend, options.today.value_or(systemToday()), options.printerPath);
  int status = runSession(machine, [&](Machine& m) { return body(m, options); });
  for (const std::string& note : machine.notesAfterRun())
    std::fprintf(stderr, "%s: %s\n", info.name.c_str(), note.c_str());
  return status;
}

}  // namespace pc
