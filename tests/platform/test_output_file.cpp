// Where an output cannot go, said before anything is made: a directory, a directory that
// is not there, a loop of links; and the data files found by their name in any case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/files.h"
#include "platform/output_file.h"

using testing_support::filesIn;
using testing_support::TempDir;

TEST(OutputFile, PlacesThatCannotTakeAnOutputAreRefusedUntouched) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("loop-b", dir.file("loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", dir.file("loop-b").c_str()), 0);
  dir.write("plain", "x");
  struct Case {
    std::string path, reason;
  };
  const Case cases[] = {
      {dir.file("sub"), ": Is a directory"},
      {dir.file("none/out.csv"), ": No such file or directory"},
      {dir.file("plain/out.csv"), ": Not a directory"},
      {dir.file("loop-a"), ": Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string reason;
    EXPECT_FALSE(pc::checkOutputPath(c.path, {}, reason));
    EXPECT_EQ(reason, "cannot write " + c.path + c.reason);
    reason.clear();
    EXPECT_FALSE(pc::writeOutputFile(c.path, "bytes\n", {}, reason));
    EXPECT_EQ(reason, "cannot write " + c.path + c.reason);
  }
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"loop-a", "loop-b", "plain", "sub"}));
  EXPECT_TRUE(filesIn(dir.file("sub")).empty());
}

TEST(OutputFile, DataFilesAreFoundInAnyLetterCase) {
  TempDir dir;
  for (const char* name : {"TIDE3X.DAT", "tide3x.dat", "Tide3x.Dat", "TIDE3X.DATA", "TIDE3Y.DAT"})
    dir.write(name, "x");
  EXPECT_EQ(pc::filesNamedIgnoringCase(dir.path(), "TIDE3X.DAT"),
            (std::vector<std::string>{dir.file("TIDE3X.DAT"), dir.file("Tide3x.Dat"),
                                      dir.file("tide3x.dat")}));
  EXPECT_TRUE(pc::filesNamedIgnoringCase(dir.file("none"), "TIDE3X.DAT").empty());
}
