/*
 * Checks that printer output is appended to the file or device byte for byte, and that a finished
 * line can be read there while the printer is still open. A failed open is reported by a false
 * return and a reason, whereas a failed write throws RunTimeError with a PC error number.
 */
#include <gtest/gtest.h>

#include "../support/session.h"
#include "platform/pc_error.h"
#include "platform/printer.h"

using testing_support::readFile;
using testing_support::TempDir;

TEST(Printer, AppendsBytesUnchanged) {
  TempDir dir;
  dir.write("lpt", "old\r\n");
  pc::Printer p;
  std::string reason;
  ASSERT_TRUE(p.open(dir.file("lpt"), reason));
  // The length is given because the text contains a NUL, which would end a plain C string: 5 old
  // bytes plus these 8 make 13.
  p.write(std::string("A\r\n\f\r\n\0\xff", 8));
  p.close();
  EXPECT_EQ(readFile(dir.file("lpt")), std::string("old\r\nA\r\n\f\r\n\0\xff", 13));
}

TEST(Printer, EveryLineReachesTheDeviceAtItsLineEnd) {
  TempDir dir;
  pc::Printer p;
  std::string reason;
  ASSERT_TRUE(p.open(dir.file("lpt"), reason));
  p.write("part");
  p.write(" of a line\r\n");
  EXPECT_EQ(readFile(dir.file("lpt")), "part of a line\r\n");
  p.write("\f");
  p.close();
  EXPECT_EQ(readFile(dir.file("lpt")), "part of a line\r\n\f");
}

TEST(Printer, OpenFailureGivesAReason) {
  pc::Printer p;
  std::string reason;
  EXPECT_FALSE(p.open("/nonexistent-dir/lpt", reason));
  EXPECT_FALSE(reason.empty());
}

TEST(Printer, FullDeviceIsOutOfPaper) {
  pc::Printer p;
  std::string reason;
  // On Linux /dev/full opens normally but fails writes with ENOSPC.
  ASSERT_TRUE(p.open("/dev/full", reason));
  try {
    p.write("x\r\n");
    FAIL() << "write to a full device succeeded";
  } catch (const pc::RunTimeError& e) {
    EXPECT_EQ(e.number(), pc::kOutOfPaper);
  }
}

TEST(PcErrors, OpenFailuresMapToThePcNumbers) {
  EXPECT_EQ(pc::fileOpenErrorNumber(ENOENT), 53);
  EXPECT_EQ(pc::fileOpenErrorNumber(ENOTDIR), 76);
  EXPECT_EQ(pc::fileOpenErrorNumber(ENAMETOOLONG), 64);
  EXPECT_EQ(pc::fileOpenErrorNumber(EACCES), 70);
}
