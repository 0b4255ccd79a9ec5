// The terminal back end's module (terminal.so): ncurses.
#include "platform/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncurses.h>
#include <poll.h>
#include <signal.h>
#include <term.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/module_interface.h"
#include "platform/pc_error.h"
#include "platform/scripted_backend.h"
#include "platform/signals.h"

namespace pc {

namespace {

// PC colour number (0-15) to the curses base colour; 8-15 are the bright ones.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The terminal's size changed: set by the SIGWINCH handler put in front of ncurses' own,
// so that a wait for input sees a resize that came just before it began.
volatile std::sig_atomic_t gResized = 0;
struct sigaction gCursesWinch {};

void onWinch(int sig) {
  gResized = 1;
  if (gCursesWinch.sa_handler != SIG_DFL && gCursesWinch.sa_handler != SIG_IGN &&
      !(gCursesWinch.sa_flags & SA_SIGINFO))
    gCursesWinch.sa_handler(sig);
}

void chainWinch() {
  struct sigaction sa {};
  sa.sa_handler = onWinch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGWINCH, &sa, &gCursesWinch);
}

void unchainWinch() {
  sigaction(SIGWINCH, &gCursesWinch, nullptr);
}

// Progress of a busy program is shown at most this often; a wait for a key always
// shows the screen first.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// Braille: 2 x 4 dots for the 8 x 16 pixels of cell (row, column), a dot for each 4 x 4
// block that holds a lit pixel, in the colour of the last lit pixel found (15 for none).
char32_t brailleCell(const ScreenModel& screen, int r, int c, int& colour) {
  static const int kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  const uint8_t* pixels = screen.pixels().data();
  int bits = 0;
  colour = 15;
  // Most cells of a plot are dark: eight pixels of a row at a time tell.
  uint64_t lit = 0;
  for (int py = 0; py < 16; ++py) {
    uint64_t row;
    std::memcpy(&row, pixels + ((r - 1) * 16 + py) * ScreenModel::kPixelWidth + (c - 1) * 8, 8);
    lit |= row;
  }
  if (lit == 0) return U' ';
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      for (int py = 0; py < 4; ++py) {
        const uint8_t* p =
            pixels + ((r - 1) * 16 + dy * 4 + py) * ScreenModel::kPixelWidth + (c - 1) * 8 + dx * 4;
        for (int px = 0; px < 4; ++px) {
          if (p[px] > 0) {
            bits |= kDotBit[dy][dx];
            colour = p[px];
          }
        }
      }
  return bits ? static_cast<char32_t>(0x2800 + bits) : U' ';
}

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
  if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) {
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
  set_escdelay(25);
  if (has_colors()) start_color();
  chainWinch();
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
  unchainWinch();
}

int TerminalBackend::colourPair(int foreground, int background) {
  if (!has_colors()) return 0;
  int& pair = pairs_[foreground & 15][background & 15];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    bool bright16 = COLORS >= 16;
    auto fg =
        static_cast<short>(kCursesColour[foreground & 7] + ((bright16 && foreground >= 8) ? 8 : 0));
    auto bg =
        static_cast<short>(kCursesColour[background & 7] + ((bright16 && background >= 8) ? 8 : 0));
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

void TerminalBackend::drawRow(const ScreenModel& screen, int r) {
  const bool graphics = screen.mode() == ScreenMode::graphics;
  const Cell* cells = screen.rowCells(r);
  ShownCell* shown = &shown_[static_cast<size_t>(r - 1) * ScreenModel::kColumns];
  for (int c = 1; c <= ScreenModel::kColumns; ++c) {
    const Cell& cell = cells[c - 1];
    int fg = cell.attr & 15, bg = (cell.attr >> 4) & 15;
    char32_t glyph = cp437ToUnicode(cell.ch);
    if (graphics && !cell.written) {
      BrailleCell& b = braille_[static_cast<size_t>(r - 1) * ScreenModel::kColumns + c - 1];
      const uint64_t version = screen.pixelCellVersion(r, c);
      if (b.version != version) {
        b.glyph = brailleCell(screen, r, c, b.colour);
        b.version = version;
      }
      glyph = b.glyph;
      fg = b.colour;
      bg = 0;
    }
    const ShownCell now{glyph, static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)};
    if (shown[c - 1] == now) continue;
    shown[c - 1] = now;
    wchar_t wc[2] = {static_cast<wchar_t>(glyph), 0};
    attr_t attr = (!has_colors() || COLORS >= 16 || fg < 8) ? A_NORMAL : A_BOLD;
    cchar_t cc;
    setcchar(&cc, wc, attr, static_cast<short>(colourPair(fg, bg)), nullptr);
    mvadd_wch(r - 1, c - 1, &cc);
  }
}

