#include "lib/printed_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/headless_machine.h"
#include "platform/pc_error.h"

namespace lib {

namespace {

class TemporaryFile {
 public:
  TemporaryFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/printed-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    if (fd < 0)
      throw pc::StartupFailure("cannot make a temporary file in " +
                               path_.substr(0, path_.rfind('/')) + ": " + std::strerror(errno));
    ::close(fd);
  }
  ~TemporaryFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string fileBytes(const std::string& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

}  // namespace

std::string printedText(pc::SystemDate today, const std::function<void(pc::Machine&)>& body) {
  TemporaryFile file;
  pc::HeadlessMachine headless(today, file.path());
  pc::Machine& machine = headless.machine();
  body(machine);
  machine.printer().close();
  const std::string crlf = fileBytes(file.path());
  std::string text;
  text.reserve(crlf.size());
  for (size_t i = 0; i < crlf.size(); ++i)
    if (!(crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n')) text += crlf[i];
  return text;
}

}  // namespace lib
