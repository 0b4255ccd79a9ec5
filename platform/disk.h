// The PC's disk: data files opened by the PC's file names (directory as typed, a name that
// differs only in letter case found, the PC error numbers on failure), directories listed
// and new picture files written without ever replacing a file or following a link. Plain
// POSIX: usable without a screen or a back end. HostDisk is the machine's file system,
// MemoryDisk a disk of its own in memory for tests.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// An open data file, read a block at a time.
class DiskFile {
 public:
  virtual ~DiskFile() = default;
  // Reads up to n bytes into buf; 0 at the end. Throws RunTimeError (57 device I/O error)
  // or Interrupted when a signal that ends the run cut a wait short.
  virtual size_t read(char* buf, size_t n) = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // Opens directory + "/" + name for reading. When no file has that exact name, the one
  // whose name equals it in ASCII letters regardless of case is taken (the first such in
  // byte order, should there be several). An empty directory is the root, as "\NAME" was.
  // Only a regular file is read: a directory, FIFO or device gives error 75, as does a
  // file that cannot be opened without waiting. Throws RunTimeError: 53 no such file,
  // 76 no such directory, 64 a bad name, 70 permission denied, 75, 57.
  // The error says "reading DIRECTORY/NAME"; foundPath, when given, receives the path of
  // the file opened (the name as found).
  std::unique_ptr<DiskFile> openDataFile(const std::string& directory, const std::string& name,
                                         std::string* foundPath = nullptr);

  // The names in a directory (without "." and ".."), in byte order; empty when it cannot
  // be listed.
  virtual std::vector<std::string> list(const std::string& directory) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  // Makes a directory; 0 or the errno of the failure.
  virtual int makeDirectory(const std::string& path) = 0;
  // Writes bytes as a new file of that name; an existing file, link or anything else of
  // that name is never replaced nor followed (EEXIST). A file cut short by a failed
  // write is removed. 0 or the errno of the failure.
  virtual int writeNewFile(const std::string& path, std::string_view bytes) = 0;

 protected:
  // Opens an existing regular file for reading: 0, or the PC error number.
  virtual int openRegular(const std::string& path, std::unique_ptr<DiskFile>& file) = 0;
};

// Names equal in ASCII letters regardless of case; other bytes must be equal.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

class HostDisk final : public Disk {
 public:
  std::vector<std::string> list(const std::string& directory) override;
  bool isDirectory(const std::string& path) override;
  int makeDirectory(const std::string& path) override;
  int writeNewFile(const std::string& path, std::string_view bytes) override;

 protected:
  int openRegular(const std::string& path, std::unique_ptr<DiskFile>& file) override;
};

// Paths are kept as given with repeated and trailing "/" folded; "/" is the root.
class MemoryDisk final : public Disk {
 public:
  void addFile(const std::string& path, std::string bytes);
  void addDirectory(const std::string& path);
  // A name that is neither file nor directory (a FIFO or device on a real disk).
  void addSpecial(const std::string& path);
  bool hasFile(const std::string& path) const;
  std::string contents(const std::string& path) const;

  std::vector<std::string> list(const std::string& directory) override;
  bool isDirectory(const std::string& path) override;
  int makeDirectory(const std::string& path) override;
  int writeNewFile(const std::string& path, std::string_view bytes) override;

 protected:
  int openRegular(const std::string& path, std::unique_ptr<DiskFile>& file) override;

 private:
  std::map<std::string, std::string> files_;
  std::set<std::string> directories_{"/"}, specials_;
};

}  // namespace pc
