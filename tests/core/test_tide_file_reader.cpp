/*
 * Checks how TextLines and FileLines cut bytes into records, and how columnsOf cuts a field out of
 * a line. Most cases collect a reader's lines with records and compare them with a list. Where a
 * line end meets a block boundary, the same bytes are read from memory and from disk.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../support/files.h"
#include "../support/line_records.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"

using testing_support::records;
using testing_support::TempDir;

TEST(TideFileReader, LineEndsAndTheDosEndMark) {
  using V = std::vector<std::string>;
  struct Case {
    // A literal is split after \x1a where b or c follows, since the escape would take that letter
    // as another hex digit.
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
    tide::tidefile::TextLines lines(c.text);
    EXPECT_EQ(records(lines), c.expected) << c.text;
  }
}

TEST(TideFileReader, ALineEndAcrossTheBlockBoundary) {
  // The reader takes 4,096 bytes at a time. Fifteen full records of 257 bytes and one of
  // 240 put the byte after that record at offset 4,095, the last of the first block.
  std::string head;
  for (int k = 0; k < 15; ++k) head += std::string(255, 'a') + "\r\n";
  head += std::string(240, 'b');
  // 15 * 257 + 240 = 4,095. With another length the tails would miss the boundary and the cases
  // would prove nothing about it.
  ASSERT_EQ(head.size(), 4095u);
  std::vector<std::string> before(15, std::string(255, 'a'));
  before.push_back(std::string(240, 'b'));
  struct Case {
    const char* what;
    // Each tail starts with a CR or LF that closes the record of b's, so after lists just the
    // records beyond it.
    std::string tail;  // from offset 4,095 on
    std::vector<std::string> after;
  } cases[] = {
      {"CR LF split by the boundary is one line end", "\r\nc\r\n", {"c"}},
      {"a CR alone before the boundary", "\rc\r\n", {"c"}},
      {"LF at the end of the block", "\nc", {"c"}},
      {"CR at the very end of the data", "\r", {}},
      {"the end mark first in the next block",
       "\r\x1a"
       "c\r\n",
       {}},
      {"an empty record after the boundary", "\r\n\r\nc", {"", "c"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    const std::string bytes = head + c.tail;
    tide::tidefile::TextLines inMemory(bytes);
    EXPECT_EQ(records(inMemory), expected) << c.what;
    dir.write("TIDE3X.DAT", bytes);
    tide::tidefile::FileLines onDisk(dir.file("TIDE3X.DAT"));
    EXPECT_EQ(records(onDisk), expected) << c.what << ", from the disk";
  }
}

TEST(TideFileReader, ReadingPastTheEndIsAnError) {
  tide::tidefile::TextLines lines("only\r\n");
  // Takes the one record; the CR LF that ends it starts no second, empty one.
  lines.readLine();
  try {
    lines.readLine();
    FAIL();
  } catch (const tide::DataFileError& e) {
    EXPECT_EQ(e.failure(), tide::DataFileError::Failure::pastEnd);
  }
}

TEST(TideFileReader, ColumnsOfShortLinesAreEmpty) {
  // Columns count from 1, both ends included: M2 fills 7 and 8, and the absent 9 and 10 add no
  // padding.
  EXPECT_EQ(tide::tidefile::columnsOf("      M2", 7, 10), "M2");
  EXPECT_EQ(tide::tidefile::columnsOf("      M2", 11, 12), "");
  EXPECT_EQ(tide::tidefile::columnsOf("abcdef", 2, 3), "bc");
}
