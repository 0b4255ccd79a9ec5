// The scripted back end: keys come from a byte stream (standard input), the screen history
// goes to an output stream as UTF-8 text. Used through a pipe and by the program tests.
#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <string>

#include "platform/backend.h"

namespace pc {

// Rows of a screen as history text: PC glyphs in UTF-8, no trailing blanks, trailing
// empty rows dropped.
std::string screenHistoryText(const ScreenModel& screen);
std::string rowHistoryText(const ScreenModel& screen, int row);

class ScriptedBackend : public Backend, private ScreenObserver {
 public:
  // Reads up to n bytes into buf, waiting at most timeoutMs for the first (for ever when
  // negative); returns the count, 0 at the end of input, kNothingYet when the wait ran out.
  using ByteSource = std::function<long(char* buf, size_t n, int timeoutMs)>;
  static constexpr long kNothingYet = -1;
  // How long a lone ESC waits for the rest of an escape sequence.
  static constexpr int kEscapeWaitMs = 50;
  // Digits kept of an escape sequence's parameter; a longer sequence is dropped.
  static constexpr size_t kMaxEscapeParameter = 8;

  ScriptedBackend(ByteSource source, std::ostream& history);
  // Keys from a fixed text (for tests).
  ScriptedBackend(std::string keys, std::ostream& history);
  // Keys from a file descriptor (standard input); a signal that ends the run interrupts
  // the wait (Interrupted is thrown).
  static ByteSource fdSource(int fd);

  std::string pollKey(const ScreenModel& screen, int timeoutMs) override;
  // Nothing to show; a signal that arrived ends the run here (Interrupted is thrown).
  void present(const ScreenModel&) override;
  // Writes the final screen; throws HistoryWriteFailure when the history cannot be written.
  void finish(const ScreenModel& screen) override;
  ScreenObserver* observer() override { return this; }

 private:
  void rowScrolledOff(const ScreenModel& screen, int row) override;
  void beforeClear(const ScreenModel& screen) override;
  // Next input byte, or -1 at the end; waits at most timeoutMs (for ever when negative),
  // then -2 when nothing came.
  int next(int timeoutMs = -1);
  int peek(int timeoutMs = -1);
  void writeHistory(const std::string& text);
  std::string escapeSequence();

  ByteSource source_;
  std::ostream& history_;
  std::deque<char> pending_;
  bool ended_ = false;
  bool finished_ = false;
  bool afterCr_ = false;  // an LF that comes next is the second half of a CR LF
};

}  // namespace pc
