// The PC error numbers in words, and what the program was doing when one was raised.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/pc_error.h"

// Checks how an error number becomes a sentence: errorMeaning gives the words, fileOpenErrorNumber
// turns an errno into a number, and describeError joins number, words and the step under way.
// whileDoing supplies that step for an error thrown inside it that has none yet.
TEST(PcError, EveryNumberTheProgramsGiveHasItsWords) {
  const std::pair<int, const char*> words[] = {
      {6, "overflow"},           {11, "division by zero"},        {24, "device timeout"},
      {25, "device fault"},      {27, "out of paper: disk full"}, {53, "file not found"},
      {57, "device I/O error"},  {62, "input past end of file"},  {64, "bad file name"},
      {70, "permission denied"}, {71, "disk not ready"},          {75, "path/file access error"},
      {76, "path not found"},    {67, "too many open files"},
  };
  for (const auto& [number, meaning] : words) EXPECT_STREQ(pc::errorMeaning(number), meaning);
  EXPECT_STREQ(pc::errorMeaning(99), "unknown error");
}

TEST(PcError, RunningOutOfFileDescriptorsIsTooManyFiles) {
  // The process's (EMFILE) and the system's (ENFILE) limit: no device failed.
  EXPECT_EQ(pc::fileOpenErrorNumber(EMFILE), pc::kTooManyFiles);
  EXPECT_EQ(pc::fileOpenErrorNumber(ENFILE), pc::kTooManyFiles);
  EXPECT_EQ(pc::describeError(pc::RunTimeError(pc::fileOpenErrorNumber(EMFILE), "reading x")),
            "error 67 (too many open files) reading x");
}

TEST(PcError, TheInnermostStepSaysWhatWasBeingDone) {
  try {
    // The thrown error already names its step, so it passes through both whileDoing layers with
    // its text unchanged; an outer layer that overwrote it would hide which file was being read.
    pc::whileDoing("computing the arguments table", [] {
      pc::whileDoing("opening", [] { throw pc::RunTimeError(76, "reading x/TIDE3X.DAT"); });
    });
    FAIL() << "no error";
  } catch (const pc::RunTimeError& e) {
    EXPECT_EQ(pc::describeError(e), "error 76 (path not found) reading x/TIDE3X.DAT");
  }
  try {
    // Raised with a number alone, so the step in the text comes from whileDoing.
    pc::whileDoing("computing the astronomical elements",
                   [] { throw pc::RunTimeError(pc::kOverflow); });
    FAIL() << "no error";
  } catch (const pc::RunTimeError& e) {
    EXPECT_EQ(pc::describeError(e), "error 6 (overflow) computing the astronomical elements");
  }
  // With no step given and no whileDoing around it, the text ends after the words.
  EXPECT_EQ(pc::describeError(pc::RunTimeError(57)), "error 57 (device I/O error)");
  EXPECT_EQ(pc::whileDoing("adding", [] { return 2 + 3; }), 5);
}
