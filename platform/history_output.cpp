/*
 * Collects stream output in a fixed buffer and passes it to a descriptor with write. Overflow,
 * sync, bulk writes and the destructor all go through drain, which does the writing and records
 * the errno. The first error sticks, so later output is dropped, and checkHistoryStream turns the
 * stream's failed state into an exception.
 */
#include "platform/history_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/signals.h"

namespace pc {

FdOutputBuffer::FdOutputBuffer(int fd) : fd_(fd) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

FdOutputBuffer::~FdOutputBuffer() {
  drain();
}

bool FdOutputBuffer::drain() {
  // After a failure the pending bytes are discarded without another attempt, so error_ keeps the
  // first cause.
  if (error_ != 0) {
    setp(buffer_, buffer_ + sizeof buffer_);
    return false;
  }
  const char* p = pbase();
  while (p < pptr()) {
    ssize_t n = ::write(fd_, p, static_cast<size_t>(pptr() - p));
    if (n < 0) {
      // A signal that ends the run stops the wait on a full pipe; any other one does not.
      if (errno == EINTR && pendingSignal() == 0) continue;
      error_ = errno;
      if (error_ == EPIPE) forgetOwnPipeSignal();
      setp(buffer_, buffer_ + sizeof buffer_);
      return false;
    }
    // A write may take fewer bytes than asked: if 1000 of 4096 go out, the loop continues with the
    // other 3096.
    p += n;
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return true;
}

int FdOutputBuffer::overflow(int ch) {
  if (!drain()) return traits_type::eof();
  if (ch != traits_type::eof()) {
    *pptr() = static_cast<char>(ch);
    pbump(1);
  }
  return traits_type::not_eof(ch);
}

int FdOutputBuffer::sync() {
  return drain() ? 0 : -1;
}

std::streamsize FdOutputBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && !drain()) return done;
    std::streamsize k = std::min<std::streamsize>(n - done, epptr() - pptr());
    std::memcpy(pptr(), s + done, static_cast<size_t>(k));
    pbump(static_cast<int>(k));
    done += k;
  }
  return done;
}

void checkHistoryStream(std::ostream& out) {
  if (out.good()) return;
  auto* fd = dynamic_cast<FdOutputBuffer*>(out.rdbuf());
  int err = fd ? fd->error() : 0;
  // drain records EINTR only while a signal that ends the run is pending, so that case leaves here
  // as Interrupted.
  if (err == EINTR) throwIfSignalled();
  if (err == EPIPE)
    throw HistoryWriteFailure("standard output was closed; the screen history ends here");
  throw HistoryWriteFailure(std::string("the screen history cannot be written to standard output") +
                            (err ? std::string(" (") + std::strerror(err) + ")" : ""));
}

}  // namespace pc
