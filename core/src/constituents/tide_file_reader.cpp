/*
 * Turns a byte stream into text records and checks fixed-column fields in them. A record ends at
 * CR, LF or CR LF, and the byte 0x1A ends the whole input. readLine asks atEnd, which asks ensure,
 * which calls the virtual fill for a new block only once pos_ has used up buffer_, so a record may
 * span several blocks. The sources of bytes are a text in memory and a stdio file, and file
 * failures surface as DataFileError.
 */
#include "helixor/core/constituents/tide_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "helixor/core/errors.h"

namespace tide {

namespace tidefile {

namespace {

constexpr char kDosEndOfFile = 0x1A;

// The first CR, LF or end mark at or after pos, or npos: one pass over the bytes, eight
// at a time while none of them is below 27 (the three marks are 10, 13 and 26).
size_t recordEnd(const std::string& buffer, size_t pos) {
  const char* data = buffer.data();
  const size_t n = buffer.size();
  constexpr uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  while (pos + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, data + pos, 8);
    // Subtracting 27 from a byte below it borrows into its high bit, and ~w discards bytes that
    // had that bit already. A tab (9) also stops this loop, which is harmless: the byte loop below
    // decides exactly.
    if (((w - kOnes * (kDosEndOfFile + 1)) & ~w & kHighs) != 0) break;  // a byte below 27
    pos += 8;
  }
  for (; pos < n; ++pos) {
    const unsigned char c = static_cast<unsigned char>(data[pos]);
    if (c <= kDosEndOfFile && (c == '\r' || c == '\n' || c == kDosEndOfFile)) return pos;
  }
  return std::string::npos;
}

}  // namespace

bool LineSource::ensure() {
  if (pos_ < buffer_.size()) return true;
  // Once fill has returned 0 or an end mark was met, fill is not called again.
  if (ended_) return false;
  buffer_.clear();
  pos_ = 0;
  char block[4096];
  size_t n = fill(block, sizeof block);
  if (n == 0) {
    ended_ = true;
    return false;
  }
  buffer_.assign(block, n);
  return true;
}

bool LineSource::atEnd() {
  if (!ensure()) return true;
  if (buffer_[pos_] == kDosEndOfFile) {
    // Bytes after the end mark are dropped with the buffer, and ended_ keeps ensure from fetching
    // more.
    ended_ = true;
    buffer_.clear();
    pos_ = 0;
    return true;
  }
  return false;
}

std::string LineSource::readLine() {
  std::string line;
  readLine(line);
  return line;
}

void LineSource::readLine(std::string& line) {
  if (atEnd()) throw DataFileError(name(), DataFileError::Failure::pastEnd, 0);
  line.clear();
  while (ensure()) {
    // The record runs to the next CR, LF or end mark; take the bytes before it at once.
    size_t stop = recordEnd(buffer_, pos_);
    const size_t end = stop == std::string::npos ? buffer_.size() : stop;
    // Bytes beyond kMaxRecord are skipped, not kept for the next record. line never grows past
    // that limit, so the unsigned subtraction cannot wrap.
    line.append(buffer_, pos_, std::min(end - pos_, kMaxRecord - line.size()));
    if (stop == std::string::npos) {
      pos_ = buffer_.size();
      continue;
    }
    pos_ = stop;
    char c = buffer_[pos_];
    if (c == kDosEndOfFile) break;  // atEnd() reports it next
    ++pos_;
    // The LF of a CR LF pair may be the first byte of the next block, hence ensure() before
    // looking; otherwise the pair would yield an extra empty record.
    if (c == '\r' && ensure() && buffer_[pos_] == '\n') ++pos_;
    break;
  }
}

size_t TextLines::fill(char* buf, size_t n) {
  size_t k = std::min(n, text_.size());
  text_.copy(buf, k);
  text_.remove_prefix(k);
  return k;
}

FileLines::FileLines(const std::string& path) : LineSource(path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw DataFileError(path, DataFileError::Failure::open, errno);
}

std::unique_ptr<LineSource> DirectoryFiles::openIfPresent(const std::string& name) {
  try {
    return open(name);
  } catch (const DataFileError& e) {
    // Only a file that does not exist becomes a null pointer; a refused permission, for one, still
    // throws.
    if (e.failure() == DataFileError::Failure::open && e.errorNumber() == ENOENT) return nullptr;
    throw;
  }
}

FileLines::~FileLines() {
  if (file_) std::fclose(file_);
}

size_t FileLines::fill(char* buf, size_t n) {
  const size_t got = std::fread(buf, 1, n, file_);
  // Bytes read before an error are handed on first; the error is thrown by a call that gets none.
  if (got == 0 && std::ferror(file_))
    throw DataFileError(name(), DataFileError::Failure::read, errno);
  return got;
}

std::string_view columnsOf(std::string_view line, int first, int last) {
  // Columns count from 1 and last is included. A line that stops early gives what it has: columns
  // 4 to 9 of "ABCDE" are "DE", and columns 6 to 9 are empty, which blankColumns takes as blank.
  if (first < 1 || static_cast<size_t>(first) > line.size() || last < first) return {};
  return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

bool blankColumns(std::string_view line, int first, int last) {
  return columnsOf(line, first, last).find_first_not_of(' ') == std::string_view::npos;
}

bool holdsWholeNumber(std::string_view field) {
  size_t i = field.find_first_not_of(' ');
  // A blank field passes as a number. Otherwise one sign, at least one digit and trailing blanks
  // are allowed: " -12 " passes, "+" and "1 2" do not.
  if (i == std::string_view::npos) return true;
  if (field[i] == '+' || field[i] == '-') ++i;
  const size_t digits = i;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  return i > digits && field.find_first_not_of(' ', i) == std::string_view::npos;
}

}  // namespace tidefile

}  // namespace tide
