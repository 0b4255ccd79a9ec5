/*
 * Takes a program from its command line to its exit status. runProgram secures the standard
 * descriptors, parses the options, chooses a backend and passes the body to runSession, which
 * turns whatever the body throws into a status and a message. endSession then closes the printer
 * and finishes the backend, and may still change both. Messages go to standard error only after
 * that teardown. A status that stands for a signal is turned back into the signal as the last
 * step, when the machine and backend are gone.
 */
#include "platform/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>

#include "platform/history_output.h"
#include "platform/modules.h"
#include "platform/pc_error.h"
#include "platform/scripted_backend.h"
#include "platform/signals.h"

namespace pc {

namespace {

// The suite's version, set once in the build (the project's VERSION).
constexpr const char* kVersion = SUITE_VERSION;

// The flags in info that show an option here are the ones parseRunOptions tests before accepting
// it, so the help and the parser must be changed together.
void printHelp(const ProgramInfo& info) {
  const char* name = info.name.c_str();
  if (info.commandsHelp.empty()) {
    std::printf("Usage: %s [OPTIONS]\n%s\n\n", name, info.summary.c_str());
  } else {
    std::printf("Usage: %s COMMAND [OPTIONS]\n       %s [OPTIONS]\n%s\n\n%s\n", name, name,
                info.summary.c_str(), info.commandsHelp.c_str());
    std::printf("Without a command, %s runs the PC program's dialogue:\n%s\n", name,
                info.dialogueSummary.c_str());
  }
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
      "                       input runs out, with the question or pause it ran out\n"
      "                       at on standard error)\n"
      "  --window             the screen in a window of its own, pixel for pixel;\n"
      "                       closing the window ends the run as Ctrl-C does\n");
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
      "Exit status%s:\n"
      "  0    normal end\n"
      "  1    ended by the error report (its meaning in words on standard error)\n",
      info.commandsHelp.empty() ? "" : " of the dialogue (a command's --help gives its own)");
  if (info.haltsOnData) std::printf("  2    data halt: a data file contradicts itself\n");
  std::printf("  3    scripted input ran out\n");
  if (info.usesPrinter)
    std::printf(
        "  4    could not start: the terminal, the window or the printer file cannot be\n"
        "       used\n");
  else if (info.savesPlots)
    std::printf(
        "  4    could not start: the terminal or the window cannot be used, or plots\n"
        "       cannot be saved\n");
  else
    std::printf("  4    could not start: the terminal or the window cannot be used\n");
  std::printf("  5    the screen history could not be written (standard output full or closed)\n");
  if (info.savesPlots)
    std::printf("  6    the run went to its end, but a plot could not be saved\n");
  std::printf(
      "  64   bad command line\n"
      "  128+n  ended by signal n (130 Ctrl-C, 129 hang-up, 131 quit, 143 terminate)\n");
  std::fputs(info.moreHelp.c_str(), stdout);
}

// Days of a month; February of a leap year by the Gregorian rule from 1583 on, every
// fourth year before (the Julian calendar then in use).
int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month != 2) return kDays[month - 1];
  // For example 1500 is a leap year here (before 1583, divisible by 4), 1900 is not (divisible by
  // 100 but not by 400), and 2000 is.
  bool leap = year % 4 == 0 && (year < 1583 || year % 100 != 0 || year % 400 == 0);
  return leap ? 29 : 28;
}

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, so that no file opened
// later (the printer) takes their place and receives the screen history.
void ensureStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF means that the descriptor is closed; an open one is left as it is.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // open takes the lowest free number and the loop runs upwards, so the new descriptor is
    // normally fd itself and must then stay open. The copy is for any other number.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

// An empty message prints nothing, so callers need not test for one; an empty program name drops
// the prefix.
void tellAfterRun(const std::string& programName, const std::string& message) noexcept {
  if (message.empty()) return;
  if (programName.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
  }
  std::fflush(stderr);
}

