/*
 * Draws the screen model through ncurses and turns terminal input into key strings. pollKey
 * presents the screen before it waits; present checks for a signal and calls show, which redraws
 * when the model's version or the terminal's size has changed. The constructor takes the terminal
 * over and restore gives it back, guarded by active_, so that finish and the destructor can both
 * call it.
 */
#include "platform/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
// Has to come before ncurses.h, which may otherwise not declare the wide-character calls used
// below, such as get_wch and setcchar.
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncurses.h>
#include <term.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/pc_error.h"
#include "platform/scripted_backend.h"
#include "platform/signals.h"

namespace pc {

namespace {

// PC colour number (0-15) to the curses base colour; 8-15 are the bright ones.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

TerminalBackend::TerminalBackend(std::string programName) : programName_(std::move(programName)) {
  // The terminal's character set only: messages, number formats and the matching of
  // file names stay the same as in scripted mode.
  std::setlocale(LC_CTYPE, "");
  const char* term = std::getenv("TERM");
  const std::string refused = std::string("cannot use the terminal (TERM=") + (term ? term : "") +
                              "); run with --script instead";
  // newterm rather than initscr: an unusable terminal is reported, not a silent exit.
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) throw StartupFailure(refused);
  // A terminal that cannot place the cursor (TERM=dumb) would show a blank screen.
  const char* cup = tigetstr(const_cast<char*>("cup"));
  // tigetstr returns null for a capability the terminal lacks and -1 for a name that is not a
  // string capability.
  if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) {
    // Undone by hand here, because the destructor does not run for an object whose constructor
    // throws.
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    throw StartupFailure(refused);
  }
  active_ = true;
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // Milliseconds ncurses waits after ESC for the rest of a key sequence; its default of 1000 would
  // make the Escape key lag.
  set_escdelay(25);
  if (has_colors()) start_color();
}

TerminalBackend::~TerminalBackend() {
  restore();
}

void TerminalBackend::restore() {
  if (!active_) return;
  active_ = false;
  curs_set(1);
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
}

// Makes a pair when it is first needed. Pair 0 is curses' own default, so 0 in the table can mean
// not made yet, and it is also the result once the pairs run out. Attribute 0x1E is foreground 14
// on background 1: with 16 colours that becomes 3 + 8 = 11 on 4, with 8 colours 3 on 4, and draw
// adds bold for the brightness.
int TerminalBackend::colourPair(int foreground, int background) {
  if (!has_colors()) return 0;
  int& pair = pairs_[foreground & 15][background & 15];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    bool bright16 = COLORS >= 16;
    short fg = kCursesColour[foreground & 7] + ((bright16 && foreground >= 8) ? 8 : 0);
    short bg = kCursesColour[background & 7] + ((bright16 && background >= 8) ? 8 : 0);
    init_pair(static_cast<short>(nextPair_), fg, bg);
    pair = nextPair_++;
  }
  return pair;
}

void TerminalBackend::drawTooSmall(int rowsNeeded) {
  erase();
  attrset(A_NORMAL);
  curs_set(0);
  char line[160];
  std::snprintf(line, sizeof line, "%s needs a terminal of at least 80 x %d;", programName_.c_str(),
                rowsNeeded);
  mvaddnstr(0, 0, line, COLS);
  std::snprintf(line, sizeof line, "this one is %d x %d. Please enlarge it.", COLS, LINES);
  if (LINES > 1) mvaddnstr(1, 0, line, COLS);
  refresh();
}

