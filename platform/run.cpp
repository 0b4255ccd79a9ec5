#include "platform/run.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "platform/pc_error.h"
#include "platform/scripted_backend.h"
#include "platform/terminal_backend.h"
#include "platform/window_backend.h"

namespace pc {

namespace {

constexpr const char* kVersion = "1.0.0";

void printHelp(const ProgramInfo& info) {
  std::printf("Usage: %s [OPTIONS]\n%s\n\n", info.name.c_str(), info.summary.c_str());
  std::printf(
      "Runs in the terminal (80 x 25 or larger) when standard input and output are\n"
      "terminals; otherwise, or with --script, keys are read from standard input and the\n"
      "screen history is written to standard output.\n\n"
      "Options:\n"
      "  --script             scripted mode: keys from standard input, screen history on\n"
      "                       standard output (exit status 3 when the input runs out)\n"
      "  --window             show the screen in a window of its own (SDL2), pixel for pixel;\n"
      "                       closing the window ends the run as Ctrl-C does (status 130)\n");
  if (info.usesPrinter)
    std::printf(
        "  --printer FILE       file that stands for the printer LPT1, opened for appending\n"
        "                       (default: %s in the current directory)\n",
        kDefaultPrinterFile);
  if (info.savesPlots)
    std::printf("  --save-plots DIR     write every finished plot as DIR/plot-NNN-NAME.png\n");
  std::printf(
      "  --today YYYY/MM/DD   use this date instead of the system date\n"
      "  --help               show this help and exit\n"
      "  --version            show the version and exit\n\n"
      "Exit status: 0 normal end, 1 error report, 2 data halt, 3 scripted input ran out,\n"
      "4 could not start, 64 bad command line.\n");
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
    } else if (arg == "--window") {
      options.window = true;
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
  if (options.scripted && options.window)
    return usage(info, "--script and --window exclude each other");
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
  if (terminal || options.window) {
    try {
      if (options.window)
        backend = std::make_unique<WindowBackend>(info.name);
      else
        backend = std::make_unique<TerminalBackend>(info.name);
    } catch (const StartupFailure& failure) {
      std::fprintf(stderr, "%s: %s\n", info.name.c_str(), failure.what());
      return kExitCouldNotStart;
    }
  } else {
    backend = std::make_unique<ScriptedBackend>(ScriptedBackend::fdSource(0), std::cout);
  }
  Machine machine(*backend, options.today.value_or(systemToday()), options.printerPath);
  return runSession(machine, [&](Machine& m) { return body(m, options); });
}

}  // namespace pc
