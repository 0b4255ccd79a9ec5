/*
 * Sends text items to the screen or the printer, breaking lines at column 80, and reads typed
 * answers from the keyboard. Output asks channelColumn where the channel stands, ends the line if
 * the item would not fit, then goes through rawWrite. The screen keeps its own cursor, while the
 * printer's position lives in printerCount, which has to follow what is sent. The ask functions
 * write the prompt, run the line editor, and repeat both until the answer is accepted.
 */
#include "lib/console.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/pc_error.h"

namespace lib {

namespace {

constexpr int kZoneWidth = 14;
constexpr int kLastZoneStart = 57;
constexpr size_t kMaxAnswer = 255;

// The 80th printable character brings its own line end, so the count stays within 0 to 79. A line
// feed and other control codes leave it alone.
void putPrinterChar(Console& con, std::string& out, char c) {
  out += c;
  unsigned char code = static_cast<unsigned char>(c);
  if (code >= 32) {
    if (++con.printerCount == kLineWidth) {
      out += "\r\n";
      con.printerCount = 0;
    }
  } else if (code == '\r') {
    con.printerCount = 0;
  } else if (code == 8 && con.printerCount > 0) {
    --con.printerCount;
  }
}

void rawWrite(Console& con, Channel ch, std::string_view text) {
  if (ch == Channel::screen) {
    con.machine.screen().putText(text);
    return;
  }
  // Most items are printable and end before column 80: they go to the device as they are.
  if (con.printerCount + static_cast<int>(text.size()) < kLineWidth &&
      std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 32; })) {
    con.machine.printer().write(text);
    con.printerCount += static_cast<int>(text.size());
    return;
  }
  // From count 70, 9 printable characters go out directly, but 10 reach column 80 and come through
  // here to get their line end.
  std::string out;
  for (char c : text) putPrinterChar(con, out, c);
  con.machine.printer().write(out);
}

// Where character k of a typed answer stands, for an answer that began at (row, column)
// when the screen had scrolled `scrolls` rows.
struct AnswerStart {
  int row, column;
  long scrolls;
};

void cursorToAnswerPosition(Console& con, const AnswerStart& start, size_t k) {
  pc::ScreenModel& screen = con.machine.screen();
  // Counted from column 1 of the starting row, then folded: start column 75 with k = 10 gives
  // offset 84, one row down at column 5. Rows scrolled since the start are subtracted, because the
  // answer has moved up with them.
  int offset = start.column - 1 + static_cast<int>(k);
  int row =
      start.row - static_cast<int>(screen.scrollCount() - start.scrolls) + offset / kLineWidth;
  screen.moveCursor(row, offset % kLineWidth + 1);
}

// The line editor of a prompted answer: echo, Backspace, Enter.
std::string readAnswerLine(Console& con, bool keepLine) {
  pc::ScreenModel& screen = con.machine.screen();
  bool wasVisible = screen.cursorVisible();
  screen.setCursorVisible(true);
  AnswerStart start{screen.cursorRow(),
                    screen.wrapPending() ? kLineWidth + 1 : screen.cursorColumn(),
                    screen.scrollCount()};
  // The prompt filled its line to column 80, so the answer starts on a fresh one, even when the
  // line is to be kept.
  if (start.column > kLineWidth) {
    screen.lineEnd();
    start = AnswerStart{screen.cursorRow(), 1, screen.scrollCount()};
  }
  // A question that keeps its line may not scroll: its answer ends at column 80.
  size_t limit = keepLine ? static_cast<size_t>(kLineWidth - start.column + 1) : kMaxAnswer;
  std::string answer;
  for (;;) {
    std::string k = con.machine.readKey();
    if (k.empty() || pc::key::isExtended(k)) continue;
    unsigned char c = static_cast<unsigned char>(k[0]);
    if (c == pc::key::kEnter) break;
    if (c == pc::key::kBackspace) {
      if (answer.empty()) continue;
      answer.pop_back();
      cursorToAnswerPosition(con, start, answer.size());
      screen.putChar(' ');
      cursorToAnswerPosition(con, start, answer.size());
      continue;
    }
    // Keys beyond the limit are dropped without echo, which keeps the screen and the answer in
    // step.
    if (c < 32 || answer.size() >= limit) continue;
    answer += static_cast<char>(c);
    screen.putChar(c);
  }
  screen.setCursorVisible(wasVisible);
  if (!keepLine) screen.lineEnd();
  return answer;
}

void refuse(Console& con) {
  writeLine(con, Channel::screen, "Redo from start");
}

}  // namespace

int channelColumn(const Console& con, Channel ch) {
  if (ch == Channel::printer) return con.printerCount + 1;
  const pc::ScreenModel& screen = con.machine.screen();
  // With a wrap pending the line is full but the cursor has not moved on; 81 makes the next
  // non-empty item start a new line.
  return screen.wrapPending() ? kLineWidth + 1 : screen.cursorColumn();
}

