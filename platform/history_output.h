// The screen history's way to standard output: a buffered stream on a file descriptor
// that remembers why a write failed (a full disk, a closed pipe, a signal), so that the
// run can end with the reason instead of losing the history silently.
#pragma once

#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace pc {

// A write of the screen history failed; the message says why, in words.
class HistoryWriteFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FdOutputBuffer : public std::streambuf {
 public:
  explicit FdOutputBuffer(int fd);
  ~FdOutputBuffer() override;
  FdOutputBuffer(const FdOutputBuffer&) = delete;
  FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

  // errno of the first failed write, EINTR when a signal interrupted it; 0 while all went.
  int error() const { return error_; }

 protected:
  int overflow(int ch) override;
  int sync() override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  bool drain();
  int fd_;
  int error_ = 0;
  char buffer_[4096];
};

// Throws HistoryWriteFailure (or Interrupted, when a signal cut the write short) when the
// stream has failed; a stream of another kind is only checked for its state.
void checkHistoryStream(std::ostream& out);

}  // namespace pc
