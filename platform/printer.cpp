#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/pc_error.h"
#include "platform/signals.h"

namespace pc {

Printer::~Printer() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (const RunTimeError&) {
    // Nothing more can be delivered.
  }
  ::close(fd_);
}

bool Printer::open(const std::string& path, std::string& reason) {
  path_ = path;
  // A FIFO or a device may stand for the printer; opening one may wait for the other
  // side, until a signal that ends the run.
  for (;;) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ >= 0 || errno != EINTR) break;
    throwIfSignalled();
  }
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

void Printer::write(std::string_view bytes) {
  if (fd_ < 0) throw RunTimeError(kDeviceFault, "printing to " + path_);
  // A line at a time, as a printer takes it: the bytes reach the device at every line end
  // and when the channel closes, however the run ends.
  pending_.append(bytes);
  if (!bytes.empty() && bytes.back() == '\n') flush();
}

void Printer::flush() {
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0) {
      // A printer that does not take the bytes (a FIFO nobody reads) is waited for until
      // a signal that ends the run.
      const int err = errno;
      if (err == EINTR && pendingSignal() != 0) {
        // The run ends: what the device would not take is not offered again at the end.
        pending_.clear();
        throwIfSignalled();
      }
      if (err == EINTR) continue;
      if (err == EPIPE) forgetOwnPipeSignal();
      pending_.erase(0, done);
      throw RunTimeError(printerErrorNumber(err), "printing to " + path_);
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
}

void Printer::close() {
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    pending_.clear();
    throw;
  }
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR)
    throw RunTimeError(printerErrorNumber(errno), "printing to " + path_);
}

}  // namespace pc
