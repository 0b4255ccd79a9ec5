// Test support for the end-to-end tests: running a command through the shell, and a tmux
// server of the test's own in which an executable runs in a real terminal.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "files.h"

namespace testing_support {

struct CommandResult {
  int status;
  std::string out;
};

inline CommandResult runCommand(const std::string& command) {
  CommandResult r{-1, ""};
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// What a command line run by runBuilt gives: its status and what it wrote on its two
// streams.
struct RunResult {
  int status;
  std::string out, err;
};

// commandLine run in dir by the shell, its program named from the build tree
// (SUITE_BINARY_DIR), its standard error caught in dir/err.
inline RunResult runBuilt(const TempDir& dir, const std::string& commandLine) {
  CommandResult r = runCommand("cd " + dir.path() + " && " + SUITE_BINARY_DIR + "/" + commandLine +
                               " 2>" + dir.file("err"));
  return RunResult{r.status, r.out, readFile(dir.file("err"))};
}

inline bool haveTmux() {
  return runCommand("command -v tmux >/dev/null 2>&1 && echo yes").out == "yes\n";
}

// A tmux server of the test's own, removed at the end. In the command, `$` must be
// escaped: the shell that starts tmux would expand it first.
class Tmux {
 public:
  explicit Tmux(const std::string& command, int width = 80, int height = 25) {
    socket_ = "suite-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++);
    tmux("-f /dev/null new-session -d -s t -x " + std::to_string(width) + " -y " +
         std::to_string(height) + " \"" + command + "\"");
  }
  ~Tmux() { tmux("kill-server 2>/dev/null"); }
  void resize(int width, int height) {
    tmux("resize-window -t t -x " + std::to_string(width) + " -y " + std::to_string(height));
  }
  void keys(const std::string& k) { tmux("send-keys -t t " + k); }
  // The pane as text; with escapes its colours too, with scrollback the lines above it.
  std::string capture(bool escapes = false, bool scrollback = false) {
    return tmux(std::string("capture-pane -p ") + (escapes ? "-e " : "") +
                (scrollback ? "-S -200 " : "") + "-t t")
        .out;
  }
  // Waits until the pane shows the text; false after the timeout.
  bool waitFor(const std::string& text, int ms = 5000, bool scrollback = false) {
    for (int t = 0; t < ms; t += 50) {
      if (capture(false, scrollback).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string panePid() {
    std::string s = tmux("list-panes -t t -F '#{pane_pid}'").out;
    return s.substr(0, s.find('\n'));
  }

 private:
  CommandResult tmux(const std::string& args) {
    return runCommand("tmux -L " + socket_ + " " + args);
  }
  std::string socket_;
  static inline int counter_ = 0;
};

}  // namespace testing_support
