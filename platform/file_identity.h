// What makes a file the same file from one look to the next: its device and inode, its
// size and its modification time. A cache of a file's contents is valid while these stay.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file path leads to (links followed); false when it cannot be had.
bool fileIdentity(const std::string& path, FileIdentity& identity);

}  // namespace pc
