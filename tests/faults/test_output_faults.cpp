// Faults of the batch commands' --output and --plot and of the end of a scripted input,
// met by real processes: what the output names (a FIFO, a device, links, /dev/stdout, a
// data file of the run, a link planted in a sticky folder), the file-size limit, signals
// and readers that stop while a large output is written, and the input running out at a
// question or a pause.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../support/e2e.h"
#include "../support/files.h"

using testing_support::filesIn;
using testing_support::readFile;
using testing_support::runCommand;
using testing_support::TempDir;

namespace {

const std::string kBin = SUITE_BINARY_DIR;
const std::string kSource = SUITE_SOURCE_DIR;
const std::string kData = kSource + "/tests/helixor/fixtures/minimal";
const std::string kTable =
    kBin + "/helixor table --data " + kData + " --from 2000/01/01 --to 2000/12/31 --latitude 50";
// A large output: 7,201 node longitudes of 37 constituents, some 20 MB of JSON.
const std::vector<std::string> kLargeTable = {kBin + "/orbitron", "table",    "--node",
                                              "0:360:0.05",       "--format", "json"};

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Result {
  int status;  // exit status, or -1 when ended by a signal
  std::string out, err;
};

// Runs a bash script in dir; standard error is caught in a file beside.
Result bash(const TempDir& dir, const std::string& script) {
  const std::string err = dir.file(".stderr");
  testing_support::CommandResult r =
      runCommand("cd " + quoted(dir.path()) + " && bash -c " + quoted(script) + " 2>" + err);
  Result result{r.status, r.out, readFile(err)};
  ::unlink(err.c_str());
  return result;
}

std::string tableBytes() {
  static const std::string bytes = runCommand(kTable).out;
  return bytes;
}

struct stat statOf(const std::string& path, bool follow = true) {
  struct stat info {};
  if (follow)
    ::stat(path.c_str(), &info);
  else
    ::lstat(path.c_str(), &info);
  return info;
}

bool noTemporaryIn(const std::string& dir) {
  for (const std::string& name : filesIn(dir))
    if (name.rfind(".batch-output-", 0) == 0 || name.rfind("printed-", 0) == 0) return false;
  return true;
}

// Starts argv with its standard output and error in files of dir and its temporary files
// in dir; the pid.
pid_t start(const std::vector<std::string>& argv, const TempDir& dir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(dir.file(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(dir.file(".stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

}  // namespace

// A FIFO, a device and /dev/stdout are written into, never replaced by a file.
TEST(OutputFaults, FifoDeviceAndStandardOutputAreWrittenIntoNotReplaced) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // The reader is there: it takes the whole table and the FIFO stays a FIFO.
  Result r = bash(dir, "cat fifo > got & " + kTable + " --output fifo; s=$?; wait; exit $s");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("got")), tableBytes());
  EXPECT_TRUE(S_ISFIFO(statOf(dir.file("fifo")).st_mode));

  // /dev/stdout as a pipe, as a file, and a process substitution: all get the table.
  r = bash(dir, kTable + " --output /dev/stdout | cat");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, tableBytes());
  r = bash(dir, kTable + " --output /dev/stdout > viafd");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("viafd")), tableBytes());
  r = bash(dir, kTable + " --output >(cat > subst); s=$?; wait $!; exit $s");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("subst")), tableBytes());
  EXPECT_TRUE(noTemporaryIn(dir.path()));

  if (::geteuid() != 0) GTEST_SKIP() << "a device node needs root";
  ASSERT_EQ(::mknod(dir.file("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  r = bash(dir, kTable + " --output null");
  EXPECT_EQ(r.status, 0) << r.err;
  const struct stat device = statOf(dir.file("null"));
  EXPECT_TRUE(S_ISCHR(device.st_mode)) << "still the device /dev/null is";
  EXPECT_EQ(device.st_rdev, ::makedev(1, 3));
  EXPECT_TRUE(noTemporaryIn(dir.path()));
}

// A link is followed: the file it leads to gets the table and keeps its mode; the link
// stays a link, hard links keep sharing one file.
TEST(OutputFaults, LinksAreFollowedAndModesKept) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0755), 0);
  dir.write("elsewhere/target.csv", "old\n");
  ::chmod(dir.file("elsewhere/target.csv").c_str(), 0640);
  ASSERT_EQ(::symlink("elsewhere/target.csv", dir.file("link.csv").c_str()), 0);
  ASSERT_EQ(::symlink("elsewhere/new.csv", dir.file("dangling.csv").c_str()), 0);
  dir.write("one.csv", "old\n");
  ::chmod(dir.file("one.csv").c_str(), 0604);
  dir.write("shared.csv",
            "an old content longer than the table would be, " + std::string(2000, 'x') + "\n");
  ::chmod(dir.file("shared.csv").c_str(), 0620);
  ASSERT_EQ(::link(dir.file("shared.csv").c_str(), dir.file("other-name.csv").c_str()), 0);
  const ino_t sharedInode = statOf(dir.file("shared.csv")).st_ino;

  for (const char* name : {"link.csv", "dangling.csv", "one.csv", "shared.csv"}) {
    SCOPED_TRACE(name);
    const Result r = bash(dir, kTable + " --output " + name);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  EXPECT_TRUE(S_ISLNK(statOf(dir.file("link.csv"), false).st_mode));
  EXPECT_EQ(readFile(dir.file("elsewhere/target.csv")), tableBytes());
  EXPECT_EQ(statOf(dir.file("elsewhere/target.csv")).st_mode & 07777, 0640u);
  EXPECT_TRUE(S_ISLNK(statOf(dir.file("dangling.csv"), false).st_mode));
  EXPECT_EQ(readFile(dir.file("elsewhere/new.csv")), tableBytes());
  EXPECT_EQ(readFile(dir.file("one.csv")), tableBytes());
  EXPECT_EQ(statOf(dir.file("one.csv")).st_mode & 07777, 0604u);
  EXPECT_EQ(readFile(dir.file("shared.csv")), tableBytes()) << "cut to the table's length";
  EXPECT_EQ(readFile(dir.file("other-name.csv")), tableBytes());
  EXPECT_EQ(statOf(dir.file("shared.csv")).st_ino, sharedInode);
  EXPECT_EQ(statOf(dir.file("shared.csv")).st_nlink, 2u);
  EXPECT_EQ(statOf(dir.file("shared.csv")).st_mode & 07777, 0620u);
  EXPECT_TRUE(noTemporaryIn(dir.path()));
  EXPECT_TRUE(noTemporaryIn(dir.file("elsewhere")));
}

