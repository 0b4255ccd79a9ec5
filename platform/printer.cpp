#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/pc_error.h"

namespace pc {

Printer::~Printer() {
  if (fd_ >= 0) ::close(fd_);
}

bool Printer::open(const std::string& path, std::string& reason) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

void Printer::write(std::string_view bytes) {
  if (fd_ < 0) throw RunTimeError(kDeviceFault);
  // Unbuffered: what the program has sent is on the device, whatever ends the run.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw RunTimeError(printerErrorNumber(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Printer::close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw RunTimeError(printerErrorNumber(errno));
}

}  // namespace pc
