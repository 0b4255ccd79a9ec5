// A data halt: a data file that contradicts itself stops the program with a message of its
// own, without the error report. The message is what the screen shows; the name of the
// data that was being read travels beside it for messages outside the dialogue.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

class DataHalt : public std::runtime_error {
 public:
  explicit DataHalt(const std::string& message, std::string source = {})
      : std::runtime_error(message), source_(std::move(source)) {}
  // The file (or other data) being read when the halt came; may be empty.
  const std::string& source() const { return source_; }

 private:
  std::string source_;
};