void TerminalBackend::draw(const ScreenModel& screen) {
  int rows = screen.rows();
  const bool graphics = screen.mode() == ScreenMode::graphics;
  if (LINES < rows || COLS < ScreenModel::kColumns) {
    drawTooSmall(rows);
    shown_.clear();
    return;
  }
  // Only the rows that changed since they were drawn, and in them only the cells that
  // show something else; a new size or mode draws all.
  if (shown_.empty() || LINES != shownLines_ || COLS != shownCols_ || screen.mode() != shownMode_) {
    if (!shown_.empty()) erase();
    shown_.assign(static_cast<size_t>(ScreenModel::kGraphicsRows) * ScreenModel::kColumns,
                  ShownCell{});
    shownRowVersion_.fill(~0ULL);
    braille_.assign(shown_.size(), BrailleCell{});
    shownMode_ = screen.mode();
  }
  for (int r = 1; r <= rows; ++r) {
    bool changed = screen.rowVersion(r) != shownRowVersion_[static_cast<size_t>(r - 1)];
    for (int c = 1; graphics && !changed && c <= ScreenModel::kColumns; ++c)
      changed = screen.pixelCellVersion(r, c) > pixelsShown_;
    if (!changed) continue;
    drawRow(screen, r);
    shownRowVersion_[static_cast<size_t>(r - 1)] = screen.rowVersion(r);
  }
  pixelsShown_ = screen.version();
  curs_set(screen.cursorVisible() ? 1 : 0);
  move(screen.cursorRow() - 1, screen.cursorColumn() - 1);
  refresh();
  lastDraw_ = std::chrono::steady_clock::now();
}

void TerminalBackend::present(const ScreenModel& screen) {
  if (!active_) return;
  throwIfSignalled();
  if (std::chrono::steady_clock::now() - lastDraw_ < kProgressInterval) return;
  show(screen);
}

void TerminalBackend::show(const ScreenModel& screen) {
  if (screen.version() == shownVersion_ && LINES == shownLines_ && COLS == shownCols_) return;
  draw(screen);
  shownVersion_ = screen.version();
  shownLines_ = LINES;
  shownCols_ = COLS;
}

void TerminalBackend::waitForEvent() {
  // The signals stay blocked from the last look at their flags until ppoll waits, so one
  // that arrives in between ends the wait instead of being noticed after the next key.
  sigset_t wake, before;
  sigemptyset(&wake);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGWINCH}) sigaddset(&wake, sig);
  sigprocmask(SIG_BLOCK, &wake, &before);
  if (pendingSignal() == 0 && gResized == 0) {
    pollfd in{0, POLLIN, 0};
    ::ppoll(&in, 1, nullptr, &before);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::string TerminalBackend::pollKey(const ScreenModel& screen, int timeoutMs) {
  throwIfSignalled();
  show(screen);
  wint_t ch = 0;
  int kind = ERR;
  if (timeoutMs >= 0) {
    timeout(timeoutMs);
    kind = get_wch(&ch);
  } else {
    // Block until a key, a signal or a resize: no timed wake-ups while the user thinks.
    timeout(0);
    while ((kind = get_wch(&ch)) == ERR) {
      throwIfSignalled();
      waitForEvent();
      throwIfSignalled();
      if (gResized) {
        gResized = 0;
        // ncurses reports the new size as KEY_RESIZE on the next read.
        continue;
      }
    }
  }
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
        shownVersion_ = ~0ULL;
        shown_.clear();
        show(screen);
        return "";
      default:
        if (ch >= static_cast<wint_t>(KEY_F(1)) && ch <= static_cast<wint_t>(KEY_F(10)))
          return key::extended(key::kF1 + static_cast<int>(ch - KEY_F(1)));
        return "";
    }
  }
  if (ch == '\r' || ch == '\n') return key::plain(key::kEnter);
  if (ch == 127 || ch == 8) return key::plain(key::kBackspace);
  if (ch < 128) return key::plain(static_cast<int>(ch));
  int code = unicodeToCp437(static_cast<char32_t>(ch));
  return code > 0 ? key::plain(code) : "";
}

void TerminalBackend::finish(const ScreenModel& screen) {
  if (!active_) return;
  // No signal check here: whatever arrived, the terminal is given back first.
  try {
    show(screen);
  } catch (...) {
  }
  restore();
  // As on the PC, the last screen stays in view after the program ends.
  std::string text = screenHistoryText(screen);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace pc

extern "C" __attribute__((visibility("default"))) pc::Backend* suiteCreateBackendV1(
    const pc::BackendHost& host, const std::string& programName) {
  pc::setModuleHost(host);
  return new pc::TerminalBackend(programName);
}
