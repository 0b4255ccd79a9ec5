// The exceptions of the tidal core library. The library's own derive from one base,
// tide::Error (a std::runtime_error), which says what kind of fault it is and, where they
// apply, the file, the line and the field it was found in: a data file that cannot be opened
// or read (DataFileError), a data file that contradicts itself (DataFileDamaged, with the
// line), a number too large for its field (ArithmeticOverflow), a case or a height that
// would not be finite (NonFiniteCase, NonFiniteValue). Bad arguments of a call are
// std::invalid_argument or std::domain_error with the reason in words; the latitude at which
// the latitude factors have no value is one (LatitudeAtEquator, a std::domain_error).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace tide {

// Where a fault was found: the file (empty for a text held in memory or none), the line in
// it (1 for the first; 0 where no line applies) and the field (empty where none applies).
struct ErrorPlace {
  std::string file;
  long line = 0;
  std::string field;
};

// The base of the library's exceptions. message() is the fault in its own words (a data
// file's halt message in that file's bytes), place() where it was found; what() says both:
// "FILE line N, FIELD: MESSAGE", each part only where it applies.
class Error : public std::runtime_error {
 public:
  enum class Kind {
    file,       // a file cannot be opened or read, or ends too soon
    data,       // a file's records contradict themselves or what the table can hold
    overflow,   // a number does not fit its field
    nonFinite,  // a result would not be finite
  };
  Error(Kind kind, const std::string& message, ErrorPlace place = {});
  Kind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  const ErrorPlace& place() const { return place_; }
  const std::string& file() const { return place_.file; }
  long line() const { return place_.line; }
  const std::string& field() const { return place_.field; }

 protected:
  // With a what() text of the caller's own.
  Error(Kind kind, const std::string& what, std::string message, const ErrorPlace& place);

 private:
  Kind kind_;
  std::string message_;
  ErrorPlace place_;
};

// "FILE line N, FIELD: MESSAGE" (the parts that apply), as Error::what() says it.
std::string describeError(const std::string& message, const ErrorPlace& place);

// A data file that cannot be opened or read, or that ends where a record is still due.
class DataFileError : public Error {
 public:
  enum class Failure {
    open,     // the file cannot be opened (errorNumber says why)
    read,     // reading it failed (errorNumber says why)
    pastEnd,  // the file ended where a record was still due
  };
  // path: the file as opened; errorNumber: the errno of the failing call, 0 for pastEnd.
  DataFileError(const std::string& path, Failure failure, int errorNumber);
  const std::string& path() const { return file(); }
  Failure failure() const { return failure_; }
  int errorNumber() const { return errorNumber_; }

 private:
  Failure failure_;
  int errorNumber_;
};

// A data file whose records contradict themselves or what the table can hold. message() is
// the halt message in the data file's own words and bytes (a name read from the file may
// hold any byte, a NUL included), source() the file being read (may be empty for a text
// held in memory), line() the line of it that shows the fault (0 where none does, as for
// a table that is full once the files are read); what() says all three.
class DataFileDamaged : public Error {
 public:
  DataFileDamaged(const std::string& message, std::string source, long line = 0);
  const std::string& source() const { return file(); }
};

// Data files that need more entries than the table a caller holds them to (TableLimits)
// has: message() says so in words, line() is the line of the first record that does not
// fit (0 where the files are judged whole, as a model is).
class TableFull : public DataFileDamaged {
 public:
  TableFull(int entries, std::string source, long line = 0);
  int entries() const { return entries_; }

 private:
  int entries_;
};

// A value that does not fit the 16-bit integer field a data file defines for it.
class ArithmeticOverflow : public Error {
 public:
  explicit ArithmeticOverflow(const std::string& message, ErrorPlace place = {})
      : Error(Kind::overflow, message, std::move(place)) {}
};

// The latitude factor R1 divides by the sine of the latitude: at the equator it has no value.
class LatitudeAtEquator : public std::domain_error {
 public:
  LatitudeAtEquator();
};

// A case whose V0, u or f would not be finite: the latitude is too close to the equator for
// its factor R1, or a number of a data file's record is too large. what() says which
// constituent and why.
class NonFiniteCase : public Error {
 public:
  explicit NonFiniteCase(const std::string& message) : Error(Kind::nonFinite, message) {}
};

// A predicted value (a height, a current's component or speed) or rate that is not finite:
// the amplitudes or the mean are too large for a double to hold their sum. what() says which
// and where; nothing computed from it is given.
class NonFiniteValue : public Error {
 public:
  explicit NonFiniteValue(const std::string& message) : Error(Kind::nonFinite, message) {}
};
// The former name of NonFiniteValue.
using NonFiniteHeight = NonFiniteValue;

}  // namespace tide
