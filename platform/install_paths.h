// Where the running program's own files are: the directory of its executable, the data
// directory it was installed with (PREFIX/share/helixor/data beside PREFIX/bin/, or the
// source tree's data/ when it runs from its build tree) and the folder of its modules.
#pragma once

#include <string>

namespace pc {

// The directory of the running executable with a '/' at its end (/proc/self/exe); "" when
// /proc is not mounted.
std::string executableDirectory();

// The data directory of the programs, for a batch command given no --data: the source
// tree's data/ when the executable is in the build tree it was built in, otherwise
// PREFIX/share/helixor/data for an executable in PREFIX/bin/. "" when there is none, with
// the reason in words in whyNone.
std::string installedDataDirectory(std::string& whyNone);

// The folder of the platform's modules with a '/' at its end, the one place fixed when the
// program was built or installed, found from the executable's real path: the build tree's
// lib/helixor/modules/ when the executable is in the build directory it was built in,
// otherwise PREFIX/lib/helixor/modules/ for an executable in PREFIX/bin/. "" when the
// program's own path is unknown, with the reason in words in whyNone.
std::string moduleDirectory(std::string& whyNone);

}  // namespace pc
