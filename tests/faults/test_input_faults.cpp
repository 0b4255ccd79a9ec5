// Faults of the batch commands' inputs and of the process's limits, met by the real
// executables: a device, a directory or endless standard input where a file is expected,
// memory running out, no file descriptor left, a damaged time zone file. Each ends with a
// message in words and its status, never an abort.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../support/e2e.h"
#include "../support/files.h"

using testing_support::readFile;
using testing_support::runCommand;
using testing_support::TempDir;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
const std::string kM2 = R"({"name": "Testport", "latitude": 50, "longitude": -4, "constituents": [)"
                        R"({"name": "M2", "amplitude": 1.0, "phase": 0}]})";

struct Ran {
  int status;
  std::string err;
};

// The shell script run in dir (the programs named from the build tree as $B), with
// standard output thrown away; its status and standard error.
Ran script(const TempDir& dir, const std::string& lines) {
  dir.write("run.sh", "export B=" + kBin + "\n" + lines + "\n");
  const testing_support::CommandResult r =
      runCommand("cd " + dir.path() + " && bash run.sh >/dev/null 2>err");
  return {r.status, readFile(dir.file("err"))};
}

// What an abort leaves: the runtime's words, and the shell's status 134 of SIGABRT.
void expectNoAbort(const Ran& r) {
  EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Assertion"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 134) << r.err;
}

// UndefinedBehaviorSanitizer alone too: its vptr check opens a pipe, so with no descriptor
// left it reports objects of a sound type as invalid.
#if defined(__SANITIZE_ADDRESS__) || defined(SUITE_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

// What is no file is refused before it is read, in words; standard input of endless zeros
// is read only up to what an input may hold.
TEST(InputFaults, InputsThatAreNoFilesAreRefusedInWords) {
  TempDir dir;
  dir.write("m2.json", kM2);
  runCommand("mkdir " + dir.file("sub"));
  const std::string at = " --at 2024-01-01T00:00:00Z";
  const struct {
    std::string command;
    int status;
    std::string message;
  } cases[] = {
      {"helixor predict --station /dev/zero" + at, 2,
       "helixor predict: /dev/zero: is not a regular file (a device, FIFO or socket)\n"},
      {"helixor predict --station sub" + at, 2,
       "helixor predict: sub: is a directory, not a file\n"},
      {"helixor predict --station - < /dev/zero" + at, 2,
       "helixor predict: standard input: is larger than 4 MiB, too large to be read\n"},
      {"helixor analyse --observations /dev/zero --latitude 45", 1,
       "helixor analyse: /dev/zero: is not a regular file (a device, FIFO or socket)\n"},
      {"helixor table --intervals /dev/zero --latitude 50", 1,
       "helixor table: error 75 (path/file access error) reading /dev/zero: is not a regular "
       "file (a device, FIFO or socket)\n"},
      {"helixor table --intervals - --latitude 50 < /dev/zero", 64,
       "helixor table: --intervals -, line 1: longer than 4096 bytes, not a line of an intervals "
       "file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Bounded, so that a reader that takes all it is given cannot take the machine's memory.
    const Ran r = script(
        dir, (kSanitized ? "" : "ulimit -v 2000000\n") + std::string("timeout 20 $B/") + c.command);
    expectNoAbort(r);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message);
  }
}

// Memory running out, wherever it happens (reading the station, parsing it, unwinding a
// parse), is told in words with status 1.
TEST(InputFaults, OutOfMemoryIsSaidInWords) {
  if (kSanitized) GTEST_SKIP() << "the address space of a sanitized process is not the program's";
  TempDir dir;
  // A station file of 3.5 MB whose parse takes some 100 MB: 60,000 unknown constituents.
  std::string big = R"({"name": "Big", "latitude": 50, "longitude": 0, "constituents": [)"
                    R"({"name": "M2", "amplitude": 1, "phase": 0})";
  for (int k = 0; k < 60000; ++k)
    big += R"(, {"name": "XQ)" + std::to_string(k) + R"(", "amplitude": 0.001, "phase": 0})";
  dir.write("big.json", big + "]}");
  int saidOutOfMemory = 0;
  for (int kib = 20000; kib <= 120000; kib += 10000) {
    SCOPED_TRACE(kib);
    const Ran r = script(dir, "ulimit -v " + std::to_string(kib) +
                                  "\n$B/helixor predict --station big.json "
                                  "--at 2024-01-01T00:00:00Z");
    // Too little to start at all, or for a sanitizer's runtime to set itself up.
    if (r.status == 127 || r.err.find("Sanitizer") != std::string::npos) continue;
    expectNoAbort(r);
    if (r.status == 0) continue;
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string said =
        "helixor predict: out of memory: the run needs more than the system lets it have\n";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    ++saidOutOfMemory;
  }
  EXPECT_GT(saidOutOfMemory, 0) << "no limit was small enough";
}

