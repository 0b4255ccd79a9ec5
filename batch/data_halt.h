// A data halt: a data file that contradicts itself stops the program with a message of its
// own, without the error report. The message is what the screen shows; the name of the
// data that was being read travels beside it for messages outside the dialogue.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace lib {

// The message is kept with its length: a name read from the file may hold any byte, a
// NUL included (shown as a blank, as the PC showed it).
class DataHalt : public std::runtime_error {
 public:
  explicit DataHalt(const std::string& message, std::string source = {}, long line = 0)
      : std::runtime_error(message), message_(message), source_(std::move(source)), line_(line) {}
  const std::string& message() const { return message_; }
  // The file (or other data) being read when the halt came; may be empty.
  const std::string& source() const { return source_; }
  // The line of it that shows the fault, 1 for the first; 0 where none does. Never on the
  // screen: the PC's halt message names no line.
  long line() const { return line_; }

 private:
  std::string message_;
  std::string source_;
  long line_;
};

}  // namespace lib
