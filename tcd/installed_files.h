// Where harmonics files in TCD format are installed: the files a user's HFILE_PATH and
// /etc/xtide.conf name, and those of the folder Debian's xtide-data installs them in.
#pragma once

#include <string>
#include <vector>

namespace tcd {

struct TcdSearchPlaces {
  // A list of files and folders separated by ':' (HFILE_PATH's form), or empty.
  std::string hfilePath;
  // A file whose first line is such a list (XTide's configuration file), read when present.
  std::string configFile = "/etc/xtide.conf";
  // Folders whose *.tcd files are taken, after the lists'.
  std::vector<std::string> folders = {"/usr/share/xtide"};
};

// The places with HFILE_PATH taken from the environment (unset: empty).
TcdSearchPlaces defaultSearchPlaces();

// The TCD files at the places, in order: HFILE_PATH's entries, the configuration file's,
// then the folders'; a folder's *.tcd files by name; each file once (the same file by
// another path is left out); entries that are no readable file or folder left out.
std::vector<std::string> installedTcdFiles(const TcdSearchPlaces& places);

}  // namespace tcd
