/*
 * Reads an intervals stream line by line and hands the fields of the lines that count to a
 * callback. nextLine cuts the stream and leaves a failed read's errno in a variable that
 * forEachIntervalLine returns when the loop ends; fieldsOf splits what trimming leaves. Blank and
 * comment lines are counted too, so the numbers in messages are those an editor shows.
 */
#include "batch/interval_lines.h"

#include <cerrno>
#include <vector>

#include "batch/batch_options.h"

namespace batch {

namespace {

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    // At the last field comma is npos; npos - start still reaches past the end, and substr cuts it
    // to what is there.
    fields.push_back(trimmed(line.substr(start, comma - start)));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// The next line of in without its LF; false at the end of the input and on a read error,
// whose errno is then in error.
bool nextLine(std::FILE* in, std::string& text, int& error) {
  text.clear();
  errno = 0;
  int c = 0;
  // A line longer than any interval line (a stream of zero bytes) is not read to its end.
  while (text.size() <= kMaxIntervalLineBytes && (c = std::getc(in)) != EOF && c != '\n')
    text += static_cast<char>(c);
  // An over-long line is told by its size: the loop stops at 4097 bytes, one more than allowed,
  // and the caller refuses it.
  if (text.size() > kMaxIntervalLineBytes) return true;
  if (c == EOF && std::ferror(in)) {
    error = errno != 0 ? errno : EIO;
    return false;
  }
  // A last line without an LF still counts; the empty rest after a final LF does not.
  return c == '\n' || !text.empty();
}

}  // namespace

int forEachIntervalLine(std::FILE* in, const std::function<void(const IntervalLine&)>& each) {
  std::string text;
  int number = 0, error = 0;
  while (nextLine(in, text, error)) {
    ++number;
    if (text.size() > kMaxIntervalLineBytes)
      throw lib::BatchUsageError{"line " + std::to_string(number) + ": longer than " +
                                 std::to_string(kMaxIntervalLineBytes) +
                                 " bytes, not a line of an intervals file"};
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string content = trimmed(text);
    if (content.empty() || content[0] == '#') continue;
    try {
      const std::vector<std::string> fields = fieldsOf(content);
      if (fields.size() < 2 || fields.size() > 3)
        throw lib::BatchUsageError{"'" + content + "' is not FROM,TO or FROM,TO,LATITUDE"};
      for (const std::string& field : fields)
        if (field.empty()) throw lib::BatchUsageError{"'" + content + "' has an empty field"};
      each(IntervalLine{
          .number = number,
          .from = fields[0],
          .to = fields[1],
          .latitude = fields.size() == 3 ? std::optional<std::string>(fields[2]) : std::nullopt});
    } catch (const lib::BatchUsageError& e) {
      // The over-long line is refused outside this try, so its number is not put in front twice.
      throw lib::BatchUsageError{"line " + std::to_string(number) + ": " + e.message};
    }
  }
  return error;
}

}  // namespace batch