// A data file the run reads is never its output: not by its name in another letter case,
// not through a link, not through a hard link.
TEST(OutputFaults, OutputThatIsADataFileOfTheRunIsRefused) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("data").c_str(), 0755), 0);
  const std::string mains = readFile(kData + "/TIDE3X.DAT");
  const std::string shallow = readFile(kData + "/TIDE3Y.DAT");
  dir.write("data/tide3x.dat", mains);
  dir.write("data/Tide3Y.Dat", shallow);
  ASSERT_EQ(::symlink("data/Tide3Y.Dat", dir.file("link").c_str()), 0);
  ASSERT_EQ(::link(dir.file("data/tide3x.dat").c_str(), dir.file("hard").c_str()), 0);
  const std::string table = kBin +
                            "/helixor table --data data --from 2000/01/01 --to "
                            "2000/12/31 --latitude 50 --output ";
  for (const char* output : {"data/tide3x.dat", "./data/../data/Tide3Y.Dat", "link", "hard"}) {
    SCOPED_TRACE(output);
    const Result r = bash(dir, table + output);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find(std::string("cannot write ") + output), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("a data file this run reads"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(readFile(dir.file("data/tide3x.dat")), mains);
  EXPECT_EQ(readFile(dir.file("data/Tide3Y.Dat")), shallow);
  EXPECT_TRUE(noTemporaryIn(dir.path()));
  EXPECT_TRUE(noTemporaryIn(dir.file("data")));
}

// Beyond the file-size limit the write fails with a message and status 4, not SIGXFSZ:
// the file is left as it was, standard output says so too.
TEST(OutputFaults, FileSizeLimitGivesStatusFourAndAMessage) {
  TempDir dir;
  dir.write("kept.json", "old\n");
  dir.write("shared.json", "old\n");
  ASSERT_EQ(::link(dir.file("shared.json").c_str(), dir.file("shared2.json").c_str()), 0);
  std::string large;
  for (const std::string& a : kLargeTable) large += a + " ";
  for (const char* target : {"kept.json", "new.json", "shared.json"}) {
    SCOPED_TRACE(target);
    const Result r = bash(dir, "ulimit -f 100; " + large + "--output " + target);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find(std::string("cannot write ") + target + ": File too large"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(readFile(dir.file("kept.json")), "old\n");
  EXPECT_EQ(readFile(dir.file("shared.json")), "old\n") << "refused before a byte was written";
  EXPECT_FALSE(::access(dir.file("new.json").c_str(), F_OK) == 0);
  const Result r = bash(dir, "ulimit -f 100; " + large + "> cut.json");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("cannot write standard output: File too large"), std::string::npos) << r.err;
  EXPECT_TRUE(noTemporaryIn(dir.path()));
}

// A signal at any moment of a large write: no temporary file is left, the process ends by
// that very signal (or ran to its end before it came), and the file is as it was or whole.
// SIGXFSZ is ignored: the run goes on to its end.
TEST(OutputFaults, SignalsAtRandomMomentsLeaveTheFileOldOrWhole) {
  TempDir dir;
  std::vector<std::string> toFile = kLargeTable;
  toFile.insert(toFile.end(), {"--output", "table.json"});
  // The whole output, and how long a run takes to make and write it.
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(waitFor(start(toFile, dir)), 0) << readFile(dir.file(".stderr"));
  const auto runTime = std::chrono::steady_clock::now() - begin;
  const std::string whole = readFile(dir.file("table.json"));
  ASSERT_GT(whole.size(), 10'000'000u);
  const std::string old = "an older table\n";

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const long maxUs = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count() * 5 / 4;
  std::uniform_int_distribution<long> delay(0, maxUs);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
  int cutShort = 0;
  for (int round = 0; round < 12; ++round) {
    const int sig = signals[round % 4];
    dir.write("table.json", old);
    const long us = delay(random);
    SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(us) + " us");
    const pid_t pid = start(toFile, dir);
    std::this_thread::sleep_for(std::chrono::microseconds(us));
    ::kill(pid, sig);
    const int status = waitFor(pid);
    const std::string now = readFile(dir.file("table.json"));
    if (sig == SIGXFSZ && WIFSIGNALED(status)) {
      // Sent before the program could set SIGXFSZ aside (while it was still being loaded):
      // its default action ends it before it has touched anything.
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
      EXPECT_TRUE(now == old) << "a file of " << now.size() << " bytes";
    } else if (sig == SIGXFSZ) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_TRUE(now == whole);
    } else if (WIFSIGNALED(status)) {
      ++cutShort;
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_TRUE(now == old || now == whole) << "a file of " << now.size() << " bytes";
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_TRUE(now == whole);
    }
    EXPECT_TRUE(noTemporaryIn(dir.path())) << ::testing::PrintToString(filesIn(dir.path()));
  }
  EXPECT_GT(cutShort, 0) << "some signal came while the run went on";
}

