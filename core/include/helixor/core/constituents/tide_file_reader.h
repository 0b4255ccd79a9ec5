// Reading the data files as the PC read them: records are lines ended by CR LF, LF or CR;
// a Ctrl-Z ends the file; a last line without a line end is a record, the line end after
// the last line makes no extra one. Opening takes the data directory as typed, the path
// separator and the file name, and finds a name that differs only in letter case.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tide {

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
  // The next record; past the end it throws DataFileError (Failure::pastEnd). A record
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

// Records of a file read with the standard library, a block at a time. Throws
// DataFileError (Failure::open, with errno) when the file cannot be opened and
// (Failure::read) when reading fails; the name in messages is the path as given.
class FileLines : public LineSource {
 public:
  explicit FileLines(const std::string& path);
  ~FileLines() override;
  FileLines(const FileLines&) = delete;
  FileLines& operator=(const FileLines&) = delete;

 protected:
  size_t fill(char* buf, size_t n) override;

 private:
  std::FILE* file_ = nullptr;
};

// Where a computation finds its data files by name ("TIDE3X.DAT", "TIDE3Y.DAT"): a
// directory of the file system, or anything a caller fills in (the programs open the files
// on their own disk, which matches names regardless of letter case).
class DataFiles {
 public:
  virtual ~DataFiles() = default;
  // The records of the file `name`; throws what opening it throws.
  virtual std::unique_ptr<LineSource> open(const std::string& name) = 0;
  // The same for a file that may be absent: nullptr when no file has that name; any other
  // failure to open it throws as open does.
  virtual std::unique_ptr<LineSource> openIfPresent(const std::string& name) = 0;
};

// The files of one directory, opened by their exact names with the standard library.
class DirectoryFiles : public DataFiles {
 public:
  explicit DirectoryFiles(std::string directory) : directory_(std::move(directory)) {}
  std::unique_ptr<LineSource> open(const std::string& name) override {
    return std::make_unique<FileLines>(directory_ + "/" + name);
  }
  std::unique_ptr<LineSource> openIfPresent(const std::string& name) override;

 private:
  std::string directory_;
};

// The text of columns first..last of a line (1-based); the part beyond the line's end is
// left out, so a field past a short line is empty.
std::string_view columnsOf(std::string_view line, int first, int last);

// Whether columns first..last of a line are blanks (the part beyond the line's end counts
// as blank).
bool blankColumns(std::string_view line, int first, int last);

// Whether a field holds a whole number as the files write one, or nothing: blanks, then
// optionally a sign and digits, then blanks ("  2", " -1", "2 ", "").
bool holdsWholeNumber(std::string_view field);

}  // namespace tidefile

}  // namespace tide
