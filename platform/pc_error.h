// Run-time errors of the emulated PC, carried as exceptions with their PC error number.
// Operating-system failures are turned into these numbers in one place (pc_error.cpp).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace pc {

// PC error numbers used by the suite.
enum ErrorNumber : int {
  kOverflow = 6,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// A run-time error: caught once by the program's error report. It carries, for the user,
// what the program was doing ("reading data/TIDE3X.DAT"); the innermost step that knows
// says it first, and steps further out only fill it in when it is still empty.
class RunTimeError : public std::runtime_error {
 public:
  explicit RunTimeError(int number, std::string doing = {})
      : std::runtime_error("PC run-time error " + std::to_string(number)),
        number_(number),
        doing_(std::move(doing)) {}
  int number() const { return number_; }
  const std::string& doing() const { return doing_; }
  void addDoing(const std::string& doing) {
    if (doing_.empty()) doing_ = doing;
  }

 private:
  int number_;
  std::string doing_;
};

// What a PC error number means, in the words of the PC's manual ("path not found");
// "unknown error" for a number the suite does not give.
const char* errorMeaning(int number);

// The error in words for standard error, without the program name:
// "error 76 (path not found) reading nodata/TIDE3X.DAT".
std::string describeError(const RunTimeError& error);

// Runs step(); a RunTimeError leaving it is told as raised while doing `doing`, unless a
// step inside already said what it was doing.
template <class Step>
decltype(auto) whileDoing(const std::string& doing, Step&& step) {
  try {
    return step();
  } catch (RunTimeError& error) {
    error.addDoing(doing);
    throw;
  }
}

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
