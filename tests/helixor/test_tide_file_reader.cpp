/*
 * Checks how text becomes records and which error number a failed opening gives. The helper
 * records drains a LineSource, so the same code reads text in memory and files on disk, while
 * openError turns the exception of a failed opening into its number, or 0 on success.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../support/session.h"
#include "astro/tide_file_reader.h"
#include "platform/pc_error.h"

using testing_support::TempDir;

namespace {

std::vector<std::string> records(tidefile::LineSource& src) {
  // atEnd is asked before each read because readLine throws once the records are used up.
  std::vector<std::string> out;
  while (!src.atEnd()) out.push_back(src.readLine());
  return out;
}

int openError(const std::string& dir, const std::string& name) {
  pc::HostDisk disk;
  try {
    tidefile::DataFile f(disk, dir, name);
  } catch (const pc::RunTimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

TEST(TideFileReader, LineEndsAndTheDosEndMark) {
  using V = std::vector<std::string>;
  // CR LF, LF and a lone CR each end one line, and a last line without an end still counts. Text
  // from \x1a on is ignored. That literal is split because b would otherwise be read as another
  // hex digit of the escape.
  struct Case {
    std::string text;
    V expected;
  } cases[] = {
      {"a\r\nb\r\n", V{"a", "b"}},
      {"a\nb\n", V{"a", "b"}},
      {"a\r\nb", V{"a", "b"}},
      {"a\r\n\r\nb\r\n", V{"a", "", "b"}},
      {"a\r\n\x1a"
       "b\r\n",
       V{"a"}},
      {"a\x1a", V{"a"}},
      {"", V{}},
      {"\r\n", V{""}},
      {"a\rb", V{"a", "b"}},
  };
  for (const Case& c : cases) {
    tidefile::TextLines lines(c.text);
    EXPECT_EQ(records(lines), c.expected) << c.text;
  }
}

TEST(TideFileReader, ReadingPastTheEndIsError62) {
  tidefile::TextLines lines("only\r\n");
  lines.readLine();
  try {
    lines.readLine();
    FAIL();
  } catch (const pc::RunTimeError& e) {
    EXPECT_EQ(e.number(), 62);
  }
}

TEST(TideFileReader, OpeningByDirectoryAndNameAsOnThePc) {
  TempDir dir;
  pc::HostDisk disk;
  dir.write("tide3x.dat", "x\r\n");
  tidefile::DataFile byOtherCase(disk, dir.path(), "TIDE3X.DAT");
  EXPECT_EQ(records(byOtherCase), std::vector<std::string>{"x"});
  tidefile::DataFile trailingSeparator(disk, dir.path() + "/", "TIDE3X.DAT");
  EXPECT_EQ(records(trailingSeparator), std::vector<std::string>{"x"});
  EXPECT_EQ(openError(dir.path(), "TIDE3Y.DAT"), 53);
  EXPECT_EQ(openError(dir.path() + "/missing", "TIDE3X.DAT"), 76);
  EXPECT_EQ(openError(dir.file("tide3x.dat"), "TIDE3X.DAT"), 76) << "a file where a directory is";
  // A directory name of 300 characters is refused as a bad name (64), not as a path that is not
  // there (76).
  EXPECT_EQ(openError(std::string(300, 'd'), "TIDE3X.DAT"), 64);
}

TEST(TideFileReader, ColumnsOfShortLinesAreEmpty) {
  EXPECT_EQ(tidefile::columnsOf("      M2", 7, 10), "M2");
  // Columns count from 1 with both ends included; a range past the end of the line is cut short,
  // not padded.
  EXPECT_EQ(tidefile::columnsOf("      M2", 11, 12), "");
  EXPECT_EQ(tidefile::columnsOf("abcdef", 2, 3), "bc");
}