// No file descriptor left to open a file is "too many open files", whichever file it was.
TEST(InputFaults, TooManyOpenFilesIsSaidSo) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's runtime opens files of its own at the start";
  TempDir dir;
  dir.write("m2.json", kM2);
  dir.write("in.txt", "2000/01/01,2000/12/31,50\n");
  int saidSo = 0;
  for (const std::string command :
       {"helixor table --intervals in.txt", "helixor predict --station m2.json --at 2024-01-01"}) {
    for (int limit = 4; limit <= 8; ++limit) {
      SCOPED_TRACE(command + ", ulimit -n " + std::to_string(limit));
      const Ran r = script(dir, "ulimit -n " + std::to_string(limit) + "\n$B/" + command);
      // Too few to start at all, or for a sanitizer's runtime to set itself up.
      if (r.status == 127 || r.err.find("Sanitizer") != std::string::npos) continue;
      expectNoAbort(r);
      EXPECT_EQ(r.err.find("device I/O error"), std::string::npos) << r.err;
      if (r.status == 0) continue;
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("too many open files"), std::string::npos) << r.err;
      ++saidSo;
    }
  }
  EXPECT_GT(saidSo, 0) << "no limit was small enough";
}

// A zone file of the system's database that is cut short or damaged is said to be so; the
// date library would stop the process on it. The database is replaced for the process by a
// folder of the test's own, mounted over it in a mount namespace of its own.
TEST(InputFaults, DamagedZoneFileIsSaidInWords) {
  if (runCommand("unshare -rm true 2>/dev/null").status != 0 &&
      runCommand("unshare -m true 2>/dev/null").status != 0)
    GTEST_SKIP() << "no mount namespace for the test";
  const std::string unshare =
      runCommand("unshare -rm true 2>/dev/null").status == 0 ? "unshare -rm" : "unshare -m";
  TempDir dir;
  dir.write("m2.json", kM2);
  runCommand("mkdir -p " + dir.file("zoneinfo/Europe"));
  const std::string paris = readFile("/usr/share/zoneinfo/Europe/Paris");
  ASSERT_GT(paris.size(), 44u);
  // The second header (RFC 8536) follows the 32-bit data block of the first.
  auto count = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(paris[at])) << 24 |
           static_cast<size_t>(static_cast<unsigned char>(paris[at + 1])) << 16 |
           static_cast<size_t>(static_cast<unsigned char>(paris[at + 2])) << 8 |
           static_cast<size_t>(static_cast<unsigned char>(paris[at + 3]));
  };
  const size_t second =
      44 + count(32) * 5 + count(36) * 6 + count(40) + count(28) * 8 + count(24) + count(20);
  ASSERT_EQ(paris.compare(second, 4, "TZif"), 0);
  auto changed = [&](size_t at, const std::string& bytes) {
    std::string file = paris;
    file.replace(at, bytes.size(), bytes);
    return file;
  };
  const struct {
    const char* label;
    std::string file, fault;
  } cases[] = {
      {"cut short", paris.substr(0, 100), "cut short"},
      {"empty", "", "no TZif header at byte 0"},
      {"no magic", changed(0, "XZif"), "no TZif header at byte 0"},
      {"no second magic", changed(second, "XZif"), "no TZif header at byte"},
      {"versions differ", changed(4, "9"), "its two headers give different versions"},
      {"counts contradict", changed(36, std::string(4, '\0')),
       "the counts of its header at byte 0 contradict each other"},
  };
  const std::string command =
      unshare + " sh -c 'mount --bind " + dir.file("zoneinfo") +
      " /usr/share/zoneinfo && exec $B/helixor predict --station m2.json --tz Europe/Paris "
      "--at 2024-01-01T00:00:00'";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    dir.write("zoneinfo/Europe/Paris", c.file);
    const Ran r = script(dir, command);
    expectNoAbort(r);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("helixor predict: the time zone file /usr/share/zoneinfo/Europe/Paris "
                         "is damaged: " +
                         c.fault),
              std::string::npos)
        << r.err;
  }
  // The file as it is: read, and its offset in January is an hour east.
  dir.write("zoneinfo/Europe/Paris", paris);
  const Ran r = script(dir, command + " > out.csv");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(readFile(dir.file("out.csv")).find("2024-01-01T00:00:00+01:00,"), std::string::npos)
      << readFile(dir.file("out.csv"));
}
