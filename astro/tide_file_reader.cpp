/*
 * Turns blocks of bytes into records. atEnd and readLine work on one buffer that ensure refills
 * through the virtual fill, which TextLines serves from memory and DataFile from an open
 * descriptor. They share the read position and the ended flag; once the flag is set and the buffer
 * is empty, no more bytes are asked for.
 */
#include "astro/tide_file_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pc_error.h"

namespace tidefile {

namespace {

constexpr char kDosEndOfFile = 0x1A;

// The directory part of a path for listing; "" stands for the root, as "\NAME" did.
std::string listedDirectory(const std::string& directory) {
  return directory.empty() ? "/" : directory;
}

// Name in the directory that equals `name` but for letter case, or "".
std::string caseInsensitiveMatch(const std::string& directory, const std::string& name) {
  DIR* dir = ::opendir(listedDirectory(directory).c_str());
  if (!dir) return "";
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    // readdir gives names in no fixed order, so of two names that differ only in case either may
    // be the one found.
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// ENOENT alone does not tell a missing file from a missing directory, so the directory is looked
// up to choose between the two errors.
int openErrorNumber(int err, const std::string& directory) {
  if (err == ENOENT) {
    struct stat st {};
    if (::stat(listedDirectory(directory).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return pc::kPathNotFound;
  }
  return pc::fileOpenErrorNumber(err);
}

// The first CR, LF or end mark at or after pos, or npos: one look at each byte.
size_t recordEnd(const std::string& buffer, size_t pos) {
  const char* data = buffer.data();
  for (size_t i = pos, n = buffer.size(); i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c <= kDosEndOfFile && (c == '\r' || c == '\n' || c == kDosEndOfFile)) return i;
  }
  return std::string::npos;
}

}  // namespace

bool LineSource::ensure() {
  if (pos_ < buffer_.size()) return true;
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
  // Dropping the rest of the block with ended_ set makes the end mark final: bytes after it are
  // not returned.
  if (buffer_[pos_] == kDosEndOfFile) {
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
  if (atEnd()) throw pc::RunTimeError(pc::kInputPastEnd, doing_);
  line.clear();
  while (ensure()) {
    // The record runs to the next CR, LF or end mark; take the bytes before it at once.
    size_t stop = recordEnd(buffer_, pos_);
    // The record goes on in the next block; if the data ends here instead, the loop stops and what
    // was gathered is the last record.
    if (stop == std::string::npos) {
      line.append(buffer_, pos_, std::string::npos);
      pos_ = buffer_.size();
      continue;
    }
    line.append(buffer_, pos_, stop - pos_);
    pos_ = stop;
    char c = buffer_[pos_];
    if (c == kDosEndOfFile) break;  // atEnd() reports it next
    ++pos_;
    // The LF of a pair may be the first byte of the next block, so ensure() may refill before the
    // look; an LF left behind would read as an extra empty record.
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

DataFile::DataFile(const std::string& directory, const std::string& name)
    : LineSource(directory + "/" + name) {
  const std::string path = this->name();
  doing_ = "reading " + path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0 && errno == ENOENT) {
    std::string other = caseInsensitiveMatch(directory, name);
    if (!other.empty()) {
      fd_ = ::open((directory + "/" + other).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ >= 0) {
        setName(directory + "/" + other);
        doing_ = "reading " + this->name();
      }
    }
    // The directory search may have changed errno, so the cause of the failed open is put back
    // before it is turned into an error number.
    if (fd_ < 0 && other.empty()) errno = ENOENT;
  }
  if (fd_ < 0) throw pc::RunTimeError(openErrorNumber(errno, directory), doing_);
}

DataFile::~DataFile() {
  if (fd_ >= 0) ::close(fd_);
}

size_t DataFile::fill(char* buf, size_t n) {
  for (;;) {
    ssize_t got = ::read(fd_, buf, n);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) throw pc::RunTimeError(pc::fileReadErrorNumber(errno), doing_);
  }
}

// For "ABCDE", columns 3 to 10 start at index 2 with a count of 8, which substr cuts at the end to
// "CDE".
std::string_view columnsOf(std::string_view line, int first, int last) {
  if (first < 1 || static_cast<size_t>(first) > line.size() || last < first) return {};
  return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
}

}  // namespace tidefile
