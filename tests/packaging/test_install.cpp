// cmake --install into a temporary prefix: every file where it belongs, and a scripted case
// of each program run from the prefix, outside the source and build trees, on the installed
// data, giving what the built program gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "packaging.h"

using packaging_test::kBuild;
using packaging_test::kPrograms;
using packaging_test::kSource;
using packaging_test::run;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

bool isFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An installed prefix, made once for the tests of this file.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new TempDir;
    install_ = new testing_support::CommandResult(
        run("cmake --install " + kBuild + " --prefix " + prefix_->path()));
  }
  static void TearDownTestSuite() {
    delete prefix_;
    delete install_;
  }
  static std::string at(const std::string& relative) { return prefix_->file(relative); }
  static TempDir* prefix_;
  static testing_support::CommandResult* install_;
};
TempDir* Installed::prefix_ = nullptr;
testing_support::CommandResult* Installed::install_ = nullptr;

}  // namespace

TEST_F(Installed, EveryFileInItsPlace) {
  ASSERT_EQ(install_->status, 0) << install_->out;
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    EXPECT_EQ(::access(at(std::string("bin/") + program).c_str(), X_OK), 0);
    EXPECT_TRUE(isFile(at(std::string("share/applications/") + program + ".desktop")));
    // helixor-omit and helixor-plain open helixor's page.
    std::string page = std::string(program) == "orbitron" ? "orbitron" : "helixor";
    EXPECT_EQ(run(std::string("zcat ") + at("share/man/man1/") + program + ".1.gz").out,
              readFile(kBuild + "/man/" + page + ".1"));
  }
  for (const char* file : {"TIDE3X.DAT", "TIDE3Y.DAT", "constituents-library.txt", "cte1973.txt",
                           "README.md", "tide-database.catalogue"})
    EXPECT_EQ(readFile(at(std::string("share/helixor/data/") + file)),
              readFile(kSource + "/data/" + file))
        << file;
  for (const char* file : {"README.md", "copyright", "changelog.gz"})
    EXPECT_TRUE(isFile(at(std::string("share/doc/helixor/") + file))) << file;
  EXPECT_NE(readFile(at("share/doc/helixor/copyright")).find("Cartwright"), std::string::npos);
}

TEST_F(Installed, DesktopEntriesStartTheInstalledProgramsInAWindowOrATerminal) {
  ASSERT_EQ(install_->status, 0) << install_->out;
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    std::string entry = at(std::string("share/applications/") + program + ".desktop");
    std::string text = readFile(entry);
    // In a window of its own where the program has one, otherwise in a terminal.
    const bool window = run(at(std::string("bin/") + program) + " --help").out.find("--window") !=
                        std::string::npos;
    EXPECT_NE(text.find(std::string("\nExec=") + program + (window ? " --window" : "") + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(window ? "\nTerminal=false\n" : "\nTerminal=true\n"), std::string::npos)
        << text;
    if (packaging_test::have("desktop-file-validate")) {
      EXPECT_EQ(run("desktop-file-validate " + entry).out, "");
    }
  }
}

TEST_F(Installed, EachProgramRunsACaseFromThePrefix) {
  ASSERT_EQ(install_->status, 0) << install_->out;
  const std::string data = at("share/helixor/data");
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    TempDir installedRun, builtRun;
    testing_support::CommandResult installed = packaging_test::runCase(
        at(std::string("bin/") + program), program, data, installedRun.path());
    testing_support::CommandResult built =
        packaging_test::runCase(kBuild + "/" + program, program, data, builtRun.path());
    EXPECT_EQ(installed.status, 0) << installed.out;
    EXPECT_EQ(installed.out, built.out);
    if (std::string(program) == "orbitron") {
      // The plot's text needs the PC font: the installed program finds it too.
      EXPECT_EQ(readFile(installedRun.file("plots/plot-001-M2.png")),
                readFile(builtRun.file("plots/plot-001-M2.png")));
      EXPECT_FALSE(readFile(installedRun.file("plots/plot-001-M2.png")).empty());
    } else {
      // The whole table on the printer, down to the last shallow-water constituent.
      std::string printed = readFile(installedRun.file("lpt"));
      EXPECT_NE(printed.find(" 1994/07/15  TO   1994/07/2"), std::string::npos) << printed;
      EXPECT_NE(printed.find(" 3MS8 "), std::string::npos) << printed;
      EXPECT_EQ(printed, readFile(builtRun.file("lpt")));
    }
  }
}