// Teardown of a session: may not throw, whatever fails in it.
int endSession(Printer& printer, Backend& backend, const ScreenModel& screen, int status,
               std::string& message) noexcept {
  // A signal that came too late to stop the body (or during the teardown) still ends the
  // run as a signal does.
  auto endBySignal = [&status](int sig) {
    // The first signal wins: a status of 130 stays 130 when signal 15 arrives during the teardown,
    // while 0 or 3 becomes 143.
    if (sig != 0 && status < kExitSignalBase) status = kExitSignalBase + sig;
  };
  // The printer and the backend each have their own try, so a printer that fails cannot keep the
  // backend from being finished.
  try {
    printer.close();
  } catch (const Interrupted& i) {
    endBySignal(i.signal());
  } catch (...) {
    // The run is over; what could be delivered was written when it was sent.
  }
  try {
    backend.finish(screen);
  } catch (const HistoryWriteFailure& failure) {
    // An earlier message is kept, since it tells of the first failure, but the status changes to
    // the history failure unless a signal has already set it.
    if (message.empty()) message = failure.what();
    if (status < kExitSignalBase) status = kExitHistoryFailed;
  } catch (const Interrupted& i) {
    endBySignal(i.signal());
  } catch (...) {
    if (message.empty()) message = "the screen could not be given back";
    // Only a normal end is changed here; a status that already tells of a failure says more.
    if (status == kExitNormal) status = kExitInternalError;
  }
  // Asked after both steps, so a signal that interrupted neither of them still counts. It is then
  // cleared, so that code running after the session does not meet it again.
  endBySignal(pendingSignal());
  clearPendingSignal();
  return status;
}

// What the program waited for when the scripted input ran out, from the screen: the text
// on the cursor's row is the question asked; a blank row is a pause for any key.
std::string inputRanOutMessage(const ScreenModel& screen) {
  std::string row = rowHistoryText(screen, screen.cursorRow());
  // Leading blanks are cut from the question, and a row of nothing but blanks is taken as a pause.
  const size_t first = row.find_first_not_of(' ');
  if (first == std::string::npos)
    return "the scripted input ran out while the program waited at a pause for a key";
  return "the scripted input ran out while the program waited at the question \"" +
         row.substr(first) + "\"";
}

// Returns the exit status so that parseRunOptions can report an error and end in one statement.
int usage(const ProgramInfo& info, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", info.name.c_str(),
               message.c_str(), info.name.c_str());
  return kExitUsage;
}

}  // namespace

bool parseRunDate(const std::string& text, SystemDate& date) {
  int y, m, d, used = 0;
  // %n stores how many characters were read and is not counted in the result, hence 3. With
  // "1987/02/03x" used is 10 and the size 11, so the trailing text is refused.
  if (std::sscanf(text.c_str(), "%4d/%2d/%2d%n", &y, &m, &d, &used) != 3) return false;
  if (static_cast<size_t>(used) != text.size()) return false;
  // The month is tested before daysInMonth is called, because that function uses it as a table
  // index.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
  date = SystemDate{y, m, d};
  return true;
}

// An empty result means that the run goes on; any number, 0 included, is the exit status to end
// with at once.
std::optional<int> parseRunOptions(int argc, char** argv, const ProgramInfo& info,
                                   RunOptions& options) {
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    // Takes the next argument as the option's value, whatever it looks like, and moves k past it
    // so that the loop does not read it as an option.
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
      // For a program without a printer the test fails, and --printer ends up as an unknown
      // argument.
      if (!value(v) || v.empty()) return usage(info, "--printer needs a file name");
      options.printerPath = v;
    } else if (arg == "--today") {
      SystemDate d;
      if (!value(v) || !parseRunDate(v, d)) return usage(info, "--today needs a date YYYY/MM/DD");
      options.today = d;
    } else if (arg == "--save-plots" && info.savesPlots) {
      if (!value(v) || v.empty()) return usage(info, "--save-plots needs a directory");
      options.savePlotsDir = v;
    } else {
      return usage(info, "unknown argument '" + arg + "'");
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (options.scripted && options.window)
    return usage(info, "--script and --window exclude each other");
  return std::nullopt;
}

