// Output of the batch commands: numbers in their shortest round-trip form, CSV fields,
// a small JSON writer, and output that is complete or absent (a file as
// pc::writeOutputFile writes it, never one of the run's data files; standard output, which
// cannot be replaced, written as it is made), with the further files of a run (its plots)
// placed only with a whole output.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/pc_text.h"
#include "platform/cleanup_signals.h"
#include "platform/output_file.h"

namespace lib {

// The shortest text that reads back to the same double (std::to_chars); "nan", "inf" and
// "-inf" for the values that have no number. appendShortestNumber appends the same text.
std::string shortestNumber(double value);
void appendShortestNumber(std::string& out, double value);
// The same text written at `at` (room for kShortestNumberMax characters), returning its end.
inline constexpr int kShortestNumberMax = 32;
char* putShortestNumber(char* at, double value);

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
  // The text so far without that line feed, which the writer then forgets (for an output
  // written in pieces: the pieces taken one after another, and text() at the end).
  std::string take();

 private:
  void separate();
  std::string out_;
  bool needComma_ = false;
  int depth_ = 0;
};

// Where the output goes: standard output, or the file of --output. A batch run makes one
// first: while it lives, every signal that ends the process (pc::CleanupSignals) removes
// the run's temporary files first, and SIGXFSZ is ignored (a write beyond the file-size
// limit is an error of its own).
class BatchOutput {
 public:
  // The data files named name in directory (in any letter case, as they are found) are
  // read by the run: the output must not be one of them.
  void readsDataFile(const std::string& directory, const std::string& name);
  // path empty: standard output. Checks that the file can take the output; on failure
  // reason says why in words. Nothing is written yet.
  bool prepare(const std::string& path, std::string& reason);
  // Writes the whole output, then places the attachments.
  bool commit(std::string_view bytes, std::string& reason);

  // A further file of the run (a plot), checked after prepare as the output is: not a
  // data file of the run, not the output itself, not standard output when the output goes
  // there. Its bytes, given once by attach, are placed as the output is (replaced whole,
  // ...) only after the output is whole, by commit or finish; when the run fails or ends
  // before, the file is left as it was. False with the reason in words.
  bool prepareAttachment(const std::string& path, std::string& reason);
  bool attach(const std::string& path, std::string_view bytes, std::string& reason);

  // The output in pieces, for one too large to hold (after prepare): begin, write each
  // piece, finish. Memory stays bounded (the pieces are spooled, pc::OutputSpool) and the
  // outcome is commit's: nothing reaches a file before finish (standard output gets each
  // piece as it is written).
  bool begin(std::string& reason);
  bool write(std::string_view bytes, std::string& reason);
  bool finish(std::string& reason);

 private:
  bool placeAttachments(std::string& reason);

  struct Attachment {
    std::string path;
    std::unique_ptr<pc::OutputSpool> spool;
    bool given = false;
  };
  pc::CleanupSignals signals_;
  std::string path_;
  std::vector<std::string> inputs_;
  pc::OutputSpool spool_;
  std::string pending_;  // pieces not yet spooled
  std::vector<Attachment> attachments_;
};

}  // namespace lib
