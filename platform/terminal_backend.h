// The terminal back end (ncurses): shows the screen model in the PC colours with the PC
// glyphs as Unicode, the graphics screen as braille dots under its text grid, decodes the
// terminal's keys, and gives the terminal back clean on every way out.
#pragma once

#include <string>

#include "platform/backend.h"

namespace pc {

class TerminalBackend : public Backend {
 public:
  explicit TerminalBackend(std::string programName);
  ~TerminalBackend() override;

  std::string pollKey(const ScreenModel& screen, int timeoutMs) override;
  void present(const ScreenModel& screen) override;
  void finish(const ScreenModel& screen) override;

 private:
  void show(const ScreenModel& screen);  // present without the signal check
  void draw(const ScreenModel& screen);
  void drawTooSmall(int rowsNeeded);
  int colourPair(int foreground, int background);
  void restore();

  std::string programName_;
  void* screen_ = nullptr;  // the ncurses SCREEN
  bool active_ = false;
  uint64_t shownVersion_ = ~0ULL;
  int shownLines_ = -1, shownCols_ = -1;
  int pairs_[16][16] = {};
  int nextPair_ = 1;
};

}  // namespace pc
