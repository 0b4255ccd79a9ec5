// Faults shown in process: the key decoder on a pipe that stays open, bounded escape
// sequences and records, the disk's choice among names and its new files, a NUL in a
// halt message, templates and numbers at their limits, and the session's end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <sstream>

#include "../support/session.h"
#include "batch/data_halt.h"
#include "batch/pc_data_files.h"
#include "helixor/build_settings.h"
#include "helixor/core/constituents/shallow_water.h"
#include "helixor/core/constituents/tide_file_reader.h"
#include "helixor/core/errors.h"
#include "helixor/driver.h"
#include "lib/console.h"
#include "lib/templates.h"
#include "platform/disk.h"
#include "platform/keys.h"
#include "platform/pc_error.h"
#include "platform/printer.h"
#include "platform/run.h"
#include "platform/scripted_backend.h"
#include "platform/signals.h"

using namespace lib;
using namespace tide;
using namespace helixor;

using testing_support::readFile;
using testing_support::Session;
using testing_support::TempDir;

namespace {

// A scripted back end reading a pipe whose writing end the test keeps.
struct PipeKeys {
  // A failed pipe leaves both descriptors at -1, so the first send fails its assertion instead of
  // writing to some unrelated descriptor.
  PipeKeys() {
    if (::pipe(fds) != 0) fds[0] = fds[1] = -1;
  }
  ~PipeKeys() {
    ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
  // The assertion also fails on a short write. Being fatal, it returns from send alone, so the
  // calling test goes on to its polls.
  void send(const std::string& s) {
    ASSERT_EQ(::write(fds[1], s.data(), s.size()), (ssize_t)s.size());
  }
  int fds[2];
  std::ostringstream history;
  pc::ScreenModel screen;
};

long msSince(std::chrono::steady_clock::time_point t) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t)
          .count());
}

