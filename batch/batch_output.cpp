#include "batch/batch_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/output_file.h"

namespace lib {

std::string shortestNumber(double value) {
  std::string out;
  appendShortestNumber(out, value);
  return out;
}

void appendShortestNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "inf" : "-inf";
    return;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec == std::errc())
    out.append(buf, end);
  else
    out += "nan";
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void JsonWriter::separate() {
  if (needComma_) out_ += ',';
  needComma_ = false;
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  out_ += '{';
  ++depth_;
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_ += '}';
  --depth_;
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_ += '[';
  ++depth_;
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_ += ']';
  --depth_;
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  value(name);
  out_ += ':';
  needComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  if (!std::isfinite(number)) return null();
  separate();
  appendShortestNumber(out_, number);
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(int number) {
  separate();
  out_ += std::to_string(number);
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  out_ += '"';
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out_ += esc;
        } else if (c >= 0x80) {
          pc::appendUtf8(out_, pc::cp437ToUnicode(c));
        } else {
          out_ += static_cast<char>(c);
        }
    }
  }
  out_ += '"';
  needComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  needComma_ = true;
  return *this;
}

std::string JsonWriter::text() const {
  return depth_ == 0 && !out_.empty() ? out_ + "\n" : out_;
}

std::string JsonWriter::take() {
  std::string piece;
  piece.swap(out_);
  return piece;
}

void BatchOutput::readsDataFile(const std::string& directory, const std::string& name) {
  for (std::string& path : pc::filesNamedIgnoringCase(directory, name))
    inputs_.push_back(std::move(path));
}

bool BatchOutput::prepare(const std::string& path, std::string& reason) {
  path_ = path;
  return path.empty() || pc::checkOutputPath(path, inputs_, reason);
}

bool BatchOutput::commit(std::string_view bytes, std::string& reason) {
  const bool written = path_.empty() ? pc::writeStandardOutput(bytes, reason)
                                     : pc::writeOutputFile(path_, bytes, inputs_, reason);
  return written && placeAttachments(reason);
}

bool BatchOutput::prepareAttachment(const std::string& path, std::string& reason) {
  if (!path_.empty() && pc::sameDestination(path, path_)) {
    reason = "cannot write " + path + ": it is " + path_ + ", the output; nothing written";
    return false;
  }
  for (const Attachment& other : attachments_)
    if (pc::sameDestination(path, other.path)) {
      reason = "cannot write " + path + ": it is " + other.path +
               ", written by this run as well; nothing written";
      return false;
    }
  Attachment attachment{path, std::make_unique<pc::OutputSpool>()};
  if (!attachment.spool->open(path, inputs_, reason)) return false;
  if (attachment.spool->streams() && path_.empty()) {
    reason = "cannot write " + path + ": it is standard output, where the output goes; " +
             "nothing written";
    return false;
  }
  attachments_.push_back(std::move(attachment));
  return true;
}

bool BatchOutput::attach(const std::string& path, std::string_view bytes, std::string& reason) {
  for (Attachment& attachment : attachments_)
    if (attachment.path == path && !attachment.given) {
      attachment.given = true;
      return attachment.spool->write(bytes, reason);
    }
  reason = "cannot write " + path + ": it was not prepared";
  return false;
}

bool BatchOutput::placeAttachments(std::string& reason) {
  // Only those given: one that was not (its plot not drawn) is left as it was.
  for (Attachment& attachment : attachments_)
    if (attachment.given && !attachment.spool->finish(reason)) return false;
  attachments_.clear();
  return true;
}

namespace {
// The size of the pieces handed to the spool.
constexpr size_t kPieceBytes = 1 << 16;
}  // namespace

bool BatchOutput::begin(std::string& reason) {
  pending_.clear();
  return spool_.open(path_, inputs_, reason);
}

bool BatchOutput::write(std::string_view bytes, std::string& reason) {
  if (pending_.empty() && bytes.size() >= kPieceBytes) return spool_.write(bytes, reason);
  pending_ += bytes;
  if (pending_.size() < kPieceBytes) return true;
  const bool written = spool_.write(pending_, reason);
  pending_.clear();
  return written;
}

bool BatchOutput::finish(std::string& reason) {
  if (!pending_.empty() && !spool_.write(pending_, reason)) return false;
  pending_.clear();
  return spool_.finish(reason) && placeAttachments(reason);
}

}  // namespace lib
