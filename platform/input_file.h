// Input files read whole (a station file, a record of observations): only a regular file of
// a sane size is read, a path with a NUL byte, a directory, a device or FIFO and a file
// larger than the reader allows are refused before a byte is read; standard input is read
// up to the same size. Each refusal has its words for messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pc {

enum class InputFault {
  none,
  nulInName,   // the path holds a NUL byte (the OS would see it cut short)
  cannotOpen,  // errno says why
  directory,   // a directory, not a file
  notRegular,  // a device, FIFO or socket
  tooLarge,    // larger than the limit
  cannotRead,  // errno says why
};

struct InputRead {
  InputFault fault = InputFault::none;
  int error = 0;  // the errno of cannotOpen and cannotRead
  explicit operator bool() const { return fault == InputFault::none; }
};

// Given a path and the largest size in bytes the caller takes, reads the whole regular file
// into text (left empty on a fault) and says how it went. The open does not wait (a FIFO
// is refused, not waited for) and a read cut by a signal is resumed.
InputRead readInputFile(const std::string& path, std::size_t limit, std::string& text);

// Given a path, a byte offset and a length, reads those bytes of the regular file into text
// (fewer at the file's end, none past it): a large file read in parts (a catalogue of
// stations by its index, then one record). The same refusals as readInputFile.
InputRead readInputFileRange(const std::string& path, std::uint64_t offset, std::size_t length,
                             std::string& text);

// Whether an open file is a regular file: none, or directory, notRegular or cannotRead.
InputRead regularFileCheck(std::FILE* file);

// Reads standard input to its end, at most limit bytes (tooLarge beyond).
InputRead readStandardInput(std::size_t limit, std::string& text);

// The fault in words for a message after the file's name: "is a directory, not a file",
// "cannot be opened (too many open files)", "is larger than 16 MiB", ... The open of a file
// that is not there is said "cannot be opened" alone.
std::string inputFaultText(const InputRead& read, std::size_t limit);

}  // namespace pc
