// Faults met by real processes: signals in both modes, FIFOs and devices where files are
// expected, closed and full standard output, a file-size limit, a planted link, a start
// without a usable terminal, a planted module. Each with the smallest case that shows it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "../support/e2e.h"
#include "../support/session.h"
#include "process.h"

using testing_support::pause;
using testing_support::Process;
using testing_support::readFile;
using testing_support::runCommand;
using testing_support::TempDir;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
const std::string kHelixor = kBin + "/helixor";
const std::string kData = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/minimal";
// One whole printed case of the minimal data, then no other case.
const std::string kPrintedCase = kData + "\\ry\\r50\\r\\r\\rn\\r";

std::string bash(const std::string& script) {
  std::string quoted;
  for (char c : script) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return "bash -c '" + quoted + "'";
}

}  // namespace

// A signal in scripted mode ends the run in order: the history up to the current screen
// written, the printer closed, then the process ends by that very signal.
TEST(ProcessFaults, SignalInScriptedModeWritesTheHistoryAndEndsByTheSignal) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
    TempDir dir;
    Process p({kHelixor, "--script", "--today", "1994/07/15", "--printer", "lpt"}, dir.path(),
              dir.file("out"));
    p.send("data\r");
    pause(300);
    p.signal(sig);
    int status = p.wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ", status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_NE(readFile(dir.file("out")).find("PRINT RESULTS (Y/N) ?"), std::string::npos)
        << "signal " << sig << ": the final screen is in the history";
  }
}

// Opening a printer FIFO nobody reads waits, but a signal ends the wait and the run.
TEST(ProcessFaults, SignalEndsTheWaitForAPrinterFifo) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("lpt").c_str(), 0600), 0);
  Process p({kHelixor, "--script", "--printer", "lpt"}, dir.path(), dir.file("out"));
  pause(300);
  p.signal(SIGTERM);
  int status = p.wait(3000);
  ASSERT_NE(status, -1) << "still waiting for the FIFO";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

// A FIFO or a device named like a data file is refused at once with error 75.
TEST(ProcessFaults, DataFileThatIsAFifoOrADeviceIsRefused) {
  TempDir dir;
  runCommand("mkdir " + dir.file("fifo") + " " + dir.file("dev") + " && mkfifo " +
             dir.file("fifo/TIDE3X.DAT") + " && ln -s /dev/zero " + dir.file("dev/TIDE3X.DAT"));
  for (const char* sub : {"fifo", "dev"}) {
    testing_support::CommandResult r =
        runCommand("printf '" + dir.file(sub) + "\\rn\\r50\\r\\r\\r\\r' | timeout 10 " + kHelixor +
                   " --printer " + dir.file("lpt") + " 2>/dev/null");
    EXPECT_EQ(r.status, 1) << sub;
    EXPECT_NE(r.out.find("ERROR #        75"), std::string::npos) << r.out;
  }
}

// The printer's reader going away is the printer error 25, not the end of the program.
TEST(ProcessFaults, PrinterFifoWhoseReaderLeftGivesTheDeviceFault) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("lpt").c_str(), 0600), 0);
  testing_support::CommandResult r =
      runCommand(bash("cd " + dir.path() + " || exit; (exec 3<lpt; sleep 0.3) & (printf '" + kData +
                      "\\ry\\r'; sleep 1; printf '50\\r\\r\\rn\\r') | " + kHelixor +
                      " --printer lpt 2>/dev/null; s=$?; wait; exit $s"));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("ERROR #        25"), std::string::npos) << r.out;
}