int runSession(Machine& machine, const std::function<int(Machine&)>& body,
               const std::string& programName) {
  int status = kExitInternalError;
  std::string message;
  try {
    status = body(machine);
  } catch (const InputExhausted&) {
    // No message yet: it is made after the teardown, when it is known whether the run still ends
    // for this reason.
    status = kExitInputRanOut;
  } catch (const Interrupted& i) {
    status = kExitSignalBase + i.signal();
  } catch (const DeviceLost& lost) {
    message = lost.what();
    // A lost device counts as a hang-up: 128 + 1 gives 129, which runProgram then raises as
    // SIGHUP.
    status = kExitSignalBase + SIGHUP;
  } catch (const StartupFailure& failure) {
    message = failure.what();
    status = kExitCouldNotStart;
  } catch (const HistoryWriteFailure& failure) {
    message = failure.what();
    status = kExitHistoryFailed;
  } catch (const std::exception& e) {
    // Must stay after the handlers for particular types, since StartupFailure is a std::exception
    // too. A RunTimeError that the body lets out also arrives here, as "internal error: PC
    // run-time error 53" for a missing file.
    message = std::string("internal error: ") + e.what();
    status = kExitInternalError;
  } catch (...) {
    message = "internal error";
    status = kExitInternalError;
  }
  status = endSession(machine.printer_, machine.backend_, machine.screen_, status, message);
  // Told only when the run still ends for that reason (not for a history that failed).
  if (status == kExitInputRanOut && message.empty()) message = inputRanOutMessage(machine.screen_);
  tellAfterRun(programName, message);
  return status;
}

int runProgram(int argc, char** argv, const ProgramInfo& info,
               const std::function<int(Machine&, const RunOptions&)>& body,
               const std::function<int(int status)>& afterRun) {
  ensureStandardDescriptors();
  RunOptions options;
  // Tests whether there is a status, not its value, so the 0 from --help ends the program too.
  if (auto end = parseRunOptions(argc, argv, info, options)) return *end;
  bool terminal = !options.scripted && ::isatty(0) && ::isatty(1);
  catchRunSignals(!terminal);
  int status;
  {
    std::unique_ptr<Backend> backend;
    FdOutputBuffer historyBuffer(1);
    std::ostream history(&historyBuffer);
    // --window needs no terminal, so it comes here with redirected input as well. When both hold,
    // the window is chosen.
    if (terminal || options.window) {
      try {
        if (options.window)
          backend = openWindowBackend(info.name);
        else
          backend = openTerminalBackend(info.name);
      } catch (const StartupFailure& failure) {
        // The session has not begun, so there is no teardown to do, and afterRun is not called.
        tellAfterRun(info.name, failure.what());
        return kExitCouldNotStart;
      }
    } else {
      backend = std::make_unique<ScriptedBackend>(ScriptedBackend::fdSource(0), history);
    }
    Machine machine(*backend, options.today.value_or(systemToday()), options.printerPath);
    status = runSession(
        machine, [&](Machine& m) { return body(m, options); }, info.name);
    for (const std::string& note : machine.notesAfterRun())
      std::fprintf(stderr, "%s: %s\n", info.name.c_str(), note.c_str());
  }
  // Runs once the block above has destroyed the machine and the backend. The status it returns
  // replaces the session's, and so also decides whether a signal is raised below.
  if (afterRun) status = afterRun(status);
  // Covers signals 1 to 63: a status of 130 raises signal 2.
  if (status > kExitSignalBase && status < kExitSignalBase + 64) {
    reraiseSignal(status - kExitSignalBase);
  }
  return status;
}

}  // namespace pc
