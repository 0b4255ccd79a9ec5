// Where the running program's own files are: the directory of its executable, and the data
// directory it was installed with (PREFIX/share/helixor/data beside PREFIX/bin/, or the
// source tree's data/ when it runs from its build tree).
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

}  // namespace pc
