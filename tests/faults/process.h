// Test support for the fault tests: an executable of the suite started as a real process,
// its standard input a pipe the test writes to, its standard output a file, so that
// signals, closed descriptors and limits act as they do for a user.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class Process {
 public:
  // Starts argv[0] with the arguments, in directory dir, its output to outPath.
  Process(const std::vector<std::string>& argv, const std::string& dir,
          const std::string& outPath) {
    int in[2];
    if (::pipe(in) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::close(in[0]);
      ::close(in[1]);
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::close(out);
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT leaves no core file behind
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(in[0]);
    in_ = in[1];
  }
  ~Process() {
    closeInput();
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  void send(const std::string& keys) {
    if (::write(in_, keys.data(), keys.size()) < 0) {
    }
  }
  void closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }
  void signal(int sig) { ::kill(pid_, sig); }
  // Waits for the end, at most ms; the raw wait status, or -1 when it did not end.
  int wait(int ms = 10000) {
    for (int t = 0; t <= ms; t += 10) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        waited_ = true;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  bool waited_ = false;
};

inline void pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace testing_support
