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
  // Reads up to n bytes into buf; returns 0 at the end of input.
  using ByteSource = std::function<size_t(char* buf, size_t n)>;

  ScriptedBackend(ByteSource source, std::ostream& history);
  // Keys from a fixed text (for tests).
  ScriptedBackend(std::string keys, std::ostream& history);
  // Keys from a file descriptor (standard input).
  static ByteSource fdSource(int fd);

  std::string pollKey(const ScreenModel& screen, int timeoutMs) override;
  void present(const ScreenModel&) override {}
  void finish(const ScreenModel& screen) override;
  ScreenObserver* observer() override { return this; }

 private:
  void rowScrolledOff(const ScreenModel& screen, int row) override;
  void beforeClear(const ScreenModel& screen) override;
  // Next input byte, or -1 at the end.
  int next();
  int peek();
  std::string escapeSequence();

  ByteSource source_;
  std::ostream& history_;
  std::deque<char> pending_;
  bool ended_ = false;
  bool finished_ = false;
};

}  // namespace pc