void TerminalBackend::draw(const ScreenModel& screen) {
  int rows = screen.rows();
  if (LINES < rows || COLS < ScreenModel::kColumns) {
    drawTooSmall(rows);
    return;
  }
  bool graphics = screen.mode() == ScreenMode::graphics;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= ScreenModel::kColumns; ++c) {
      const Cell& cell = screen.cell(r, c);
      int fg = cell.attr & 15, bg = (cell.attr >> 4) & 15;
      char32_t glyph = cp437ToUnicode(cell.ch);
      if (graphics && !cell.written) {
        // Braille: 2 x 4 dots for the 8 x 16 pixels of the cell, a dot for each 4 x 4
        // block that holds a lit pixel, in the colour of the last lit pixel found.
        static const int kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
        int bits = 0, colour = 15;
        bg = 0;
        for (int dy = 0; dy < 4; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            for (int py = 0; py < 4; ++py)
              for (int px = 0; px < 4; ++px) {
                // In the top left cell, pixel (5, 9) falls in block dx = 1, dy = 2, which sets bit
                // 0x20 and alone gives glyph U+2820.
                int p = screen.pixel((c - 1) * 8 + dx * 4 + px, (r - 1) * 16 + dy * 4 + py);
                if (p > 0) {
                  bits |= kDotBit[dy][dx];
                  colour = p;
                }
              }
        glyph = bits ? static_cast<char32_t>(0x2800 + bits) : U' ';
        fg = colour;
      }
      wchar_t wc[2] = {static_cast<wchar_t>(glyph), 0};
      attr_t attr = (!has_colors() || COLORS >= 16 || fg < 8) ? A_NORMAL : A_BOLD;
      cchar_t cc;
      setcchar(&cc, wc, attr, static_cast<short>(colourPair(fg, bg)), nullptr);
      mvadd_wch(r - 1, c - 1, &cc);
    }
  }
  if (screen.cursorVisible()) {
    curs_set(1);
    move(screen.cursorRow() - 1, screen.cursorColumn() - 1);
  } else {
    curs_set(0);
    move(screen.cursorRow() - 1, screen.cursorColumn() - 1);
  }
  refresh();
}

void TerminalBackend::present(const ScreenModel& screen) {
  if (!active_) return;
  throwIfSignalled();
  show(screen);
}

void TerminalBackend::show(const ScreenModel& screen) {
  // The size counts as well as the version, since a resize can switch between the picture and the
  // notice that the terminal is too small.
  if (screen.version() == shownVersion_ && LINES == shownLines_ && COLS == shownCols_) return;
  draw(screen);
  shownVersion_ = screen.version();
  shownLines_ = LINES;
  shownCols_ = COLS;
}

std::string TerminalBackend::pollKey(const ScreenModel& screen, int timeoutMs) {
  present(screen);
  timeout(timeoutMs);
  wint_t ch = 0;
  int kind = get_wch(&ch);
  // Checked before ERR, so that a signal during the wait is thrown and not returned as an empty
  // key.
  throwIfSignalled();
  if (kind == ERR) return "";
  if (kind == KEY_CODE_YES) {
    switch (ch) {
      case KEY_HOME:
        return key::extended(key::kHome);
      case KEY_END:
        return key::extended(key::kEnd);
      case KEY_LEFT:
        return key::extended(key::kLeft);
      case KEY_RIGHT:
        return key::extended(key::kRight);
      case KEY_UP:
        return key::extended(key::kUp);
      case KEY_DOWN:
        return key::extended(key::kDown);
      case KEY_IC:
        return key::extended(key::kInsert);
      case KEY_DC:
        return key::extended(key::kDelete);
      case KEY_BACKSPACE:
        return key::plain(key::kBackspace);
      case KEY_ENTER:
        return key::plain(key::kEnter);
      case KEY_RESIZE:
        // Resets to the value that stands for nothing shown yet, so present redraws even though
        // the model has not changed.
        shownVersion_ = ~0ULL;
        present(screen);
        return "";
      default:
        // F3, for example, gives kF1 + 2.
        if (ch >= static_cast<wint_t>(KEY_F(1)) && ch <= static_cast<wint_t>(KEY_F(10)))
          return key::extended(key::kF1 + static_cast<int>(ch - KEY_F(1)));
        return "";
    }
  }
  if (ch == '\r' || ch == '\n') return key::plain(key::kEnter);
  if (ch == 127 || ch == 8) return key::plain(key::kBackspace);
  if (ch < 128) return key::plain(static_cast<int>(ch));
  // Typed characters from 128 up are looked up in the PC character set; one without a code there
  // gives an empty string, the same result as a timeout.
  int code = unicodeToCp437(static_cast<char32_t>(ch));
  return code > 0 ? key::plain(code) : "";
}

void TerminalBackend::finish(const ScreenModel& screen) {
  if (!active_) return;
  // No signal check here: whatever arrived, the terminal is given back first.
  try {
    // An exception from drawing is swallowed, because it would otherwise skip restore and leave
    // the terminal in curses mode.
    show(screen);
  } catch (...) {
  }
  // Has to precede the output below, which is meant for the normal screen that endwin brings back.
  restore();
  // As on the PC, the last screen stays in view after the program ends.
  std::string text = screenHistoryText(screen);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace pc