void writeText(Console& con, Channel ch, std::string_view text) {
  int column = channelColumn(con, ch);
  // At column 75 an item of 6 characters ends at 80 and stays, while one of 7 would reach 81 and
  // moves down. At column 1 a line end would gain no room, so a long item is written from there.
  if (column != 1 && column + static_cast<int>(text.size()) - 1 > kLineWidth) writeLineEnd(con, ch);
  rawWrite(con, ch, text);
}

void writeLineEnd(Console& con, Channel ch) {
  if (ch == Channel::screen) {
    con.machine.screen().lineEnd();
  } else {
    con.machine.printer().write("\r\n");
    con.printerCount = 0;
  }
}

void writeLine(Console& con, Channel ch, std::string_view text) {
  if (!text.empty()) writeText(con, ch, text);
  writeLineEnd(con, ch);
}

// A blank takes the place of a plus sign and another follows the number: 5 takes three characters,
// and so does -5.
void writePlainNumber(Console& con, Channel ch, long value) {
  // to_string writes the minus itself: no negation, which overflows for the least long.
  std::string text = value < 0 ? std::to_string(value) : " " + std::to_string(value);
  writeText(con, ch, text + " ");
}

void zoneSeparator(Console& con, Channel ch) {
  int column = channelColumn(con, ch);
  if (column >= kLastZoneStart) {
    writeLineEnd(con, ch);
    return;
  }
  // Zones start at columns 1, 15, 29, 43 and 57. Column 10 leads to 15 with 5 blanks; column 15,
  // already a start, leads to 29 with 14.
  int next = ((column - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  rawWrite(con, ch, std::string(static_cast<size_t>(next - column), ' '));
}

void formatWithTemplate(Console& con, Channel ch, std::string_view tmpl,
                        std::initializer_list<TemplateValue> values, bool endLine) {
  writeText(con, ch, applyTemplate(tmpl, values));
  if (endLine) writeLineEnd(con, ch);
}

void clearScreen(Console& con) {
  con.machine.screen().clear();
}

void locateCursor(Console& con, int row, int column, bool visible) {
  con.machine.screen().moveCursor(row, column);
  // False leaves the cursor's visibility as it was and does not hide it.
  if (visible) con.machine.screen().setCursorVisible(true);
}

// Takes exactly one item. A blank line is an accepted empty answer; a, b is refused because of the
// comma, but the same text in double quotes is taken whole. On refusal the answer may already have
// been overwritten.
bool parseTextAnswer(std::string_view typed, std::string& answer) {
  size_t start = typed.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    answer.clear();
    return true;
  }
  std::string_view s = typed.substr(start);
  std::string_view rest;
  if (s.front() == '"') {
    size_t close = s.find('"', 1);
    // Without a closing quote, everything after the opening one is the answer, commas and trailing
    // blanks included.
    if (close == std::string_view::npos) {
      answer = std::string(s.substr(1));
      return true;
    }
    answer = std::string(s.substr(1, close - 1));
    rest = s.substr(close + 1);
  } else {
    size_t comma = s.find(',');
    std::string_view taken = s.substr(0, comma);
    size_t last = taken.find_last_not_of(' ');
    answer = std::string(taken.substr(0, last == std::string_view::npos ? 0 : last + 1));
    rest = comma == std::string_view::npos ? std::string_view{} : s.substr(comma);
  }
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

std::string askText(Console& con, std::string_view prompt, bool keepLine) {
  for (;;) {
    writeText(con, Channel::screen, prompt);
    std::string answer;
    if (parseTextAnswer(readAnswerLine(con, keepLine), answer)) return answer;
    refuse(con);
  }
}

double askNumberRead(Console& con, std::string_view prompt, NumberReader read) {
  for (;;) {
    writeText(con, Channel::screen, prompt);
    double value = 0;
    if (read(readAnswerLine(con, false), value)) return value;
    refuse(con);
  }
}

bool askYesNo(Console& con, std::string_view prompt, bool keepLine) {
  std::string answer = askText(con, prompt, keepLine);
  // An empty answer, or one starting with another letter, counts as no and is not asked again.
  return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
}

void waitForKey(Console& con) {
  // An empty string means no key yet. Extended keys, which the line editor skips, end this wait
  // too.
  while (con.machine.readKey().empty()) {
  }
}

void setUpScreen(Console& con, bool clear) {
  pc::ScreenModel& screen = con.machine.screen();
  screen.setTextMode();
  screen.setColours(14, 1);
  screen.setBorder(1);
  if (clear) screen.clear();
}

void openPrinterChannel(Console& con) {
  std::string reason;
  if (!con.machine.printer().open(con.machine.printerPath(), reason)) {
    throw pc::StartupFailure("Device unavailable: the printer file \"" + con.machine.printerPath() +
                             "\" cannot be opened (" + reason + ").");
  }
  con.printerCount = 0;
}

}  // namespace lib
