// Reading the data files as the PC read them: records are lines ended by CR LF, LF or CR;
// a Ctrl-Z ends the file; a last line without a line end is a record, the line end after
// the last line makes no extra one. Opening takes the data directory as typed, the path
// separator and the file name, and finds a name that differs only in letter case.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/disk.h"
#include "platform/pc_error.h"

namespace astro {

namespace tidefile {

// A source of records fed by any source of bytes (a file, a text in memory, a device).
class LineSource {
 public:
  explicit LineSource(std::string name = {}) : name_(std::move(name)) {}
  virtual ~LineSource() = default;
  // The name of the data in messages: the path of a data file, or empty.
  const std::string& name() const { return name_; }
  // True when no record is left.
  bool atEnd();
  // The next record; past the end it raises "input past end of file" (error 62). A record
  // keeps its first kMaxRecord bytes: the rest of a longer line is read and dropped, so
  // a file without line ends takes no more memory than a record.
  std::string readLine();
  static constexpr size_t kMaxRecord = 255;
  // The same into `line`, whose storage a loop over the records can keep.
  void readLine(std::string& line);

 protected:
  // Fills buf with up to n more bytes; 0 at the end of the data.
  virtual size_t fill(char* buf, size_t n) = 0;
  void setName(std::string name) { name_ = std::move(name); }
  // What reading these records is, for the error in words ("reading data/TIDE3X.DAT").
  std::string doing_;

 private:
  bool ensure();  // at least one unread byte, unless the data has ended
  std::string name_;
  std::string buffer_;
  size_t pos_ = 0;
  bool ended_ = false;
};

// Records of a text in memory (the whole contents of a data file).
class TextLines : public LineSource {
 public:
  explicit TextLines(std::string_view text, std::string name = {})
      : LineSource(std::move(name)), text_(text) {}

 protected:
  size_t fill(char* buf, size_t n) override;

 private:
  std::string_view text_;
};

// Records of the file `name` in `directory` on the PC's disk, read a block at a time. The
// name may differ from the file's in letter case (see pc::Disk::openDataFile). Failures
// raise pc::RunTimeError with the PC error number, saying "reading DIRECTORY/NAME" (the
// name as found).
class DataFile : public LineSource {
 public:
  DataFile(pc::Disk& disk, const std::string& directory, const std::string& name);

 protected:
  size_t fill(char* buf, size_t n) override;

 private:
  std::unique_ptr<pc::DiskFile> file_;
};

// The text of columns first..last of a line (1-based); the part beyond the line's end is
// left out, so a field past a short line is empty.
std::string_view columnsOf(std::string_view line, int first, int last);

}  // namespace tidefile

}  // namespace astro
