// The data files on the PC's disk: names found regardless of letter case, and the PC's
// error numbers when a file cannot be opened.
#include <gtest/gtest.h>

#include <vector>

#include "../support/files.h"
#include "../support/line_records.h"
#include "batch/core_errors.h"
#include "batch/pc_data_files.h"
#include "platform/pc_error.h"

using testing_support::records;
using testing_support::TempDir;

namespace {

// Gives the number of the pc::RunTimeError thrown while the file is constructed, or 0 when it
// opens, so an unexpected success fails against any nonzero number.
int openError(const std::string& dir, const std::string& name) {
  pc::HostDisk disk;
  try {
    lib::PcDataFile f(disk, dir, name);
  } catch (const pc::RunTimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

TEST(TideFileReader, OpeningByDirectoryAndNameAsOnThePc) {
  TempDir dir;
  pc::HostDisk disk;
  dir.write("tide3x.dat", "x\r\n");
  // The disk holds tide3x.dat, so on a case-sensitive file system this opens only if the name is
  // matched regardless of case.
  lib::PcDataFile byOtherCase(disk, dir.path(), "TIDE3X.DAT");
  EXPECT_EQ(records(byOtherCase), std::vector<std::string>{"x"});
  lib::PcDataFile trailingSeparator(disk, dir.path() + "/", "TIDE3X.DAT");
  EXPECT_EQ(records(trailingSeparator), std::vector<std::string>{"x"});
  // 53 is for a name missing from a directory that exists; 76 below is for a directory that cannot
  // be used.
  EXPECT_EQ(openError(dir.path(), "TIDE3Y.DAT"), 53);
  EXPECT_EQ(openError(dir.path() + "/missing", "TIDE3X.DAT"), 76);
  EXPECT_EQ(openError(dir.file("tide3x.dat"), "TIDE3X.DAT"), 76) << "a file where a directory is";
  // One path component of 300 characters exceeds the usual limit of 255, so this fails differently
  // from a missing directory.
  EXPECT_EQ(openError(std::string(300, 'd'), "TIDE3X.DAT"), 64);
}

TEST(TideFileReader, ThePastEndOfAFileOnThePcDiskIsError62ReadingIt) {
  TempDir dir;
  dir.write("TIDE3X.DAT", "only\r\n");
  pc::HostDisk disk;
  lib::PcDataFile file(disk, dir.path(), "TIDE3X.DAT");
  // Takes the only record, outside the try, so the error caught below can come only from the
  // second read.
  file.readLine();
  try {
    lib::inPcTerms([&] { file.readLine(); });
    FAIL();
  } catch (const pc::RunTimeError& e) {
    EXPECT_EQ(e.number(), 62);
    EXPECT_EQ(e.doing(), "reading " + dir.path() + "/TIDE3X.DAT");
  }
}
