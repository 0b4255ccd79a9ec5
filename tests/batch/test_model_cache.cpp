// The data files' model kept between cases: read once, read again when a file changes, and
// the PC's errors when a file cannot be opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "../support/files.h"
#include "batch/model_cache.h"
#include "platform/pc_error.h"

using testing_support::readFile;
using testing_support::TempDir;

namespace {

const std::string kData = std::string(SUITE_SOURCE_DIR) + "/data";

TEST(ModelCache, ReadsOnceAndAgainWhenAFileChanges) {
  TempDir dir;
  dir.write("tide3x.dat", readFile(kData + "/TIDE3X.DAT"));
  dir.write("TIDE3Y.DAT", readFile(kData + "/TIDE3Y.DAT"));
  pc::HostDisk disk;
  lib::ModelCache cache;
  const auto first = cache.modelOf(disk, dir.path());
  EXPECT_EQ(cache.modelOf(disk, dir.path()).model, first.model);
  EXPECT_EQ(first.mainPath, dir.file("tide3x.dat"));
  EXPECT_EQ(cache.reads(), 1);
  // The same size, another modification time: read again.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.file("TIDE3Y.DAT").c_str(), times, 0), 0);
  const auto second = cache.modelOf(disk, dir.path());
  EXPECT_EQ(cache.reads(), 2);
  EXPECT_EQ(second.model->size(), first.model->size());
  // Fewer compounds: the new model has them.
  const std::string y = readFile(kData + "/TIDE3Y.DAT");
  dir.write("TIDE3Y.DAT", y.substr(0, y.find('\n') + 1));
  EXPECT_EQ(cache.modelOf(disk, dir.path()).model->compounds.size(), 1u);
  EXPECT_EQ(cache.reads(), 3);
}

TEST(ModelCache, FilesThatCannotBeOpenedAreThePcErrors) {
  TempDir dir;
  pc::HostDisk disk;
  lib::ModelCache cache;
  try {
    cache.modelOf(disk, dir.path() + "/missing");
    FAIL();
  } catch (const pc::RunTimeError& e) {
    EXPECT_EQ(e.number(), 76);
  }
  dir.write("TIDE3X.DAT", readFile(kData + "/TIDE3X.DAT"));
  try {
    cache.modelOf(disk, dir.path());
    FAIL();
  } catch (const pc::RunTimeError& e) {
    EXPECT_EQ(e.number(), 53);
  }
}

}  // namespace
