// What a back end does for the emulated PC: present the screen model and deliver keys.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/screen_model.h"

namespace pc {

// Scripted input ran out while the program waited for a key.
class InputExhausted : public std::runtime_error {
 public:
  InputExhausted() : std::runtime_error("scripted input ran out") {}
};

// Ctrl-C, SIGTERM or SIGHUP arrived.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal) : std::runtime_error("interrupted"), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

inline constexpr int kWaitForKey = -1;

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen and waits at most timeoutMs for a key (kWaitForKey: until one comes).
  // Returns the key result: "" when none came, one character, or "\0" and an extended
  // code.
  virtual std::string pollKey(const ScreenModel& screen, int timeoutMs) = 0;
  // Shows the screen as it stands; a program busy computing calls this now and then, so
  // that the user sees its progress and Ctrl-C is noticed (Interrupted is thrown).
  virtual void present(const ScreenModel& screen) = 0;
  // End of the run: the last screen shown or written, the terminal given back.
  virtual void finish(const ScreenModel& screen) = 0;
  virtual ScreenObserver* observer() { return nullptr; }
};

}  // namespace pc
