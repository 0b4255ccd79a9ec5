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
  explicit DataHalt(const std::string& message, std::string source = {})
      : std::runtime_error(message), message_(message), source_(std::move(source)) {}
  const std::string& message() const { return message_; }
  // The file (or other data) being read when the halt came; may be empty.
  const std::string& source() const { return source_; }

 private:
  std::string message_;
  std::string source_;
};

}  // namespace lib
