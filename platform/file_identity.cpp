/*
 * Copies what one stat call reports into the caller's record, which stays untouched when the call
 * fails.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace pc {

bool fileIdentity(const std::string& path, FileIdentity& identity) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.size = static_cast<std::int64_t>(st.st_size);
  // The seconds are widened to 64 bits before scaling: 2 s and 5 ns give 2000000005.
  identity.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                        static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return true;
}

}  // namespace pc
