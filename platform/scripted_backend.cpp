#include "platform/scripted_backend.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/cp437.h"
#include "platform/history_output.h"
#include "platform/keys.h"
#include "platform/signals.h"

namespace pc {

std::string rowHistoryText(const ScreenModel& screen, int row) {
  const Cell* cells = screen.rowCells(row);
  int last = screen.rowExtent(row);
  while (last > 0 && (cells[last - 1].ch == ' ' || cells[last - 1].ch == 0)) --last;
  std::string out(static_cast<size_t>(last), ' ');
  // Plain ASCII, the usual row, is copied as it stands; PC glyphs become UTF-8.
  for (int c = 0; c < last; ++c) {
    const uint8_t ch = cells[c].ch;
    if (ch < 32 || ch >= 127) {
      out.resize(static_cast<size_t>(c));
      for (; c < last; ++c) {
        const uint8_t g = cells[c].ch;
        if (g >= 32 && g < 127) {
          out += static_cast<char>(g);
        } else {
          appendUtf8(out, cp437ToUnicode(g));
        }
      }
      break;
    }
    out[static_cast<size_t>(c)] = static_cast<char>(ch);
  }
  return out;
}

std::string screenHistoryText(const ScreenModel& screen) {
  auto blankRow = [&](int r) {
    const Cell* cells = screen.rowCells(r);
    for (int c = screen.rowExtent(r); c > 0; --c)
      if (cells[c - 1].ch != ' ' && cells[c - 1].ch != 0) return false;
    return true;
  };
  int lastRow = screen.rows();
  while (lastRow >= 1 && blankRow(lastRow)) --lastRow;
  std::string out;
  for (int r = 1; r <= lastRow; ++r) {
    out += rowHistoryText(screen, r);
    out += '\n';
  }
  return out;
}

ScriptedBackend::ScriptedBackend(ByteSource source, std::ostream& history)
    : source_(std::move(source)), history_(history) {}

ScriptedBackend::ScriptedBackend(std::string keys, std::ostream& history) : history_(history) {
  auto text = std::make_shared<std::string>(std::move(keys));
  auto pos = std::make_shared<size_t>(0);
  source_ = [text, pos](char* buf, size_t n, int) -> long {
    size_t k = std::min(n, text->size() - *pos);
    text->copy(buf, k, *pos);
    *pos += k;
    return static_cast<long>(k);
  };
}

ScriptedBackend::ByteSource ScriptedBackend::fdSource(int fd) {
  return [fd](char* buf, size_t n, int timeoutMs) -> long {
    for (;;) {
      if (!waitForInput(fd, timeoutMs)) return kNothingYet;
      ssize_t got = ::read(fd, buf, n);
      if (got >= 0) return static_cast<long>(got);
      if (errno != EINTR) return 0;
      throwIfSignalled();
    }
  };
}

int ScriptedBackend::peek(int timeoutMs) {
  if (pending_.empty() && !ended_) {
    char buf[4096];
    long n = source_(buf, sizeof buf, timeoutMs);
    if (n == kNothingYet) return -2;
    if (n == 0) {
      ended_ = true;
    } else {
      pending_.insert(pending_.end(), buf, buf + n);
    }
  }
  if (pending_.empty()) return -1;
  return static_cast<unsigned char>(pending_.front());
}

int ScriptedBackend::next(int timeoutMs) {
  int c = peek(timeoutMs);
  if (c >= 0) pending_.pop_front();
  return c;
}

namespace {

// The key of a final letter that the "ESC [" and "ESC O" forms share; "" for another.
std::string cursorKey(int final) {
  switch (final) {
    case 'A':
      return key::extended(key::kUp);
    case 'B':
      return key::extended(key::kDown);
    case 'C':
      return key::extended(key::kRight);
    case 'D':
      return key::extended(key::kLeft);
    case 'H':
      return key::extended(key::kHome);
    case 'F':
      return key::extended(key::kEnd);
    default:
      return "";
  }
}

// The key of "ESC [ n ~".
std::string tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return key::extended(key::kHome);
    case 4:
    case 8:
      return key::extended(key::kEnd);
    case 2:
      return key::extended(key::kInsert);
    case 3:
      return key::extended(key::kDelete);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return key::extended(key::kF1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return key::extended(key::kF1 + 5 + n - 17);
    default:
      return "";
  }
}

}  // namespace

// After ESC: the ANSI sequences of the cursor, editing and function keys. Anything else
// leaves the ESC as a key of its own (code 27) and the following bytes as typed.
// A sequence's bytes come together; when the next one is not there within a short wait,
// the ESC stands alone. An over-long parameter drops the whole sequence.
std::string ScriptedBackend::escapeSequence() {
  int c = peek(kEscapeWaitMs);
  std::string k;
  if (c == 'O') {
    next();
    int f = next(kEscapeWaitMs);
    k = (f >= 'P' && f <= 'S') ? key::extended(key::kF1 + (f - 'P')) : cursorKey(f);
  } else if (c == '[') {
    next();
    int n = 0;
    size_t digits = 0;
    int f = next(kEscapeWaitMs);
    while (f >= '0' && f <= '9') {
      if (++digits <= kMaxEscapeParameter) n = n * 10 + (f - '0');
      f = next(kEscapeWaitMs);
    }
    if (digits > kMaxEscapeParameter) return "";
    k = f == '~' ? tildeKey(digits == 0 ? 0 : n) : cursorKey(f);
  }
  return k.empty() ? key::plain(key::kEscape) : k;
}

std::string ScriptedBackend::pollKey(const ScreenModel&, int) {
  throwIfSignalled();
  int c = next();
  if (c == '\n' && afterCr_) c = next();
  afterCr_ = false;
  if (c < 0) throw InputExhausted();
  switch (c) {
    case '\r':
      // Only what has come already decides: an LF still to come is skipped when it does.
      if (pending_.empty()) {
        afterCr_ = true;
      } else if (pending_.front() == '\n') {
        pending_.pop_front();
      }
      return key::plain(key::kEnter);
    case '\n':
      return key::plain(key::kEnter);
    case 0x7f:
    case 0x08:
      return key::plain(key::kBackspace);
    case 0x1b:
      return escapeSequence();
    default:
      return key::plain(c);
  }
}

void ScriptedBackend::writeHistory(const std::string& text) {
  history_ << text;
  checkHistoryStream(history_);
}

void ScriptedBackend::rowScrolledOff(const ScreenModel& screen, int row) {
  writeHistory(rowHistoryText(screen, row) + '\n');
}

void ScriptedBackend::beforeClear(const ScreenModel& screen) {
  writeHistory(screenHistoryText(screen) + "\f\n");
}

void ScriptedBackend::present(const ScreenModel&) {
  throwIfSignalled();
}

void ScriptedBackend::finish(const ScreenModel& screen) {
  if (finished_) return;
  finished_ = true;
  if (!history_.good()) return;  // the failure was reported when it happened
  history_ << screenHistoryText(screen);
  history_.flush();
  checkHistoryStream(history_);
}

}  // namespace pc
