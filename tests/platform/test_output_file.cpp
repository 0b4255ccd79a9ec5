// Where an output cannot go, said before anything is made: a directory, a directory that
// is not there, a loop of links; the data files found by their name in any case; and the
// outputs made in pieces, to files and to standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// An output made in pieces reaches each kind of destination whole, and only at finish: a
// new file, a file replaced (its mode kept), one reached through a link, one shared by hard
// links (rewritten in place, both names sharing it). Dropped unfinished, it leaves the
// destination as it was and no temporary file.
TEST(OutputSpool, EachDestinationWholeOnlyAtFinish) {
  TempDir dir;
  const std::string old = "an older output\n";
  dir.write("replaced", old);
  ASSERT_EQ(::chmod(dir.file("replaced").c_str(), 0640), 0);
  dir.write("target", old);
  ASSERT_EQ(::symlink("target", dir.file("link").c_str()), 0);
  dir.write("shared", old);
  ASSERT_EQ(::link(dir.file("shared").c_str(), dir.file("other-name").c_str()), 0);
  ASSERT_EQ(::setenv("TMPDIR", dir.path().c_str(), 1), 0);
  std::string piece;
  for (int k = 0; k < 5000; ++k) piece += "row " + std::to_string(k) + ",0.5,1.25\n";
  struct Case {
    std::string path, seen;  // written through path, read at seen
  };
  const Case cases[] = {
      {"new", "new"}, {"replaced", "replaced"}, {"link", "target"}, {"shared", "other-name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const bool existed = c.path != "new";
    std::string reason;
    {
      pc::OutputSpool dropped;
      ASSERT_TRUE(dropped.open(dir.file(c.path), {}, reason)) << reason;
      ASSERT_TRUE(dropped.write(piece, reason)) << reason;
    }
    EXPECT_EQ(testing_support::readFile(dir.file(c.seen)), existed ? old : "");
    pc::OutputSpool spool;
    ASSERT_TRUE(spool.open(dir.file(c.path), {}, reason)) << reason;
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(spool.write(piece, reason)) << reason;
    EXPECT_EQ(testing_support::readFile(dir.file(c.seen)), existed ? old : "");
    ASSERT_TRUE(spool.finish(reason)) << reason;
    EXPECT_EQ(testing_support::readFile(dir.file(c.seen)), piece + piece + piece);
  }
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("replaced").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(testing_support::readFile(dir.file("shared")), piece + piece + piece);
  ::unsetenv("TMPDIR");
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"link", "new", "other-name", "replaced",
                                                           "shared", "target"}));
}

// Standard output sent to a file for the test's life (opened for appending, as `>>` does).
class StandardOutputTo {
 public:
  explicit StandardOutputTo(const std::string& path) {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd >= 0) ::dup2(fd, 1);
    if (fd >= 0) ::close(fd);
  }
  ~StandardOutputTo() {
    ::dup2(saved_, 1);
    ::close(saved_);
  }
  StandardOutputTo(const StandardOutputTo&) = delete;
  StandardOutputTo& operator=(const StandardOutputTo&) = delete;

 private:
  int saved_ = -1;
};

// Standard output cannot be replaced: an OutputSpool for it (an empty path, or a path that
// is standard output) writes each piece there at once, after what was there before, and
// keeps nothing in TMPDIR.
TEST(OutputSpool, StandardOutputGetsEachPieceAtOnce) {
  TempDir dir, tmp;
  dir.write("out.txt", "earlier\n");
  ASSERT_EQ(::setenv("TMPDIR", tmp.path().c_str(), 1), 0);
  std::string expected = "earlier\n";
  {
    StandardOutputTo redirected(dir.file("out.txt"));
    for (const std::string& path : {std::string(), std::string("/dev/stdout"),
                                    std::string("/proc/self/fd/1"), dir.file("out.txt")}) {
      SCOPED_TRACE(path);
      std::string reason;
      pc::OutputSpool spool;
      ASSERT_TRUE(spool.open(path, {}, reason)) << reason;
      ASSERT_TRUE(spool.write("piece\n", reason)) << reason;
      expected += "piece\n";
      EXPECT_EQ(testing_support::readFile(dir.file("out.txt")), expected) << "before finish";
      EXPECT_TRUE(filesIn(tmp.path()).empty());
      ASSERT_TRUE(spool.finish(reason)) << reason;
    }
  }
  ::unsetenv("TMPDIR");
  EXPECT_EQ(testing_support::readFile(dir.file("out.txt")), expected);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"out.txt"});
}
