// Any key sequence ends the run in one of the program's own ways: no crash, no hang, no
// escaped exception (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <random>

#include "../support/session.h"
#include "helixor/driver.h"

using namespace helixor;

using testing_support::Session;

namespace {

// Count is in pieces, not bytes. The pieces include escape sequences cut short, such as "\x1b[",
// which can join with whatever piece is drawn next. The generator is taken by reference so that
// successive runs get different keys.
std::string randomKeys(std::mt19937& rng, size_t count) {
  static const std::vector<std::string> pieces = {
      "0",      "1",      "2",      "4",       "5",       "9",      "/",        "-",      ".",
      " ",      ",",      "\"",     "y",       "Y",       "n",      "x",        "E",      "\r",
      "\n",     "\r\n",   "\x7f",   "\x08",    "\t",      "\x1b",   "\x1b[A",   "\x1b[B", "\x1b[C",
      "\x1b[D", "\x1b[H", "\x1b[F", "\x1b[2~", "\x1b[3~", "\x1bOP", "\x1b[21~", "\x1b[",  "\x1bO",
      "99999",  "-40000", "1e40",   "\xff",    "\x01"};
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::string keys;
  for (size_t k = 0; k < count; ++k) keys += pieces[pick(rng)];
  return keys;
}

}  // namespace

TEST(RandomKeys, EveryRunEndsWithAStatusOfItsOwn) {
  const std::string data = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/rules\r";
  // A fixed seed repeats the same runs, so the run number in a failure message leads back to its
  // keys.
  std::mt19937 rng(20261222);
  const BuildSettings* builds[] = {&kHelixor, &kHelixorOmit, &kHelixorPlain};
  for (int run = 0; run < 300; ++run) {
    // Build and opening cycle with periods 3 and 4, so each build meets each opening. Run 6 takes
    // kHelixor, the directory, y and 26 random pieces; run 8 starts with random keys at the
    // directory question.
    const BuildSettings& build = *builds[run % 3];
    std::string keys =
        (run % 4 == 0 ? "" : data + (run % 2 ? "n\r" : "y\r")) + randomKeys(rng, 20 + run % 200);
    Session s(keys);
    int status = s.run([&](pc::Machine& m) { return runHelixor(m, build); });
    EXPECT_TRUE(status == 0 || status == 1 || status == 2 || status == 3)
        << "status " << status << " for run " << run;
    EXPECT_GE(s.screen().cursorRow(), 1);
    EXPECT_LE(s.screen().cursorRow(), 25);
  }
}
