#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc {

namespace {

// Reads fd to its end into text, at most limit bytes.
InputRead readAll(int fd, std::size_t limit, std::string& text) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {InputFault::cannotRead, errno};
    if (got == 0) return {};
    if (text.size() + static_cast<std::size_t>(got) > limit) return {InputFault::tooLarge, 0};
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// "16 MiB" of a limit that is a whole number of MiB, else its bytes.
std::string sizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// strerror's words with a small first letter: "too many open files".
std::string errorWords(int error) {
  std::string words = std::strerror(error);
  if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z' &&
      (words.size() < 2 || !(words[1] >= 'A' && words[1] <= 'Z')))
    words[0] = static_cast<char>(words[0] - 'A' + 'a');
  return words;
}

// Opens the file at path for reading (no controlling terminal, no wait on a FIFO), refuses
// what is no regular file, and hands the descriptor and its status to `read`; closes it and
// returns what `read` returned, `text` cleared where it failed.
template <class Read>
InputRead withRegularFile(const std::string& path, std::string& text, Read read) {
  if (path.find('\0') != std::string::npos) return {InputFault::nulInName, 0};
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {errno == EISDIR ? InputFault::directory : InputFault::cannotOpen, errno};
  struct stat st {};
  InputRead result;
  if (::fstat(fd, &st) != 0) {
    result = {InputFault::cannotRead, errno};
  } else if (S_ISDIR(st.st_mode)) {
    result = {InputFault::directory, 0};
  } else if (!S_ISREG(st.st_mode)) {
    result = {InputFault::notRegular, 0};
  } else {
    result = read(fd, st);
  }
  ::close(fd);
  if (!result) text.clear();
  return result;
}

}  // namespace

InputRead readInputFile(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  return withRegularFile(path, text, [&](int fd, const struct stat& st) -> InputRead {
    if (static_cast<std::size_t>(st.st_size) > limit) return {InputFault::tooLarge, 0};
    // A regular file never waits; the flag is only there for the open of a FIFO.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    text.reserve(static_cast<std::size_t>(st.st_size));
    return readAll(fd, limit, text);
  });
}

InputRead readInputFileRange(const std::string& path, std::uint64_t offset, std::size_t length,
                             std::string& text) {
  text.clear();
  return withRegularFile(path, text, [&](int fd, const struct stat& st) -> InputRead {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::size_t want =
        offset >= size ? 0
                       : static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset));
    text.resize(want);
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n =
          ::pread(fd, text.data() + got, want - got, static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        return {InputFault::cannotRead, errno};
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return {};
  });
}

InputRead regularFileCheck(std::FILE* file) {
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0) return {InputFault::cannotRead, errno};
  if (S_ISDIR(st.st_mode)) return {InputFault::directory, 0};
  if (!S_ISREG(st.st_mode)) return {InputFault::notRegular, 0};
  return {};
}

InputRead readStandardInput(std::size_t limit, std::string& text) {
  text.clear();
  const InputRead result = readAll(0, limit, text);
  if (!result) text.clear();
  return result;
}

std::string inputFaultText(const InputRead& read, std::size_t limit) {
  switch (read.fault) {
    case InputFault::none:
      return "";
    case InputFault::nulInName:
      return "holds a NUL byte in its name";
    case InputFault::cannotOpen:
      return read.error == ENOENT ? "cannot be opened"
                                  : "cannot be opened (" + errorWords(read.error) + ")";
    case InputFault::directory:
      return "is a directory, not a file";
    case InputFault::notRegular:
      return "is not a regular file (a device, FIFO or socket)";
    case InputFault::tooLarge:
      return "is larger than " + sizeText(limit) + ", too large to be read";
    case InputFault::cannotRead:
      return "cannot be read (" + errorWords(read.error) + ")";
  }
  return "";
}

}  // namespace pc