// Turns the outcome of an open into a number the tests can compare: the run-time error's own
// number, or 0 when the file opened. Other exceptions pass through.
int openError(pc::Disk& disk, const std::string& dir, const std::string& name) {
  try {
    disk.openDataFile(dir, name);
  } catch (const pc::RunTimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

// The writing end stays open throughout, so the decoder never meets an end of input that would
// tell it nothing follows a CR or an ESC.
TEST(KeyDecoderFaults, EnterAndALoneEscapeAreDecidedWithoutWaitingForMore) {
  using namespace pc::key;
  PipeKeys p;
  pc::ScriptedBackend b(pc::ScriptedBackend::fdSource(p.fds[0]), p.history);
  p.send("a\r");
  EXPECT_EQ(b.pollKey(p.screen, 0), "a");
  EXPECT_EQ(b.pollKey(p.screen, 0), plain(kEnter)) << "a CR with nothing after it yet";
  // The LF of a CR LF split across two reads is not a second Enter.
  p.send("\nb\x1b");
  // Were the late LF taken for a key, this poll would return Enter and "b" would come one poll
  // later.
  EXPECT_EQ(b.pollKey(p.screen, 0), "b");
  auto start = std::chrono::steady_clock::now();
  // The ESC came in the same write as "b" and nothing follows it, so only the passing of time can
  // tell it from the start of a sequence.
  EXPECT_EQ(b.pollKey(p.screen, 0), plain(kEscape));
  EXPECT_LT(msSince(start), 1000) << "a lone ESC is decided after a short wait";
  p.send("\x1b[A");
  EXPECT_EQ(b.pollKey(p.screen, 0), extended(kUp));
}

TEST(KeyDecoderFaults, OverLongEscapeSequenceIsDropped) {
  std::ostringstream out;
  // About a million digits stand between the first ESC [ and its "~". The second sequence holds
  // eight digits whose value is 3, the number of Delete.
  pc::ScriptedBackend b("\x1b[" + std::string(1 << 20, '7') + "~x\x1b[00000003~", out);
  pc::ScreenModel s;
  // The dropped sequence yields one empty poll, and its "~" is consumed with it, so the next key
  // is the "x" and not leftover digits.
  EXPECT_EQ(b.pollKey(s, 0), "");
  EXPECT_EQ(b.pollKey(s, 0), "x");
  EXPECT_EQ(b.pollKey(s, 0), pc::key::extended(pc::key::kDelete)) << "eight digits still count";
}

TEST(DiskFaults, CaseInsensitiveChoiceIsTheFirstNameInByteOrder) {
  TempDir dir;
  // Neither name is spelt as the one asked for. In byte order "T" (0x54) comes before "t" (0x74),
  // so Tide3x.dat is chosen although it was written second and is empty.
  dir.write("tide3X.DAT", "good\r\n");
  dir.write("Tide3x.dat", "");
  pc::HostDisk host;
  pc::MemoryDisk memory;
  memory.addDirectory("/d");
  memory.addFile("/d/tide3X.DAT", "good\r\n");
  memory.addFile("/d/Tide3x.dat", "");
  for (auto [disk, path] : {std::pair<pc::Disk*, std::string>{&host, dir.path()},
                            std::pair<pc::Disk*, std::string>{&memory, "/d"}}) {
    std::string found;
    disk->openDataFile(path, "TIDE3X.DAT", &found);
    EXPECT_EQ(found, path + "/Tide3x.dat");
  }
}

TEST(DiskFaults, LettersFoldInAsciiOnly) {
  EXPECT_TRUE(pc::sameNameIgnoringCase("TIDE3X.DAT", "tide3x.dat"));
  // 0xC9 and 0xE9 are the two cases of one accented letter in Latin-1, but bytes above 0x7F must
  // match exactly.
  EXPECT_FALSE(pc::sameNameIgnoringCase("\xC9T\xC9.DAT", "\xE9t\xE9.dat"));
  EXPECT_FALSE(pc::sameNameIgnoringCase("I.DAT", "\xFD.DAT"));  // no Turkish dotless i
}

TEST(DiskFaults, OnlyRegularFilesAreRead) {
  TempDir dir;
  // The FIFO has no writer, so an ordinary blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo(dir.file("TIDE3X.DAT").c_str(), 0600), 0);
  ::mkdir(dir.file("TIDE3Y.DAT").c_str(), 0700);
  // The link itself is harmless to open by name; what counts is its target, a device whose data
  // never ends.
  ASSERT_EQ(::symlink("/dev/zero", dir.file("ZERO.DAT").c_str()), 0);
  pc::HostDisk host;
  EXPECT_EQ(openError(host, dir.path(), "TIDE3X.DAT"), 75) << "a FIFO, opened without waiting";
  EXPECT_EQ(openError(host, dir.path(), "TIDE3Y.DAT"), 75);
  EXPECT_EQ(openError(host, dir.path(), "ZERO.DAT"), 75);
  pc::MemoryDisk memory;
  memory.addDirectory("d");
  memory.addSpecial("d/TIDE3X.DAT");
  EXPECT_EQ(openError(memory, "d", "TIDE3X.DAT"), 75);
  // A name missing from an existing directory gives 53, while a missing directory gives 76 on the
  // next line.
  EXPECT_EQ(openError(memory, "d", "TIDE3Y.DAT"), 53);
  EXPECT_EQ(openError(memory, "e", "TIDE3Y.DAT"), 76);
}

TEST(DiskFaults, NewFilesNeverReplaceNorFollow) {
  TempDir dir;
  dir.write("target", "keep");
  dir.write("old.png", "old");
  ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("link.png").c_str()), 0);
  pc::HostDisk host;
  // The link's own name counts as taken. Following it would overwrite "target", whose contents are
  // checked below.
  EXPECT_EQ(host.writeNewFile(dir.file("link.png"), "new"), EEXIST);
  EXPECT_EQ(host.writeNewFile(dir.file("old.png"), "new"), EEXIST);
  EXPECT_EQ(readFile(dir.file("target")), "keep");
  EXPECT_EQ(readFile(dir.file("old.png")), "old");
  EXPECT_EQ(host.writeNewFile(dir.file("new.png"), "new"), 0);
  EXPECT_EQ(readFile(dir.file("new.png")), "new");
}

TEST(ReaderFaults, ALineWithoutEndKeepsOnlyARecordsWorth) {
  pc::MemoryDisk disk;
  disk.addDirectory("d");
  // The line is 3 MiB long. What exceeds kMaxRecord must be read and discarded up to the CR LF, or
  // the second readLine would return more of the "x" run.
  disk.addFile("d/TIDE3X.DAT", std::string(3 << 20, 'x') + "\r\nnext\r\n");
  lib::PcDataFile file(disk, "d", "tide3x.dat");
  EXPECT_EQ(file.readLine(), std::string(tide::tidefile::LineSource::kMaxRecord, 'x'));
  EXPECT_EQ(file.readLine(), "next");
  EXPECT_TRUE(file.atEnd());
}

TEST(ReaderFaults, NulInAComponentNameKeepsTheWholeHaltMessage) {
  std::vector<ConstituentEntry> mains(1, ConstituentEntry{"M2  ", 10, 0, 1});
  try {
    // The NUL is appended as a character because a string built from a plain literal would stop at
    // it.
    shallowWaterConstituentsOf(std::string("      A    1     1 M") + '\0' + "2\r\n", mains);
    FAIL() << "no halt";
  } catch (const tide::DataFileDamaged& h) {
    // Both sides are std::string, so the comparison covers the text after the NUL; a message cut
    // there would fail.
    EXPECT_EQ(h.message(), std::string("CONSTITUENT M") + '\0' + "2  NOT FOUND");
  }
}

