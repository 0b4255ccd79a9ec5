// Input files read whole: a regular file is read, and a path with a NUL, a directory, a
// device, a FIFO and a file over the limit are refused before any of it is read, each in
// its own words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "platform/input_file.h"
#include "tests/support/files.h"

using testing_support::TempDir;

TEST(InputFile, RegularFileIsReadWholeUpToTheLimit) {
  TempDir dir;
  const std::string bytes("line 1\n\0line 2\n", 15);
  dir.write("f.txt", bytes);
  std::string text;
  EXPECT_TRUE(pc::readInputFile(dir.file("f.txt"), bytes.size(), text));
  EXPECT_EQ(text, bytes);
  const pc::InputRead over = pc::readInputFile(dir.file("f.txt"), bytes.size() - 1, text);
  EXPECT_EQ(over.fault, pc::InputFault::tooLarge);
  EXPECT_EQ(text, "") << "nothing of a refused file is kept";
  EXPECT_EQ(pc::inputFaultText(over, 4 << 20), "is larger than 4 MiB, too large to be read");
}

TEST(InputFile, APartOfAFileIsReadByItsOffsetAndLength) {
  TempDir dir;
  dir.write("f.txt", "0123456789");
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  const struct {
    std::uint64_t offset;
    std::size_t length;
    const char* text;
  } cases[] = {{0, 4, "0123"}, {3, 4, "3456"}, {8, 4, "89"}, {10, 4, ""}, {99, 4, ""}, {2, 0, ""}};
  for (const auto& c : cases) {
    std::string text = "stale";
    EXPECT_TRUE(pc::readInputFileRange(dir.file("f.txt"), c.offset, c.length, text));
    EXPECT_EQ(text, c.text) << c.offset << " " << c.length;
  }
  std::string text;
  EXPECT_EQ(pc::readInputFileRange(dir.path(), 0, 4, text).fault, pc::InputFault::directory);
  EXPECT_EQ(pc::readInputFileRange(dir.file("fifo"), 0, 4, text).fault, pc::InputFault::notRegular);
  EXPECT_EQ(pc::readInputFileRange(dir.file("none"), 0, 4, text).fault, pc::InputFault::cannotOpen);
}

TEST(InputFile, WhatIsNoFileIsRefusedBeforeItIsRead) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  dir.write("f.txt", "x");
  const struct {
    std::string path;
    pc::InputFault fault;
    std::string words;
  } cases[] = {
      {dir.path(), pc::InputFault::directory, "is a directory, not a file"},
      // Read whole, a device of endless zeros would take all memory.
      {"/dev/zero", pc::InputFault::notRegular, "is not a regular file (a device, FIFO or socket)"},
      // A FIFO without a writer is refused at once, not waited for.
      {dir.file("fifo"), pc::InputFault::notRegular, "is not a regular file"},
      // The OS would read the name only up to the NUL: another file.
      {dir.file("f.txt") + std::string(1, '\0') + "more", pc::InputFault::nulInName,
       "holds a NUL byte in its name"},
      {dir.file("none.txt"), pc::InputFault::cannotOpen, "cannot be opened"},
      {dir.file("f.txt/x"), pc::InputFault::cannotOpen, "cannot be opened (not a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text = "old";
    const auto start = std::chrono::steady_clock::now();
    const pc::InputRead read = pc::readInputFile(c.path, 1 << 20, text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(read.fault, c.fault);
    EXPECT_EQ(text, "");
    EXPECT_EQ(pc::inputFaultText(read, 1 << 20).rfind(c.words, 0), 0u)
        << pc::inputFaultText(read, 1 << 20);
  }
}

TEST(InputFile, TooManyOpenFilesIsSaidSo) {
  const pc::InputRead read{pc::InputFault::cannotOpen, EMFILE};
  EXPECT_EQ(pc::inputFaultText(read, 1), "cannot be opened (too many open files)");
}
