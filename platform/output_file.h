// Writing a whole output to the file a user names, in the way that kind of file needs: a
// regular file is replaced at once (a temporary file beside it, with its mode, renamed
// into place; through symbolic links, the file they lead to), a regular file shared by
// hard links is rewritten in place, anything else (a device, a FIFO, a descriptor such
// as /dev/stderr) is written directly, and a path that is the process's own standard
// output (/dev/stdout, or the file it was sent to) is written as standard output. A file
// the run reads is never written, nor a name that its data files' reading would take for
// one. Links of other users in world-writable sticky folders are not followed, as the
// kernel does not follow them. An output too large to hold is made through an
// OutputSpool, with the same outcome.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The files of directory whose name equals name regardless of ASCII letter case (the
// ones pc::Disk::openDataFile may open for it), as paths directory + "/" + found name.
std::vector<std::string> filesNamedIgnoringCase(const std::string& directory,
                                                const std::string& name);

// Checks, before the output is made, that path can take it: not a directory, its
// directory there, not one of inputs (the same file by device and inode, whatever the
// name or link), nor a name in the folder of one of inputs that differs from it only in
// letter case (pc::Disk::openDataFile would open it in its place), no link of another
// user in a world-writable sticky folder on the way (/tmp: the kernel's
// protected_symlinks rule). False with the reason in words ("cannot write PATH: ...").
bool checkOutputPath(const std::string& path, const std::vector<std::string>& inputs,
                     std::string& reason);

// Whether a and b lead to one file: the same file by device and inode, or the same name in
// one folder (for files not made yet).
bool sameDestination(const std::string& a, const std::string& b);

// Writes bytes as the whole content of path, after the checks of checkOutputPath.
// - A regular file with one link, or a new file: the bytes go to a temporary file
//   ".batch-output-XXXXXX" in the directory of the file that path leads to (symbolic
//   links followed), which gets the old file's mode (and owner, where allowed) or
//   0666 less the umask, and is renamed over it: the file is either as it was or whole.
//   The temporary file is registered with CleanupSignals, so a signal removes it.
// - A regular file with more than one link, or one reached through /proc or /dev/fd
//   (/dev/stdout redirected to a file): rewritten in place from its start, so that every
//   name keeps sharing it. Its space is reserved first (a full disk or the file-size
//   limit refuses it untouched where the file system can reserve), and the signals that
//   end a run wait until the write is done.
// - The process's own standard output (by device and inode: /dev/stdout, /proc/self/fd/1
//   or the file standard output was sent to): written to descriptor 1, at its offset and
//   with its flags (appended after `>> FILE`), as standard output is.
// - Anything else (a device, a FIFO, another descriptor): opened and written directly.
// False with the reason in words when it fails.
bool writeOutputFile(const std::string& path, std::string_view bytes,
                     const std::vector<std::string>& inputs, std::string& reason);

// Writes bytes whole to standard output; false with the reason in words.
bool writeStandardOutput(std::string_view bytes, std::string& reason);

// An output made piece by piece in bounded memory, with the outcome writeOutputFile (or
// writeStandardOutput, for an empty path) gives the whole: the pieces go to a registered
// temporary file, beside the file that path leads to where that one is to be replaced
// (and then renamed over it), else in $TMPDIR (or /tmp) and then copied to the
// destination as writeOutputFile writes bytes. Until finish, the destination is as it
// was; a spool dropped unfinished, or ended by a signal, leaves no temporary file.
// Standard output (an empty path, or a path that is standard output) is not a file that
// can be replaced: each piece is written to it at once, and a failure leaves there what
// was written before it.
class OutputSpool {
 public:
  OutputSpool() = default;
  ~OutputSpool();
  OutputSpool(const OutputSpool&) = delete;
  OutputSpool& operator=(const OutputSpool&) = delete;

  // After the checks of checkOutputPath; false with the reason in words.
  bool open(const std::string& path, const std::vector<std::string>& inputs, std::string& reason);
  bool write(std::string_view bytes, std::string& reason);
  // The whole output into its place; false with the reason in words.
  bool finish(std::string& reason);
  // Whether the pieces go out as they come (standard output).
  bool streams() const;

 private:
  void drop();
  std::string name() const;  // the destination in messages

  std::string path_, final_, temporary_;
  int fd_ = -1;
  int way_ = 0;
  long long size_ = 0;
};

}  // namespace pc