// A scripted input that runs out says on standard error at which question or pause; the
// screen history on standard output is the same as it is without the message.
TEST(OutputFaults, InputRunningOutSaysWhereItWaited) {
  TempDir dir;
  const std::string helixor = kBin + "/helixor --today 1994/07/15 --printer /dev/null";
  struct Case {
    std::string keys, waitedAt;
  };
  const Case cases[] = {
      {"", "at the question \"ENTER PATH TO DIRECTORY WITH DATA FILES\""},
      {kData + "\\rn\\r", "at the question \"LATITUDE (N+, S-) =\""},
      // Without printing, the table of the shipped data fills the screen and waits for a
      // key before it goes on, showing no question.
      {kSource + "/data\\rn\\r50\\r\\r\\rn\\r", "at a pause for a key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Result r = bash(dir, "printf '" + c.keys + "' | " + helixor);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "helixor: the scripted input ran out while the program waited " + c.waitedAt + "\n");
    EXPECT_EQ(r.out.find("ran out"), std::string::npos) << "nothing of it in the history";
  }
  const Result shown = bash(dir, "printf '" + kData + "\\rn\\r' | " + helixor);
  EXPECT_EQ(shown.out.substr(shown.out.rfind('\n', shown.out.size() - 2) + 1),
            "LATITUDE (N+, S-) =\n")
      << "the history ends with the screen as it was";
}

namespace {

// A station of one constituent, and a month of its hourly heights as observations.
const std::string kStation =
    "{\"name\": \"Testport\", \"latitude\": 50, \"longitude\": -4, \"constituents\": "
    "[{\"name\": \"M2\", \"amplitude\": 1.0, \"phase\": 0}]}";
const std::string kPredict = kBin +
                             "/helixor predict --station station.json --from 2024-01-01 "
                             "--to 2024-01-03 --step 1h";
const std::string kAnalyse =
    kBin + "/helixor analyse --observations gauge.csv --latitude 50 --constituents M2";

std::string observations() {
  std::string csv = "time,height\n";
  char line[64];
  for (int h = 0; h < 30 * 24; ++h) {
    std::snprintf(line, sizeof line, "2024-01-%02dT%02d:00:00Z,%.6f\n", 1 + h / 24, h % 24,
                  std::cos(28.9841042 * h * 3.14159265358979 / 180));
    csv += line;
  }
  return csv;
}

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

}  // namespace

// /dev/stdout and /proc/self/fd/1 are the process's own standard output: written there,
// at its offset, so a file opened for appending keeps its lines and a group of commands
// sharing one file gets them in order, with no hole of NUL bytes.
TEST(OutputFaults, StandardOutputByItsNameIsWrittenAsStandardOutput) {
  TempDir dir;
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    Result r = bash(dir, "echo earlier > log.csv; " + kTable + " --output " + name + " >> log.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("log.csv")), "earlier\n" + tableBytes());
    r = bash(dir, "{ echo first; " + kTable + " --output " + name + "; echo last; } > group.csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("group.csv")), "first\n" + tableBytes() + "last\n");
  }
  EXPECT_TRUE(noTemporaryIn(dir.path()));
}

// Every signal that ends the run removes the temporary file first and ends the run by
// itself; the file is left as it was.
TEST(OutputFaults, EverySignalThatEndsTheRunRemovesTheTemporaryFile) {
  TempDir dir;
  std::vector<std::string> toFile = kLargeTable;
  toFile.insert(toFile.end(), {"--output", "table.json"});
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // SIGABRT and SIGXCPU leave no core file behind
  const std::string old = "an older table\n";
  for (int sig : {SIGPIPE, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGABRT, SIGVTALRM, SIGRTMIN + 2}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    dir.write("table.json", old);
    const pid_t pid = start(toFile, dir);
    // Sent while the output is being made: once its temporary file is there.
    bool seen = false;
    for (int k = 0; k < 20000 && !seen; ++k) {
      seen = !noTemporaryIn(dir.path());
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(seen) << "no temporary file in " << dir.path();
    ::kill(pid, sig);
    const int status = waitFor(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(readFile(dir.file("table.json")), old);
    EXPECT_TRUE(noTemporaryIn(dir.path())) << ::testing::PrintToString(filesIn(dir.path()));
  }
}

// Standard output is streamed, never spooled: a reader that stops after a few bytes ends
// the run by SIGPIPE at once, and nothing is left in TMPDIR. A FIFO whose reader stops
// likewise leaves no spool.
TEST(OutputFaults, ReaderThatStopsLeavesNoSpoolBehind) {
  TempDir dir;
  std::string large;
  for (const std::string& a : kLargeTable) large += a + " ";
  const std::string tmp = "TMPDIR=" + quoted(dir.path()) + " ";
  Result r = bash(dir, tmp + large + "| head -c 1000 > head.txt; exit ${PIPESTATUS[0]}");
  EXPECT_EQ(r.status, 128 + SIGPIPE) << r.err;
  EXPECT_EQ(readFile(dir.file("head.txt")).size(), 1000u);
  EXPECT_TRUE(noTemporaryIn(dir.path())) << ::testing::PrintToString(filesIn(dir.path()));
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  r = bash(dir,
           "head -c 1000 fifo > /dev/null & " + tmp + large + "--output fifo; s=$?; wait; exit $s");
  EXPECT_EQ(r.status, 128 + SIGPIPE) << r.err;
  EXPECT_TRUE(noTemporaryIn(dir.path())) << ::testing::PrintToString(filesIn(dir.path()));
}

// A data file in another letter case: a new output of its name in the data directory
// would be read by every later run in its place, so it is refused.
TEST(OutputFaults, NewFileNamedAsADataFileInAnotherCaseIsRefused) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("data").c_str(), 0755), 0);
  dir.write("data/tide3x.dat", readFile(kData + "/TIDE3X.DAT"));
  dir.write("data/TIDE3Y.DAT", readFile(kData + "/TIDE3Y.DAT"));
  const std::string table =
      kBin + "/helixor table --data data --from 2000/01/01 --to 2000/12/31 --latitude 50";
  for (const char* output : {"data/TIDE3X.DAT", "data/Tide3x.Dat", "data/tide3y.dat"}) {
    SCOPED_TRACE(output);
    const Result r = bash(dir, table + " --output " + output);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find(std::string("cannot write ") + output +
                         ": its name differs only in "
                         "letter case from data/"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(filesIn(dir.file("data")), (std::vector<std::string>{"TIDE3Y.DAT", "tide3x.dat"}));
  // Another name in that directory is an output like any other.
  EXPECT_EQ(bash(dir, table + " --output data/table.csv").status, 0);
}

// --plot obeys the rules of --output: never a file the run reads (through a link or not),
// not the output itself, and placed only with a whole output: when the output fails, an
// earlier plot is left as it was and a new one is not made.
TEST(OutputFaults, PlotIsCheckedAndPlacedAsTheOutputIs) {
  TempDir dir;
  dir.write("station.json", kStation);
  dir.write("gauge.csv", observations());
  ASSERT_EQ(::symlink("station.json", dir.file("station.png").c_str()), 0);
  ASSERT_EQ(::symlink("gauge.csv", dir.file("gauge.png").c_str()), 0);
  struct Case {
    std::string command, message;
  };
  const Case refused[] = {
      {kPredict + " --plot station.png", "cannot write station.png: it is ./station.json"},
      {kPredict + " --plot out.png --output out.png", "cannot write out.png: it is out.png"},
      {kAnalyse + " --plot gauge.png", "cannot write gauge.png: it is ./gauge.csv"},
      {kAnalyse + " --plot fit.png --output fit-amplitudes.png",
       "cannot write fit-amplitudes.png: it is fit-amplitudes.png"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.command);
    const Result r = bash(dir, c.command);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(readFile(dir.file("station.json")), kStation);
  EXPECT_EQ(readFile(dir.file("gauge.csv")), observations());
  EXPECT_FALSE(exists(dir.file("out.png")) || exists(dir.file("fit.png")) ||
               exists(dir.file("fit-amplitudes.png")));

  // The output cannot be written (a full device): the plots stay as they were or absent.
  dir.write("old.png", "an older plot\n");
  dir.write("old-amplitudes.png", "an older chart\n");
  for (const std::string& command : {kPredict + " --plot old.png", kPredict + " --plot new.png",
                                     kAnalyse + " --plot old.png", kAnalyse + " --plot new.png"}) {
    SCOPED_TRACE(command);
    const Result r = bash(dir, command + " --output /dev/full");
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("cannot write /dev/full"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir.file("old.png")), "an older plot\n");
    EXPECT_EQ(readFile(dir.file("old-amplitudes.png")), "an older chart\n");
    EXPECT_FALSE(exists(dir.file("new.png")) || exists(dir.file("new-amplitudes.png")));
    EXPECT_TRUE(noTemporaryIn(dir.path()));
  }
  // With the output whole, the plots are placed.
  ASSERT_EQ(bash(dir, kAnalyse + " --plot new.png --output fit.csv").status, 0);
  EXPECT_EQ(readFile(dir.file("new.png")).substr(1, 3), "PNG");
  EXPECT_EQ(readFile(dir.file("new-amplitudes.png")).substr(1, 3), "PNG");
}

// A symbolic link in a world-writable sticky folder (as /tmp) that another user owns is
// not followed by --output or --plot, as the kernel does not follow it: a planted
// dangling link would otherwise make its target. One of the runner's own is followed.
TEST(OutputFaults, LinkOfAnotherUserInAStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root";
  TempDir dir;
  dir.write("station.json", kStation);
  ASSERT_EQ(::mkdir(dir.file("shared").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir.file("shared").c_str(), 01777), 0);
  for (const char* name : {"table.csv", "plot.png"}) {
    const std::string link = dir.file(std::string("shared/") + name);
    ASSERT_EQ(::symlink(dir.file(std::string("made-") + name).c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  }
  struct Case {
    std::string command, link;
  };
  const Case cases[] = {{kTable + " --output shared/table.csv", "shared/table.csv"},
                        {kPredict + " --plot shared/plot.png", "shared/plot.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Result r = bash(dir, c.command);
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("cannot write " + c.link + ": " + c.link +
                         " is a symbolic link that another user (uid 65534) owns in the "
                         "world-writable sticky folder shared"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"shared", "station.json"}));
  // The runner's own link there is followed.
  ASSERT_EQ(::lchown(dir.file("shared/table.csv").c_str(), 0, 0), 0);
  const Result own = bash(dir, kTable + " --output shared/table.csv");
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(readFile(dir.file("made-table.csv")), tableBytes());
}
