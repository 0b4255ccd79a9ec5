// Run-time errors of the emulated PC, carried as exceptions with their PC error number.
// Operating-system failures are turned into these numbers in one place (pc_error.cpp).
#pragma once

#include <stdexcept>
#include <string>

namespace pc {

// PC error numbers used by the suite.
enum ErrorNumber : int {
  kOverflow = 6,
  kDivisionByZero = 11,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A run-time error: caught once by the program's error report.
class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int number)
      : std::runtime_error("PC run-time error " + std::to_string(number)), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Error number for a failed open of a file for reading (errno from the C library).
int fileOpenErrorNumber(int err);
// Error number for a failed read of an open data file.
int fileReadErrorNumber(int err);
// Error number for a failed write to the printer device.
int printerErrorNumber(int err);

}  // namespace pc

namespace pc {

// The program could not start (for example the printer file cannot be opened); the
// message is the notice shown on the screen.
class StartupFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pc
