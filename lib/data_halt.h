// A data halt: a data file that contradicts itself stops the program with a message of its
// own, without the error report.
#pragma once

#include <stdexcept>
#include <string>

// The message is kept with its length: a name read from the file may hold any byte, a
// NUL included (shown as a blank, as the PC showed it).
class DataHalt : public std::runtime_error {
 public:
  explicit DataHalt(std::string message) : std::runtime_error(message), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};
