// A data halt: a data file that contradicts itself stops the program with a message of its
// own, without the error report.
#pragma once

#include <stdexcept>
#include <string>

class DataHalt : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
