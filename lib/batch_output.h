// Output of the batch commands: numbers in their shortest round-trip form, CSV fields,
// a small JSON writer, and output that is complete or absent (standard output written at
// once, a file written beside its place and renamed into it).
#pragma once

#include <string>
#include <string_view>

namespace lib {

// The shortest text that reads back to the same double (std::to_chars); "nan", "inf" and
// "-inf" for the values that have no number.
std::string shortestNumber(double value);

// Text of the PC character set (code page 437) as UTF-8: bytes 128-255 become the Unicode
// characters that show the same glyph, the others stay.
std::string pcText(std::string_view bytes);

// A CSV field: as it is, or in double quotes (quotes doubled) when it holds a comma, a
// quote or a line end (RFC 4180).
std::string csvField(std::string_view text);

// Writes one JSON value into a string. Objects and arrays are opened and closed in
// order; keys and commas are placed by the writer. Strings are escaped as JSON needs;
// bytes 128-255 are taken as PC characters (code page 437) and written as their Unicode
// characters in UTF-8. A number that is not finite is written as null.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(double number);
  JsonWriter& value(int number);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& null();
  // The text so far, ended by a line feed once the outermost value is closed.
  std::string text() const;

 private:
  void separate();
  std::string out_;
  bool needComma_ = false;
  int depth_ = 0;
};

// Where the output goes: standard output, or the file of --output.
class BatchOutput {
 public:
  // path empty: standard output. A file is first written as a temporary file in its own
  // directory; on failure reason says why in words.
  bool prepare(const std::string& path, std::string& reason);
  // Writes the whole output and, for a file, renames the temporary file into place.
  bool commit(std::string_view bytes, std::string& reason);
  // Removes the temporary file, if any (also done by the destructor).
  void discard();
  ~BatchOutput();

 private:
  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
};

}  // namespace lib
