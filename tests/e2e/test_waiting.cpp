// A program waiting for a key in a real terminal (tmux) sleeps until a key, a signal or a
// resize comes: no CPU while the user thinks, and each of the three still gets its answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "../support/e2e.h"
#include "../support/session.h"

using testing_support::haveTmux;
using testing_support::runCommand;
using testing_support::TempDir;
using testing_support::Tmux;

namespace {

const std::string kBin = SUITE_BINARY_DIR;

// Nanoseconds the process has run on a CPU (user and system), from the scheduler.
long long runNanoseconds(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/schedstat");
  long long ns = -1;
  stat >> ns;
  return ns;
}

TEST(Waiting, AtAPromptUsesNoCpuAndWakesForKeyResizeAndSignal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux tmux("cd " + dir.path() + " && " + kBin +
            "/helixor --today 2000/01/01; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(tmux.waitFor("ENTER PATH TO DIRECTORY WITH DATA FILES")) << tmux.capture();
  std::string pid = runCommand("pgrep -P " + tmux.panePid() + " -x helixor").out;
  pid = pid.substr(0, pid.find('\n'));
  ASSERT_FALSE(pid.empty());
  // Let the start-up settle, then watch a quiet stretch: at most 0.002 s in 10 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long long before = runNanoseconds(pid);
  ASSERT_GE(before, 0) << "no scheduler statistics";
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long long used = runNanoseconds(pid) - before;
  EXPECT_LE(used, 600'000) << used << " ns of CPU in 3 s of waiting";

  tmux.keys("abc");
  ASSERT_TRUE(tmux.waitFor("DATA FILES abc")) << tmux.capture();
  tmux.resize(60, 20);
  ASSERT_TRUE(tmux.waitFor("this one is 60 x 20")) << tmux.capture();
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitFor("DATA FILES abc")) << tmux.capture();
  ASSERT_EQ(runCommand("kill -TERM " + pid).status, 0);
  EXPECT_TRUE(tmux.waitFor("EXIT=143", 5000, true)) << tmux.capture();
}

}  // namespace
