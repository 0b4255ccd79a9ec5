#include "platform/install_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// PREFIX/ of an executable directory PREFIX/bin/.
std::string prefixOf(const std::string& dir) {
  const size_t up = dir.rfind('/', dir.size() - 2);
  return up == std::string::npos ? std::string("/") : dir.substr(0, up + 1);
}

// The path with its symbolic links resolved and a '/' at its end; "" when it does not exist.
std::string resolvedDirectory(const char* path) {
  char* real = ::realpath(path, nullptr);
  if (!real) return "";
  std::string dir(real);
  ::free(real);
  return dir + "/";
}

}  // namespace

std::string executableDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/') + 1);
}

std::string installedDataDirectory(std::string& whyNone) {
  const std::string dir = executableDirectory();
  if (dir.empty()) {
    whyNone = "the program's own path is unknown (/proc/self/exe)";
    return "";
  }
#if defined(SUITE_SOURCE_DIR) && defined(SUITE_BINARY_DIR)
  // The build tree: its executables stand in the build directory itself.
  if (dir == resolvedDirectory(SUITE_BINARY_DIR)) return std::string(SUITE_SOURCE_DIR) + "/data";
#endif
  // PREFIX/bin/ -> PREFIX/share/helixor/data
  const std::string data = prefixOf(dir) + "share/helixor/data";
  if (isDirectory(data)) return data;
  whyNone = "the data are not installed (there is no " + data + ")";
  return "";
}

std::string moduleDirectory(std::string& whyNone) {
  const std::string dir = executableDirectory();
  if (dir.empty()) {
    whyNone = "the program's own path is unknown (/proc/self/exe)";
    return "";
  }
#if defined(SUITE_BINARY_DIR)
  // The build tree: the modules are built in lib/helixor/modules/ beside the executables.
  if (const std::string build = resolvedDirectory(SUITE_BINARY_DIR); dir == build)
    return build + "lib/helixor/modules/";
#endif
  // PREFIX/bin/ -> PREFIX/lib/helixor/modules/, where they are installed (SUITE_MODULE_DIR
  // of packaging/CMakeLists.txt).
  return prefixOf(dir) + "lib/helixor/modules/";
}

}  // namespace pc
