// A tide gauge's record read from a CSV file of times and heights for the harmonic
// analysis: named columns, ISO 8601 times (a zone in the text or given for naive ones), a
// missing-value marker and NaN, bad rows reported by their line numbers.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/times.h"

namespace batch {

// A record that cannot be read: the message names the file and the lines.
class ObservationsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ObservationsOptions {
  std::string timeColumn = "time";
  std::string heightColumn = "height";
  // A height written so means no value (besides NaN and an empty field); a marker that is a
  // number matches every spelling of that number (-999 matches -999.0 and -9.99e2).
  std::string missing;
  TimeZone zone;  // of the times written without an offset or Z
};

struct Observations {
  std::vector<double> julianDays;    // UT, nondecreasing
  std::vector<double> heights;       // NaN where the row has no value
  size_t missing = 0;                // rows without a value (NaN, empty or the marker)
  std::vector<size_t> missingLines;  // their line numbers (1 the header), the first few
};

// At most this many bad rows are listed in an ObservationsError.
inline constexpr size_t kBadRowsListed = 5;

// Given the CSV text (a header row naming the columns, then one row per sample; fields may
// be quoted as RFC 4180 says; blank lines are ignored; a UTF-8 byte-order mark is skipped),
// `source` naming it in messages, returns the record. Throws ObservationsError when a column is not
// in the header, when any row lacks a field, has a time that cannot be read or a height that is not
// a number (all such rows counted, the first kBadRowsListed listed with their line numbers and
// why), when a time goes back (the line where it does), and when there is no row.
Observations readObservationsText(std::string_view text, const std::string& source,
                                  const ObservationsOptions& options);

// The same from a file ("-": standard input), at most kMaxObservationsBytes; ObservationsError
// also when it cannot be read, and before reading it for a path that is not a regular file
// of that size at most.
inline constexpr size_t kMaxObservationsBytes = size_t{1} << 30;
Observations readObservationsFile(const std::string& path, const ObservationsOptions& options);

}  // namespace batch