// The window's, the terminal's, the pictures', the plots' and the zones' libraries are in modules
// beside the programs, not in what every run loads; a program without its window module
// says that there is no display to open a window on and ends with status 4.
TEST_F(Installed, ModulesHoldTheLibrariesOnlySomeRunsUse) {
  ASSERT_EQ(install_->status, 0) << install_->out;
  for (const char* module : {"window.so", "terminal.so", "pictures.so", "plots.so", "zones.so"})
    EXPECT_TRUE(isFile(at(std::string("lib/helixor/modules/") + module))) << module;
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const std::string needed =
        run("readelf -d " + at(std::string("bin/") + program) + " | grep NEEDED").out;
    for (const char* library : {"libSDL2", "libX11", "libncurses", "libtinfo", "libpng", "libz.",
                                "libcairo", "libdate-tz"})
      EXPECT_EQ(needed.find(library), std::string::npos) << needed;
  }
  TempDir alone;
  ASSERT_EQ(run("cp " + at("bin/helixor") + " " + alone.path()).status, 0);
  // Alone but for a shared core, which it finds in the prefix.
  testing_support::CommandResult r = testing_support::runCommand(
      "env -u WAYLAND_DISPLAY DISPLAY=:0 LD_LIBRARY_PATH=" + at(SUITE_LIB_DIR) + " " +
      alone.file("helixor") + " --window </dev/null 2>&1 >/dev/null");
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.out.find("helixor: there is no display to open a window on: the window back end "
                       "cannot be used (window.so is not installed"),
            std::string::npos)
      << r.out;
}

// Without --data the installed batch commands read PREFIX/share/helixor/data, the JSON and
// --help name it, and the tables are those of the shipped data.
TEST_F(Installed, BatchCommandsReadTheInstalledDataWithoutData) {
  ASSERT_EQ(install_->status, 0) << install_->out;
  const std::string data = std::filesystem::canonical(at("share/helixor/data")).string();
  const std::string table = " table --from 1994/07/15 --to 1994/07/21 --format json";
  for (const char* program : {"helixor", "helixor-omit", "helixor-plain"}) {
    SCOPED_TRACE(program);
    const std::string latitude = std::string(program) == "helixor" ? " --latitude 50" : "";
    TempDir elsewhere;
    testing_support::CommandResult installed = testing_support::runCommand(
        "cd " + elsewhere.path() + " && " + at(std::string("bin/") + program) + table + latitude);
    ASSERT_EQ(installed.status, 0);
    const nlohmann::json j = nlohmann::json::parse(installed.out);
    EXPECT_EQ(j["data"], data);
    const testing_support::CommandResult built = testing_support::runCommand(
        kBuild + "/" + program + table + latitude + " --data " + kSource + "/data");
    EXPECT_EQ(j["constituents"], nlohmann::json::parse(built.out)["constituents"]);
    const testing_support::CommandResult yearly = testing_support::runCommand(
        "cd " + elsewhere.path() + " && " + at(std::string("bin/") + program) +
        " yearly --from-year 2000 --to-year 2000 --format json" + latitude);
    ASSERT_EQ(yearly.status, 0);
    EXPECT_EQ(nlohmann::json::parse(yearly.out)["data"], data);
    EXPECT_NE(run(at(std::string("bin/") + program) + " table --help")
                  .out.find("default: the programs' data, " + data + "\n"),
              std::string::npos);
  }
}

// The installed guide stands on its own: every file the README links to is installed beside
// it, and its prediction examples run from the prefix on the sample station file installed
// with the data (the README names it under /usr, where the Debian package puts it), giving
// the tide table the README shows.
TEST_F(Installed, TheReadmesLinksAndStationExamplesWorkFromThePrefix) {
  ASSERT_EQ(install_->status, 0) << install_->out;
  const std::string readme = readFile(at("share/doc/helixor/README.md"));
  ASSERT_FALSE(readme.empty());
  static const std::regex link(R"(\]\(([^)#:]+)(#[^)]*)?\))");
  int links = 0;
  for (std::sregex_iterator it(readme.begin(), readme.end(), link), end; it != end; ++it) {
    EXPECT_TRUE(isFile(at("share/doc/helixor/" + (*it)[1].str()))) << (*it)[1];
    ++links;
  }
  EXPECT_GE(links, 3);

  std::vector<std::string> lines;
  std::istringstream in(readme);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  int examples = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    // An example with --catalogue names the user's own files: not installed.
    if (line.rfind("    helixor ", 0) != 0 || line.find(" --station ") == std::string::npos ||
        line.find(" --catalogue ") != std::string::npos)
      continue;
    SCOPED_TRACE(line);
    std::string command = line.substr(4);
    // The installed sample station file, or a station of the installed catalogue by its
    // name or id (no path).
    const std::string station = command.substr(command.find(" --station ") + 11);
    EXPECT_TRUE(station.rfind("/usr/share/helixor/stations/", 0) == 0 ||
                station.substr(0, station.find(' ')).find('.') == std::string::npos)
        << station;
    for (size_t pos = command.find("/usr/"); pos != std::string::npos;
         pos = command.find("/usr/", pos + 1))
      command.replace(pos, 5, prefix_->path() + "/");
    TempDir elsewhere;
    testing_support::CommandResult r =
        testing_support::runCommand("cd " + elsewhere.path() + " && " + at("bin/") + command);
    EXPECT_EQ(r.status, 0) << r.out;
    ++examples;
    // The lines shown after a tide table's command are lines of its output.
    if (command.find(" tide-table ") == std::string::npos) continue;
    int shown = 0;
    for (size_t j = k + 1; j < lines.size() && (lines[j].empty() || lines[j].rfind("    ", 0) == 0);
         ++j) {
      if (lines[j].empty()) continue;
      EXPECT_NE(r.out.find(lines[j].substr(4) + "\n"), std::string::npos) << lines[j];
      ++shown;
    }
    EXPECT_GE(shown, 4);
  }
  EXPECT_GE(examples, 2);
}
