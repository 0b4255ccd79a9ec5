// The built executables, run for real: scripted through a pipe, and the terminal back end
// inside tmux.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "../support/e2e.h"
#include "../support/session.h"

using testing_support::haveTmux;
using testing_support::readFile;
using testing_support::runCommand;
using testing_support::TempDir;
using testing_support::Tmux;

namespace {

const std::string kBin = SUITE_BINARY_DIR;

}  // namespace

TEST(Executables, HelpAndBadUsage) {
  testing_support::CommandResult help = runCommand(kBin + "/helixor --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--printer FILE"), std::string::npos);
  EXPECT_NE(help.out.find("LPT1.PRN"), std::string::npos);
  // The redirection brings standard error into the captured text, so the message is found on
  // either stream. 64 is EX_USAGE of sysexits.h.
  testing_support::CommandResult bad = runCommand(kBin + "/helixor --bogus 2>&1");
  EXPECT_EQ(bad.status, 64);
  EXPECT_NE(bad.out.find("unknown argument"), std::string::npos);
}

TEST(Executables, ScriptedThroughAPipe) {
  TempDir dir;
  std::string data = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/minimal";
  // The last n answers DO ANOTHER CASE and ends the run normally; without it the input would run
  // out, which has an exit status of its own, 3.
  std::string cmd = "printf '" + data + "\\rn\\r50\\r\\r\\rn\\rn\\r' | " + kBin +
                    "/helixor --today 1994/07/15 --printer " + dir.file("lpt");
  testing_support::CommandResult r = runCommand(cmd);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(std::string(30, ' ') + "HELIXOR" + std::string(25, ' ') + " 1994/07/15\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("DO ANOTHER CASE (Y/N) ?n"), std::string::npos) << r.out;
  // PRINT RESULTS was answered with n, so nothing may reach the printer file.
  EXPECT_EQ(readFile(dir.file("lpt")), "");
}

TEST(Executables, ScriptedInputRunningOutExitsWithThree) {
  TempDir dir;
  // One answer is piped in and the next prompt meets the end of the input. Finding that prompt in
  // the output shows that the first answer was taken before the run stopped.
  testing_support::CommandResult r =
      runCommand("printf 'data\\r' | " + kBin + "/helixor-omit --printer " + dir.file("lpt"));
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("PRINT RESULTS (Y/N) ?"), std::string::npos) << r.out;
}

TEST(Executables, TerminalBackEndInTmux) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  // The shell traps Ctrl-C so that it lives on to tell how helixor ended.
  Tmux tmux("trap : INT; cd " + dir.path() + " && " + kBin +
            "/helixor --today 1994/07/15; echo EXIT=\\$?; " + "stty -a; sleep 60");
  ASSERT_TRUE(tmux.waitFor("ENTER PATH TO DIRECTORY WITH DATA FILES")) << tmux.capture();
  std::string screen = tmux.capture();
  EXPECT_EQ(screen.substr(0, screen.find('\n')),
            std::string(30, ' ') + "HELIXOR" + std::string(25, ' ') + " 1994/07/15");
  std::string coloured = tmux.capture(true);
  // 44 is the ANSI code for a blue background, the end of a sequence such as ESC[44m.
  EXPECT_NE(coloured.find("44m"), std::string::npos) << "blue background: " << coloured;
  tmux.keys("data Enter");
  ASSERT_TRUE(tmux.waitFor("PRINT RESULTS (Y/N) ?")) << tmux.capture();
  EXPECT_NE(tmux.capture().find("ENTER PATH TO DIRECTORY WITH DATA FILES data"), std::string::npos);

  // Waiting at a prompt burns no CPU.
  std::string pid = runCommand("pgrep -P " + tmux.panePid() + " -x helixor").out;
  // pgrep prints one number per line; the line end has to go before the number becomes part of a
  // /proc path.
  pid = pid.substr(0, pid.find('\n'));
  ASSERT_FALSE(pid.empty());
  // Fields 14 and 15 of /proc/PID/stat are the user and system time in clock ticks. Splitting at
  // blanks counts them right because the name in field 2, helixor, has no blank in it.
  auto cpuTicks = [&] {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string field;
    long ticks = 0;
    for (int k = 1; k <= 15 && stat >> field; ++k)
      if (k == 14 || k == 15) ticks += std::stol(field);
    return ticks;
  };
  long before = cpuTicks();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  long used = cpuTicks() - before;
  // With the usual 100 ticks a second the limit is 10 ticks.
  EXPECT_LE(used, sysconf(_SC_CLK_TCK) / 10) << "more than 0.1 s of CPU in 2 s of waiting";

  tmux.keys("C-c");
  // 130 is 128 plus 2, the number of SIGINT. A trap that runs a command, unlike an ignored signal,
  // is not passed on to the programs the shell starts.
  ASSERT_TRUE(tmux.waitFor("EXIT=130", 5000, true)) << tmux.capture();
  std::string after = tmux.capture(false, true);
  // stty writes -icanon and -echo for modes that are off, so the leading blank is what tells on
  // from off.
  EXPECT_NE(after.find(" icanon"), std::string::npos) << after;
  EXPECT_NE(after.find(" echo"), std::string::npos) << after;
  EXPECT_NE(after.find("PRINT RESULTS (Y/N) ?"), std::string::npos)
      << "the last screen stays in view";
}

TEST(Executables, TerminalTooSmallSaysSoAndRecovers) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  // 60 x 20 is under the minimum in both directions, and the 80 x 25 set below meets it exactly.
  Tmux tmux("cd " + dir.path() + " && " + kBin + "/helixor; sleep 60", 60, 20);
  ASSERT_TRUE(tmux.waitFor("needs a terminal of at least 80 x 25")) << tmux.capture();
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitFor("ENTER PATH TO DIRECTORY WITH DATA FILES")) << tmux.capture();
  EXPECT_EQ(tmux.capture().find("needs a terminal"), std::string::npos);
}
