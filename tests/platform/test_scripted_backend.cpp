/*
 * Checks the back end that plays a program from a string of input and writes its screens to a
 * stream as text. Keys come out of pollKey one at a time until the input ends in InputExhausted;
 * the history is fed by the screen model through the observer and completed by finish.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/keys.h"
#include "platform/scripted_backend.h"

namespace {

// The exception is the loop's only way out, so a back end that stopped throwing at the end of
// input would hang here.
std::vector<std::string> keysOf(const std::string& input) {
  std::ostringstream out;
  pc::ScriptedBackend b(input, out);
  pc::ScreenModel s;
  std::vector<std::string> keys;
  try {
    for (;;) keys.push_back(b.pollKey(s, 0));
  } catch (const pc::InputExhausted&) {
  }
  return keys;
}

}  // namespace

TEST(ScriptedBackend, DecodesLineEndsBackspaceAndEscapeSequences) {
  using namespace pc::key;
  // CR LF counts as one Enter, while CR or LF alone gives one too. An escape that starts no known
  // sequence stays a key of its own, and the character after it follows separately.
  struct Case {
    std::string input;
    std::vector<std::string> keys;
  } cases[] = {
      {"a\r\nb\rc\n", {"a", plain(13), "b", plain(13), "c", plain(13)}},
      {"\x7f\x08", {plain(8), plain(8)}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D",
       {extended(kUp), extended(kDown), extended(kRight), extended(kLeft)}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~",
       {extended(kHome), extended(kEnd), extended(kHome), extended(kEnd), extended(kHome),
        extended(kEnd)}},
      {"\x1b[2~\x1b[3~", {extended(kInsert), extended(kDelete)}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[21~", {extended(59), extended(62), extended(63), extended(68)}},
      {"\x1b", {plain(27)}},
      {"\x1bx", {plain(27), "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(keysOf(c.input), c.keys) << c.input;
}

TEST(ScriptedBackend, HistoryHoldsScrolledRowsClearedScreensAndTheFinalScreen) {
  std::ostringstream out;
  pc::ScriptedBackend b("", out);
  pc::ScreenModel s;
  // Without the observer the scrolled row and the cleared screen would not reach the history.
  s.setObserver(b.observer());
  s.putText("first   ");
  s.moveCursor(3, 1);
  s.putChar(1);  // a PC glyph
  s.clear();
  s.putText("second");
  s.moveCursor(25, 1);
  s.lineEnd();
  // "second" has already scrolled off, so the final screen is blank and adds no rows.
  b.finish(s);
  EXPECT_EQ(out.str(), "first\n\n\u263A\n\f\nsecond\n");
}

TEST(ScriptedBackend, RunningOutOfInputIsReported) {
  std::ostringstream out;
  pc::ScriptedBackend b("x", out);
  pc::ScreenModel s;
  EXPECT_EQ(b.pollKey(s, 0), "x");
  EXPECT_THROW(b.pollKey(s, 0), pc::InputExhausted);
}
