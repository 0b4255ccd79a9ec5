/*
 * Turns batch results into text and delivers it to standard output or a file. The JSON writer
 * appends to one string and carries a pending-comma flag between calls, so calls are made in
 * document order and text() fetches the result. For a file, prepare opens a temporary file, commit
 * fills it and renames it over the target, and discard removes it if that did not happen.
 */
#include "lib/batch_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"

namespace lib {

std::string shortestNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}

std::string pcText(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x80)
      pc::appendUtf8(out, pc::cp437ToUnicode(c));
    else
      out += ch;
  }
  return out;
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The comma is owed by the previous value and written before the next one starts. After an opening
// bracket none is owed, so [1,2] gets its comma before the 2 and none before the 1.
void JsonWriter::separate() {
  if (needComma_) out_ += ',';
  needComma_ = false;
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  out_ += '{';
  ++depth_;
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_ += '}';
  --depth_;
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_ += '[';
  ++depth_;
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_ += ']';
  --depth_;
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  // The name is escaped like any string and takes the comma owed by the previous member. Writing
  // it marks a new comma as owed, which is withdrawn below so that the value follows the colon
  // directly.
  value(name);
  out_ += ':';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  if (!std::isfinite(number)) return null();
  separate();
  out_ += shortestNumber(number);
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(int number) {
  separate();
  out_ += std::to_string(number);
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  out_ += '"';
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out_ += esc;
        } else if (c >= 0x80) {
          pc::appendUtf8(out_, pc::cp437ToUnicode(c));
        } else {
          out_ += static_cast<char>(c);
        }
    }
  }
  out_ += '"';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  needComma_ = true;
  return *this;
}

std::string JsonWriter::text() const {
  return depth_ == 0 && !out_.empty() ? out_ + "\n" : out_;
}

namespace {

bool writeAll(int fd, std::string_view bytes) {
  // write may take fewer bytes than offered, so the loop advances by the count taken; a call
  // interrupted by a signal is repeated.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool BatchOutput::prepare(const std::string& path, std::string& reason) {
  path_ = path;
  if (path.empty()) return true;
  // rename cannot cross file systems, hence the target's own directory. mkstemp replaces the X's
  // in this string, which then holds the real name.
  std::string name = directoryOf(path) + "/.batch-output-XXXXXX";
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) {
    reason = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  tempPath_ = name;
  // mkstemp makes the file readable by its owner only; give it the usual mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
  return true;
}

bool BatchOutput::commit(std::string_view bytes, std::string& reason) {
  if (path_.empty()) {
    if (!writeAll(1, bytes)) {
      reason = std::string("cannot write standard output: ") + std::strerror(errno);
      return false;
    }
    return true;
  }
  // The bytes are forced to disk before the rename, so the final name does not point at data not
  // yet stored. errno is saved below because close may overwrite it.
  const bool written = writeAll(fd_, bytes) && ::fsync(fd_) == 0;
  const int err = errno;
  const bool closed = ::close(fd_) == 0;
  // Cleared even when close failed, or discard would close the same descriptor again.
  fd_ = -1;
  if (!written || !closed) {
    reason = "cannot write " + path_ + ": " + std::strerror(written ? errno : err);
    discard();
    return false;
  }
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    reason = "cannot write " + path_ + ": " + std::strerror(errno);
    discard();
    return false;
  }
  // The temporary name is gone after the rename, so discard must find nothing to unlink.
  tempPath_.clear();
  return true;
}

void BatchOutput::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

BatchOutput::~BatchOutput() {
  discard();
}

}  // namespace lib
