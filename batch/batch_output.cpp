/*
 * Formats numbers, CSV fields and JSON text, and delivers a run's output together with its further
 * files. The JSON writer appends to one string, and a flag tells it whether the next item owes a
 * comma. An output goes out whole through commit, or in pieces through begin, write and finish;
 * both use the path that prepare stored and place the attachments last, once the output has
 * succeeded. Data files have to be registered before prepare, which checks the path against that
 * list.
 */
#include "batch/batch_output.h"

#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/output_file.h"

namespace lib {

std::string shortestNumber(double value) {
  std::string out;
  appendShortestNumber(out, value);
  return out;
}

void appendShortestNumber(std::string& out, double value) {
  char b[kShortestNumberMax];
  out.append(b, putShortestNumber(b, value));
}

char* putShortestNumber(char* p, double value) {
  auto text = [&p](std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    return p + t.size();
  };
  if (std::isnan(value)) return text("nan");
  if (std::isinf(value)) return text(value > 0 ? "inf" : "-inf");
  // Negative zero also equals 0, so the sign bit picks the text; "-0" reads back as the same
  // double.
  if (value == 0) return text(std::signbit(value) ? "-0" : "0");
  // The shortest digits that read back as the value, by Dragonbox (Jeon, "Dragonbox: a new
  // floating-point binary-to-decimal conversion algorithm", 2020; fmt's implementation),
  // laid out as std::to_chars lays them out: fixed or scientific, whichever is shorter,
  // fixed on a tie.
  const auto d = fmt::detail::dragonbox::to_decimal(value);
  // The significand's digits (at most 17), two at a time from the last, in 32-bit steps.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digitBuffer[24];
  char* const last = digitBuffer + sizeof digitBuffer;
  char* q = last;
  uint64_t v = d.significand;
  // Eight digits are split off per round so that the pair divisions run in 32 bits. All four pairs
  // are written even when zero, because higher digits follow: 100000005 leaves v = 1 and writes
  // 00000005.
  while (v >= 100'000'000) {
    const uint64_t high = v / 100'000'000;
    uint32_t low = static_cast<uint32_t>(v - high * 100'000'000);
    for (int k = 0; k < 4; ++k) {
      q -= 2;
      std::memcpy(q, kPairs + 2 * (low % 100), 2);
      low /= 100;
    }
    v = high;
  }
  uint32_t w = static_cast<uint32_t>(v);
  while (w >= 100) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * (w % 100), 2);
    w /= 100;
  }
  if (w >= 10) {
    q -= 2;
    std::memcpy(q, kPairs + 2 * w, 2);
  } else {
    *--q = static_cast<char>('0' + w);
  }
  const char* const digits = q;
  const int n = static_cast<int>(last - q);
  const int e = d.exponent, x = e + n - 1;  // value = digits 10^e = d.ddd 10^x
  const int ax = x < 0 ? -x : x;
  const int xDigits = ax >= 100 ? 3 : 2;
  // Both lengths leave out the minus sign, which they share. For 0.00012 the digits are 12, e = -5
  // and x = -4: scientific is 2 + 1 + 2 + 2 = 7 ("1.2e-04"), fixed 1 + 1 + 3 + 2 = 7, a tie that
  // stays fixed.
  const int scientific = n + (n > 1 ? 1 : 0) + 2 + xDigits;
  const int fixed = e >= 0 ? n + e : (x >= 0 ? n + 1 : 1 + 1 + (-x - 1) + n);
  // 12000 comes here (fixed 5 against scientific 7); 100000 does not (6 against 5) and becomes
  // "1e+05". No sign has been written yet, as std::to_chars writes its own.
  if (scientific >= fixed && e > 0) {
    // A whole number in fixed form (below 10^24 here): std::to_chars writes its exact
    // digits, not the shortest ones padded with zeros; taken from it as it is.
    const auto [end, ec] = std::to_chars(p, p + kShortestNumberMax, value);
    return ec == std::errc() ? end : text("nan");
  }
  if (std::signbit(value)) *p++ = '-';
  auto copy = [&p](const char* from, int count) {
    std::memcpy(p, from, static_cast<size_t>(count));
    p += count;
  };
  if (scientific < fixed) {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      copy(digits + 1, n - 1);
    }
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    if (xDigits == 3) *p++ = static_cast<char>('0' + ax / 100);
    copy(kPairs + 2 * (ax % 100), 2);
  } else if (e == 0) {
    copy(digits, n);
  } else if (x >= 0) {
    copy(digits, x + 1);
    *p++ = '.';
    copy(digits + x + 1, n - x - 1);
  } else {
    *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', static_cast<size_t>(-x - 1));
    p += -x - 1;
    copy(digits, n);
  }
  return p;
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

// Pays the comma owed by the previous item and clears the flag, so the first item of a newly
// opened object or array gets none.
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

// Writing the name as a string value brings its comma and escapes; clearing the flag afterwards
// lets the member's value follow the colon directly.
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
    // Where char is signed, bytes from 128 up would be negative and fall under the c < 0x20 test.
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

// Depth and the comma flag stay, so the next piece continues the same value. Take the last piece
// before the outermost value is closed: after that, text() has nothing left to end with a line
// feed.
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
  // The spool is asked only after it has been opened. A refusal here returns before the push_back,
  // so the attachment and its spool go away unlisted.
  if (attachment.spool->streams() && path_.empty()) {
    reason = "cannot write " + path + ": it is standard output, where the output goes; " +
             "nothing written";
    return false;
  }
  attachments_.push_back(std::move(attachment));
  return true;
}

bool BatchOutput::attach(const std::string& path, std::string_view bytes, std::string& reason) {
  // The path is compared as text, so it must be spelled as it was for prepareAttachment. An entry
  // already given is passed over, so a second attach for it fails.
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
  // A large piece skips the buffer only when nothing is pending, otherwise it would overtake
  // earlier bytes. Smaller ones gather: 40000 and then 30000 bytes reach the spool as one piece of
  // 70000.
  if (pending_.empty() && bytes.size() >= kPieceBytes) return spool_.write(bytes, reason);
  pending_ += bytes;
  if (pending_.size() < kPieceBytes) return true;
  const bool written = spool_.write(pending_, reason);
  pending_.clear();
  return written;
}

bool BatchOutput::finish(std::string& reason) {
  // An output that stayed below 65536 bytes reaches the spool only here, so the remainder must go
  // in before the spool is finished.
  if (!pending_.empty() && !spool_.write(pending_, reason)) return false;
  pending_.clear();
  return spool_.finish(reason) && placeAttachments(reason);
}

}  // namespace lib
