// What a back end does for the emulated PC: present the screen model and deliver keys.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/screen_model.h"
#include "platform/signals.h"

namespace pc {

// Scripted input ran out while the program waited for a key.
class InputExhausted : public std::runtime_error {
 public:
  InputExhausted() : std::runtime_error("scripted input ran out") {}
};

// The device behind the back end went away while the run used it (the window's display
// connection was lost): the run ends as a hang-up of the terminal does, with this reason
// on standard error.
class DeviceLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen and waits at most timeoutMs for a key, or until one comes when
  // timeoutMs is kWaitForKey. Returns the key result: "" when none came (or the wait ended
  // for a resize), one character, or "\0" and an extended code.
  virtual std::string pollKey(const ScreenModel& screen, int timeoutMs) = 0;
  static constexpr int kWaitForKey = -1;
  // Shows the screen as it stands; a program busy computing calls this now and then
  // (through the keyboard's showProgress), so that the user sees its progress. A back end
  // may throw Interrupted here for a signal that arrived.
  virtual void present(const ScreenModel& screen) = 0;
  // End of the run: the last screen shown or written, the terminal given back. Never
  // throws Interrupted; the scripted back end throws HistoryWriteFailure when the history
  // cannot be written, after which the back end is finished all the same.
  virtual void finish(const ScreenModel& screen) = 0;
  virtual ScreenObserver* observer() { return nullptr; }
};

}  // namespace pc
