// The terminal back end (ncurses): shows the screen model in the PC colours with the PC
// glyphs as Unicode, the graphics screen as braille dots under its text grid, decodes the
// terminal's keys, and gives the terminal back clean on every way out.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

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
  // What a terminal cell shows: its glyph and PC colours.
  struct ShownCell {
    char32_t glyph = 0;
    uint8_t fg = 0, bg = 0;
    bool operator==(const ShownCell&) const = default;
  };

  void show(const ScreenModel& screen);
  void draw(const ScreenModel& screen);
  void drawRow(const ScreenModel& screen, int row);
  void drawTooSmall(int rowsNeeded);
  int colourPair(int foreground, int background);
  void restore();
  // Sleeps until the terminal has input, a signal arrives or the terminal is resized.
  void waitForEvent();

  std::string programName_;
  void* screen_ = nullptr;  // the ncurses SCREEN
  bool active_ = false;
  uint64_t shownVersion_ = ~0ULL;
  int shownLines_ = -1, shownCols_ = -1;
  // The cells as last drawn, and the row versions they were drawn from; a cleared shadow
  // draws everything again.
  std::vector<ShownCell> shown_;
  // Graphics mode: each cell's braille glyph and colour, and the pixel version they are of.
  struct BrailleCell {
    char32_t glyph = U' ';
    int colour = 15;
    uint64_t version = ~0ULL;
  };
  std::vector<BrailleCell> braille_;
  std::array<uint64_t, ScreenModel::kGraphicsRows> shownRowVersion_{};
  uint64_t pixelsShown_ = 0;  // the screen version the pixels were last drawn at
  ScreenMode shownMode_ = ScreenMode::text;
  std::chrono::steady_clock::time_point lastDraw_{};
  int pairs_[16][16] = {};
  int nextPair_ = 1;
};

}  // namespace pc