TEST(FormatFaults, TemplatesAndNumbersAtTheirLimits) {
  EXPECT_NO_THROW(applyTemplate(".##", {123456.0}));
  // The template has no place for integer digits, so 123456 overflows it and the result is marked
  // with a leading "%", whereas 0.25 fits as ".25".
  EXPECT_EQ(applyTemplate(".##", {123456.0})[0], '%');
  EXPECT_EQ(applyTemplate(".##", {0.25}), ".25");
  Session s("");
  Console con(s.machine());
  // LONG_MIN has no positive counterpart in a long, so its digits cannot be had by simply negating
  // it. The sign, 19 digits and the trailing blank make the 21 characters compared.
  writePlainNumber(con, Channel::screen, LONG_MIN);
  EXPECT_EQ(s.row(1).substr(0, 21), "-9223372036854775808 ");
}

// The session's end: whatever ends the body, a status and the back end finished.
TEST(SessionFaults, EveryWayOutGivesItsStatus) {
  {
    Session s("");
    testing::internal::CaptureStderr();
    int status = s.run([](pc::Machine&) -> int { throw std::logic_error("broken"); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "internal error: broken\n");
  }
  {
    Session s("");
    EXPECT_EQ(s.run([](pc::Machine&) -> int { throw pc::Interrupted(SIGTERM); }), 128 + SIGTERM);
  }
  {
    // A signal that arrives just before a normal end still ends the run as a signal.
    Session s("");
    struct sigaction old {};
    // The handlers must be in place before the raise, since the default action of SIGHUP would end
    // the test program itself.
    pc::catchRunSignals(true);
    ::raise(SIGHUP);
    // The body returns 0, yet the noted SIGHUP (1) makes the status 129.
    EXPECT_EQ(s.run([](pc::Machine& m) {
      m.screen().putText("DONE");
      return 0;
    }),
              128 + SIGHUP);
    pc::defaultRunSignals();
    (void)old;
    EXPECT_NE(s.history().find("DONE"), std::string::npos) << "the final screen is written";
  }
}

TEST(PrinterFaults, ReaderGoneIsTheDeviceFault) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  pc::catchRunSignals(true);  // SIGPIPE noted, EPIPE reported by the write
  {
    // The inner block destroys the printer before the default signal actions return and the pipe's
    // writing end is closed.
    pc::Printer printer;
    std::string reason;
    ASSERT_TRUE(printer.open("/dev/fd/" + std::to_string(fds[1]), reason)) << reason;
    try {
      printer.write("line\r\n");
      FAIL() << "the write went through";
    } catch (const pc::RunTimeError& e) {
      EXPECT_EQ(e.number(), pc::kDeviceFault);
    }
    EXPECT_EQ(pc::pendingSignal(), 0) << "the write's own SIGPIPE is not a signal to end on";
  }
  pc::defaultRunSignals();
  ::close(fds[1]);
}

TEST(ReaderFaults, NulInAComponentNameIsShownAsABlankInTheWholeHaltMessage) {
  const std::string fixtures = std::string(SUITE_SOURCE_DIR) + "/tests/helixor/fixtures/minimal/";
  std::string shallow = readFile(fixtures + "TIDE3Y.DAT");
  size_t m2 = shallow.rfind("M2");
  ASSERT_NE(m2, std::string::npos);
  // Overwriting the "2" in place keeps the record's length and columns, so only the name is
  // damaged.
  shallow[m2 + 1] = '\0';
  pc::MemoryDisk disk;
  disk.addDirectory("d");
  disk.addFile("d/TIDE3X.DAT", readFile(fixtures + "TIDE3X.DAT"));
  disk.addFile("d/TIDE3Y.DAT", shallow);
  // The first answer, "d" and Enter, names the directory set up on the memory disk above.
  Session s("d\rn\r50\r\r\rn\r", {1994, 7, 15}, "", &disk);
  EXPECT_EQ(s.run([](pc::Machine& m) { return runHelixor(m, kHelixor); }), pc::kExitDataHalt);
  // The NUL appears as a blank: "M", that blank and the name's two padding blanks, then the blank
  // before NOT, make four blanks after the "M".
  EXPECT_NE(s.history().find("CONSTITUENT M    NOT FOUND"), std::string::npos) << s.history();
}
