// The exceptions of the tidal core library. Each derives from the standard exception that
// names its kind, so a caller may catch either: a data file that cannot be opened or read
// (DataFileError, a std::runtime_error), a data file that contradicts itself
// (DataFileDamaged, a std::runtime_error), a number too large for its field
// (ArithmeticOverflow, a std::overflow_error) and a latitude at which the latitude factors
// have no value (LatitudeAtEquator, a std::domain_error). Bad arguments of a call are
// std::invalid_argument or std::domain_error with the reason in words.
#pragma once

#include <stdexcept>
#include <string>

namespace tide {

// A data file that cannot be opened or read, or that ends where a record is still due.
class DataFileError : public std::runtime_error {
 public:
  enum class Failure {
    open,     // the file cannot be opened (errorNumber says why)
    read,     // reading it failed (errorNumber says why)
    pastEnd,  // the file ended where a record was still due
  };
  // path: the file as opened; errorNumber: the errno of the failing call, 0 for pastEnd.
  DataFileError(std::string path, Failure failure, int errorNumber);
  const std::string& path() const { return path_; }
  Failure failure() const { return failure_; }
  int errorNumber() const { return errorNumber_; }

 private:
  std::string path_;
  Failure failure_;
  int errorNumber_;
};

// A data file whose records contradict themselves or what the table can hold. message() is
// the halt message in the data file's own words and bytes (a name read from the file may
// hold any byte, a NUL included), source() the file being read (may be empty for a text
// held in memory); what() says both.
class DataFileDamaged : public std::runtime_error {
 public:
  DataFileDamaged(const std::string& message, std::string source);
  const std::string& message() const { return message_; }
  const std::string& source() const { return source_; }

 private:
  std::string message_;
  std::string source_;
};

// A value that does not fit the 16-bit integer field a data file defines for it.
class ArithmeticOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// The latitude factor R1 divides by the sine of the latitude: at the equator it has no value.
class LatitudeAtEquator : public std::domain_error {
 public:
  LatitudeAtEquator();
};

// A case whose V0, u or f would not be finite: the latitude is too close to the equator for
// its factor R1, or a number of a data file's record is too large. what() says which
// constituent and why.
class NonFiniteCase : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

// A predicted height or rate that is not finite: the amplitudes or Z0 are too large for a
// double to hold their sum. what() says which and where; nothing computed from it is given.
class NonFiniteHeight : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

}  // namespace tide
