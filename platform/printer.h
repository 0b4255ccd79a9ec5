// The printer device LPT1, made a file: opened in append mode, it receives the bytes
// exactly as a printer would (CR LF line ends, form feeds). A refused write becomes the
// PC's printer error.
#pragma once

#include <string>
#include <string_view>

namespace pc {

class Printer {
 public:
  Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer();

  // Opens the file for appending; false with a reason when it cannot be opened. Throws
  // Interrupted when a signal cuts short the wait for a FIFO's reader.
  bool open(const std::string& path, std::string& reason);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Throws RunTimeError with the printer error number when the device refuses (27 for a
  // full disk or the file-size limit, 25 for a reader gone), Interrupted when a signal
  // cuts short a wait for the device.
  void write(std::string_view bytes);
  // Delivers what is pending; throws like write.
  void flush();
  // Throws like write when the last bytes cannot be delivered.
  void close();

 private:
  int fd_ = -1;
  std::string pending_;
  std::string path_;
};

}  // namespace pc