// Under a file-size limit the printer error 27 is reported and the history kept.
TEST(ProcessFaults, FileSizeLimitGivesThePrinterErrorWithTheHistoryKept) {
  TempDir dir;
  testing_support::CommandResult r =
      runCommand(bash("ulimit -f 0; printf '" + kPrintedCase + "' | " + kHelixor +
                      " --today 1994/07/15 --printer " + dir.file("lpt") + " 2>/dev/null"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ERROR #        27"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("HELIXOR"), std::string::npos) << r.out;
}

// Started with standard output closed, the history does not end up in the printer file.
TEST(ProcessFaults, ClosedStandardOutputKeepsThePrinterFileClean) {
  TempDir dir;
  runCommand("printf '" + kPrintedCase + "' | " + kHelixor + " --today 1994/07/15 --printer " +
             dir.file("open") + " >/dev/null");
  runCommand("printf '" + kPrintedCase + "' | " + kHelixor + " --today 1994/07/15 --printer " +
             dir.file("closed") + " >&-");
  std::string printed = readFile(dir.file("open"));
  EXPECT_FALSE(printed.empty());
  EXPECT_EQ(readFile(dir.file("closed")), printed);
}

// A history that cannot be written ends the run with status 5 and says why.
TEST(ProcessFaults, FullOrClosedStandardOutputIsStatusFive) {
  TempDir dir;
  testing_support::CommandResult full =
      runCommand("printf '" + kPrintedCase + "' | " + kHelixor + " --printer " + dir.file("lpt") +
                 " 2>&1 >/dev/full");
  EXPECT_EQ(full.status, 5);
  EXPECT_NE(full.out.find("helixor: the screen history cannot be written to standard output "
                          "(No space left on device)"),
            std::string::npos)
      << full.out;
  // Enough cases that the history outgrows the pipe long after head has gone.
  std::string keys = kData + "\\ry\\r";
  for (int k = 0; k < 40; ++k) keys += "50\\r\\r\\rn\\ry\\r";
  testing_support::CommandResult closed = runCommand(bash(
      "printf '" + keys + "50\\r\\r\\rn\\rn\\r' | " + kHelixor + " --printer " + dir.file("lpt2") +
      " 2>" + dir.file("err") + " | head -c 1 >/dev/null; exit ${PIPESTATUS[1]}"));
  EXPECT_EQ(closed.status, 5);
  EXPECT_NE(readFile(dir.file("err")).find("helixor: standard output was closed"),
            std::string::npos)
      << readFile(dir.file("err"));
  std::string printed = readFile(dir.file("lpt2"));
  EXPECT_TRUE(printed.empty() || printed.back() == '\n') << "the printer ends on a whole line";
}

// A CR that ends the input so far is an Enter at once: the case is printed while the
// pipe stays open.
TEST(ProcessFaults, EnterAtTheEndOfTheInputSoFarIsNotHeldBack) {
  TempDir dir;
  Process p({kHelixor, "--script", "--today", "1994/07/15", "--printer", "lpt"}, dir.path(),
            dir.file("out"));
  p.send(kData + "\ry\r50\r\r\rn\r");
  pause(1500);
  EXPECT_NE(readFile(dir.file("lpt")).find("M2"), std::string::npos) << "nothing printed yet";
  p.send("n\r");
  p.closeInput();
  int status = p.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Messages that are not the PC's screen go to standard error, one line, with the name.
TEST(ProcessFaults, StartUpMessagesGoToStandardError) {
  testing_support::CommandResult r =
      runCommand("printf 'x\\r' | " + kHelixor + " --printer /nonexistent/lpt 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out,
            "helixor: Device unavailable: the printer file \"/nonexistent/lpt\" cannot be opened "
            "(No such file or directory).\n");
}

TEST(ProcessFaults, ImpossibleTodayIsBadUsage) {
  for (const char* date : {"2024/02/30", "2023/02/29", "1900/02/29", "2024/04/31", "2024/1/1x"}) {
    EXPECT_EQ(runCommand(kHelixor + " --today " + date + " </dev/null 2>/dev/null").status, 64)
        << date;
  }
  EXPECT_EQ(runCommand("printf 'x' | " + kHelixor + " --today 2024/02/29 --printer /dev/null " +
                       ">/dev/null")
                .status,
            3);
}

// Plots: numbering goes on after the highest number already there, so neither earlier
// plots nor a planted link are touched (a link planted later is never followed: see
// Disk.NewFilesNeverReplaceNorFollow).
TEST(ProcessFaults, PlantedLinkAndEarlierPlotsAreLeftAlone) {
  TempDir dir;
  dir.write("target", "keep");
  runCommand("mkdir " + dir.file("plots") + " && touch " + dir.file("plots/plot-007-M2.png") +
             " && ln -s " + dir.file("target") + " " + dir.file("plots/plot-008-M2.png"));
  testing_support::CommandResult r =
      runCommand("printf '2\\r360\\rM2\\r M2\\r QQ\\r-1\\r' | " + kBin + "/orbitron --save-plots " +
                 dir.file("plots") + " 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(readFile(dir.file("target")), "keep");
  EXPECT_EQ(readFile(dir.file("plots/plot-007-M2.png")), "");
  struct stat info {};
  EXPECT_EQ(::stat(dir.file("plots/plot-009-M2.png").c_str(), &info), 0);
  EXPECT_EQ(::stat(dir.file("plots/plot-010-M2.png").c_str(), &info), 0);
}

// Terminal mode: Ctrl-C while the printer FIFO is opened, and a terminal that cannot place
// the cursor.
TEST(ProcessFaults, TerminalRestoredAfterCtrlCAtStartUpAndDumbTerminalRefused) {
  if (!testing_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("lpt").c_str(), 0600), 0);
  {
    testing_support::Tmux tmux("trap : INT; cd " + dir.path() + " && " + kHelixor +
                               " --printer lpt; echo EXIT=\\$?; stty -a; sleep 60");
    pause(500);
    tmux.keys("C-c");
    ASSERT_TRUE(tmux.waitFor("EXIT=130", 5000, true)) << tmux.capture(false, true);
    std::string after = tmux.capture(false, true);
    EXPECT_EQ(after.find("terminate called"), std::string::npos) << after;
    EXPECT_NE(after.find(" icanon"), std::string::npos) << after;
    EXPECT_NE(after.find(" echo"), std::string::npos) << after;
  }
  // Also in the sanitizer build: the terminal library's leftovers are not the suite's leak.
  for (const char* term : {"dumb", "no-such-terminal"}) {
    testing_support::Tmux refused("TERM=" + std::string(term) + " " + kHelixor +
                                  " 2>&1; echo EXIT=\\$?; sleep 60");
    ASSERT_TRUE(refused.waitFor("EXIT=4")) << term << ": " << refused.capture();
    EXPECT_NE(refused.capture().find("--script"), std::string::npos) << refused.capture();
  }
}

// A shell loop around the program stops on Ctrl-C: the program ends by the signal.
TEST(ProcessFaults, ShellLoopStopsOnCtrlC) {
  if (!testing_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  testing_support::Tmux tmux("trap : INT; cd " + dir.path() + "; sh -c 'while :; do " + kHelixor +
                             "; echo AGAIN; done'; echo LOOP=\\$?; sleep 60");
  ASSERT_TRUE(tmux.waitFor("ENTER PATH TO DIRECTORY")) << tmux.capture();
  tmux.keys("C-c");
  ASSERT_TRUE(tmux.waitFor("LOOP=130", 5000, true)) << tmux.capture(false, true);
  EXPECT_EQ(tmux.capture(false, true).find("AGAIN"), std::string::npos);
}

// A printer FIFO whose reader never reads: once the pipe is full the write waits, and a
// signal still ends the run.
TEST(ProcessFaults, SignalEndsAWriteThePrinterFifoDoesNotTake) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("lpt").c_str(), 0600), 0);
  const std::string shipped = std::string(SUITE_SOURCE_DIR) + "/data";
  Process reader({"/bin/sh", "-c", "exec 3<lpt; sleep 30"}, dir.path(), "/dev/null");
  Process p({kHelixor, "--script", "--today", "1994/07/15", "--printer", "lpt"}, dir.path(),
            dir.file("out"));
  // Printed cases of the shipped data until the pipe's 64 KB are full.
  std::string keys = shipped + "\ry\r";
  for (int k = 0; k < 30; ++k) keys += "50\r\r\rn\ry\r";
  p.send(keys);
  pause(1500);
  EXPECT_EQ(p.wait(0), -1) << "the run is waiting for the printer";
  p.signal(SIGTERM);
  int status = p.wait(3000);
  ASSERT_NE(status, -1) << "SIGTERM did not end the wait";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  reader.signal(SIGKILL);
}

// Terminal mode: SIGTERM and SIGHUP end the run with the terminal given back.
TEST(ProcessFaults, TerminationAndHangUpInTheTerminal) {
  if (!testing_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const char* sig : {"TERM", "HUP"}) {
    TempDir dir;
    testing_support::Tmux tmux("cd " + dir.path() + " && " + kHelixor +
                               "; echo EXIT=\\$?; stty -a; sleep 60");
    ASSERT_TRUE(tmux.waitFor("ENTER PATH TO DIRECTORY")) << tmux.capture();
    std::string pid = runCommand("pgrep -P " + tmux.panePid() + " -x helixor").out;
    ASSERT_FALSE(pid.empty());
    runCommand(std::string("kill -") + sig + " " + pid);
    const std::string expected = std::string("EXIT=") + (sig[0] == 'T' ? "143" : "129");
    ASSERT_TRUE(tmux.waitFor(expected, 5000, true)) << sig << ": " << tmux.capture(false, true);
    std::string after = tmux.capture(false, true);
    EXPECT_NE(after.find(" icanon"), std::string::npos) << after;
    EXPECT_NE(after.find(" echo"), std::string::npos) << after;
  }
}

// The modules are loaded only from the one folder fixed at build or install time, found
// from the program's real path, and only when no one but root or the user could have put
// them there: a copy of the program in a tree that others may write does not run a module
// planted in it (it says why, status 4), and a missing module is a fault of the
// installation, not of the command line.
TEST(ProcessFaults, PlantedModuleIsNotLoaded) {
  TempDir dir;
  char* real = ::realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string root = real;
  ::free(real);
  const std::string modules = root + "/lib/helixor/modules";
  ASSERT_EQ(runCommand("mkdir -p " + root + "/bin " + modules + " && cp " + kHelixor + " " + root +
                       "/bin/ && cp " + kHelixor + " " + root + "/ && echo ok")
                .out,
            "ok\n");
  dir.write("station.json",
            "{\"name\": \"Testport\", \"latitude\": 50, \"longitude\": -4, \"constituents\": "
            "[{\"name\": \"M2\", \"amplitude\": 1.0, \"phase\": 0}]}");
  const std::string arguments = " predict --data " + std::string(SUITE_SOURCE_DIR) +
                                "/data --station station.json --at 2024-01-01T12:00 "
                                "--tz Europe/Paris 2>&1";
  const std::string zones = modules + "/zones.so";
  auto run = [&](const std::string& program) {
    return runCommand("cd " + root + " && " + program + arguments);
  };
  const testing_support::CommandResult missing = run(root + "/bin/helixor");
  EXPECT_EQ(missing.status, 4);
  EXPECT_NE(missing.out.find("time zones cannot be read: zones.so is not installed (there is no " +
                             zones + ")"),
            std::string::npos)
      << missing.out;

  ASSERT_EQ(runCommand("cp " + kBin + "/lib/helixor/modules/zones.so " + zones + " && echo ok").out,
            "ok\n");
  struct Case {
    std::string what;
    mode_t lib, folder, module;
    uid_t owner;
    std::string why;  // "" when the module is loaded
    gid_t folderGroup = ::getegid();
  };
  // A group of others (users, gid 100) and the private group of root (gid 0, root's alone):
  // giving a folder to either needs root.
  const bool asRoot = ::geteuid() == 0;
  const Case cases[] = {
      {"a folder that anyone may write", 0755, 0777, 0644, 0,
       "its folder " + modules + " may be written by others (mode 0777)"},
      {"a folder that a group of others may write", 0755, 0775, 0644, 0,
       "its folder " + modules + " may be written by others (mode 0775)", 100},
      {"a folder that the owner's private group may write (umask 002)", 0755, 0775, 0644, 0, "", 0},
      {"a module that anyone may write", 0755, 0755, 0666, 0,
       "the module " + zones + " may be written by others (mode 0666)"},
      {"a folder above that anyone may write", 0777, 0755, 0644, 0,
       "the folder " + root + "/lib may be written by others (mode 0777)"},
      {"a module of another user", 0755, 0755, 0644, 65534,
       "the module " + zones + " belongs to another user (uid 65534)"},
      {"a sticky folder above, the module's own", 01777, 0755, 0644, 0, ""},
      {"every part the user's own", 0755, 0755, 0644, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != ::geteuid() && !asRoot) continue;  // giving a file away needs root
    if (c.folderGroup != ::getegid() && !asRoot) continue;
    ASSERT_EQ(::chown(modules.c_str(), ::geteuid(), c.folderGroup), 0);
    ASSERT_EQ(::chmod((root + "/lib").c_str(), c.lib), 0);
    ASSERT_EQ(::chmod(modules.c_str(), c.folder), 0);
    ASSERT_EQ(::chmod(zones.c_str(), c.module), 0);
    ASSERT_EQ(::chown(zones.c_str(), c.owner == 0 ? ::geteuid() : c.owner, ::getegid()), 0);
    const testing_support::CommandResult r = run(root + "/bin/helixor");
    if (c.why.empty()) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_NE(r.out.find("2024-01-01T12:00:00+01:00,"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.status, 4);
      EXPECT_NE(r.out.find("time zones cannot be read: " + zones + " is not loaded: " + c.why),
                std::string::npos)
          << r.out;
    }
  }
  // A copy outside bin/ looks in PREFIX/lib/helixor/modules/ above its own folder alone,
  // not in a lib/ beside it.
  const testing_support::CommandResult beside = run(root + "/helixor");
  EXPECT_EQ(beside.status, 4);
  EXPECT_NE(beside.out.find("zones.so is not installed"), std::string::npos) << beside.out;
}
