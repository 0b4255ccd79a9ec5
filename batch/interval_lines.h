// The lines of an intervals file (`table --intervals FILE`): `from,to[,latitude]` a line,
// blank lines and lines starting with '#' skipped. Read one line at a time, so that a file
// of any length is taken in bounded memory.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace batch {

struct IntervalLine {
  int number = 0;  // from 1
  std::string from, to;
  std::optional<std::string> latitude;
};

// The longest line read: an interval line is a few dozen bytes.
inline constexpr size_t kMaxIntervalLineBytes = 4096;

// Calls each() with every interval line of in, in order; the fields without the blanks
// around them (and without a CR ending the line). A line of fewer than two or more than
// three fields, an empty field, a line longer than kMaxIntervalLineBytes, or a
// lib::BatchUsageError thrown by each() ends the reading with a lib::BatchUsageError
// "line N: ...". Returns 0 when in was read to its end, else the errno of the read that
// failed (a directory, an I/O error).
int forEachIntervalLine(std::FILE* in, const std::function<void(const IntervalLine&)>& each);

}  // namespace batch
