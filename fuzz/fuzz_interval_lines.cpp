// The lines of an intervals file (`table --intervals`) on any bytes. The first byte names a
// line whose call refuses it, as a bad date would (0: none). Every line that holds more
// than blanks and is no comment is handed on, in order, as its two or three fields without
// the blanks around them, or the reading ends with an error that names that line.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_options.h"
#include "batch/interval_lines.h"
#include "fuzz_support.h"

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The input's lines that carry an interval (by their numbers from 1) and their text with
// every blank taken out, the way a reader of the file sees them.
struct Expected {
  std::vector<int> numbers;
  std::vector<std::string> squeezed;
};

Expected expectedOf(std::string_view text) {
  Expected e;
  int number = 0;
  while (!text.empty()) {
    std::string line(fuzzing::takeUntil(text, '\n'));
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string squeezed;
    for (char c : line)
      if (!isBlank(c)) squeezed += c;
    if (squeezed.empty() || line[line.find_first_not_of(" \t")] == '#') continue;
    e.numbers.push_back(number);
    e.squeezed.push_back(squeezed);
  }
  return e;
}

bool wellTrimmed(const std::string& field) {
  return !field.empty() && !isBlank(field.front()) && !isBlank(field.back()) &&
         field.find_first_of(",\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  uint8_t refused = 0;
  if (!fuzzing::take(in, refused)) return 0;
  const Expected expected = expectedOf(in);
  std::string bytes(in);
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
  if (bytes.empty() || !file) {
    if (file) std::fclose(file);
    return 0;
  }
  size_t seen = 0;
  bool ended = false;
  try {
    const int error = batch::forEachIntervalLine(file, [&](const batch::IntervalLine& line) {
      if (seen >= expected.numbers.size() || line.number != expected.numbers[seen])
        __builtin_trap();
      if (!wellTrimmed(line.from) || !wellTrimmed(line.to)) __builtin_trap();
      if (line.latitude && !wellTrimmed(*line.latitude)) __builtin_trap();
      std::string joined = line.from + "," + line.to + (line.latitude ? "," + *line.latitude : "");
      std::string squeezed;
      for (char c : joined)
        if (!isBlank(c)) squeezed += c;
      if (squeezed != expected.squeezed[seen]) __builtin_trap();
      ++seen;
      if (line.number == refused) throw lib::BatchUsageError{"refused"};
    });
    if (error != 0) __builtin_trap();
  } catch (const lib::BatchUsageError& e) {
    // Ends at the first line that is not handed on, or at the refused one.
    ended = true;
    const bool atRefused = seen > 0 && expected.numbers[seen - 1] == refused;
    const int line =
        atRefused ? refused : (seen < expected.numbers.size() ? expected.numbers[seen] : -1);
    if (e.message.rfind("line " + std::to_string(line) + ": ", 0) != 0) __builtin_trap();
  }
  std::fclose(file);
  if (!ended && seen != expected.numbers.size()) __builtin_trap();
  return 0;
}
