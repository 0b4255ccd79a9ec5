#include "python/data_directory.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace py = pybind11;

namespace pyhelixor {

namespace {

bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string shippedDataDirectory() {
  Dl_info info{};
  std::string module;
  if (dladdr(reinterpret_cast<void*>(&shippedDataDirectory), &info) && info.dli_fname)
    module = info.dli_fname;
  const size_t slash = module.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : module.substr(0, slash);
  // In the build tree the data is copied beside the module; installed, it is the suite's
  // data directory, found from the module's place under the same prefix.
  const std::string beside = folder + "/helixor-data";
  if (isDirectory(beside)) return beside;
  const std::string installed = folder + "/" + HELIXOR_INSTALLED_DATA_FROM_MODULE;
  char* real = ::realpath(installed.c_str(), nullptr);
  if (!real) return installed;
  std::string path = real;
  std::free(real);
  return path;
}

std::string dataDirectoryOf(py::handle data) {
  if (data.is_none()) return shippedDataDirectory();
  if (!py::isinstance<py::str>(data) && !py::isinstance<py::bytes>(data) &&
      !py::hasattr(data, "__fspath__"))
    throw py::value_error("data: " + py::repr(data).cast<std::string>() +
                          " is not a directory path");
  py::module_ os = py::module_::import("os");
  // The path's own bytes: a bytes path as it is, a str encoded as os.fsencode does (a
  // string that has no such form is refused).
  std::string path;
  try {
    path = os.attr("fsencode")(os.attr("fspath")(data)).cast<py::bytes>();
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_UnicodeError)) throw;
    throw py::value_error("data: " + py::repr(data).cast<std::string>() +
                          " holds a character that has no form in the file system's encoding");
  }
  if (path.empty()) throw py::value_error("data: the directory path is empty");
  if (path.find('\0') != std::string::npos)
    throw py::value_error("data: the directory path holds a NUL character");
  return path;
}

}  // namespace pyhelixor
