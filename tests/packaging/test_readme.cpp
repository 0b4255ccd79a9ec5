// The README's scripted examples, run as they stand there: the helixor case gives the rows
// the README shows, and the orbitron example saves its plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "packaging.h"

using packaging_test::kBuild;
using packaging_test::kSource;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

std::vector<std::string> readmeLines() {
  std::vector<std::string> lines;
  std::istringstream in(readFile(kSource + "/README.md"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first indented line of the README that begins with `start` (indent removed), and the
// index of the line after it.
std::string exampleLine(const std::vector<std::string>& lines, const std::string& start,
                        size_t& next) {
  for (size_t k = 0; k < lines.size(); ++k)
    if (lines[k].rfind("    " + start, 0) == 0) {
      next = k + 1;
      return lines[k].substr(4);
    }
  return "";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

TEST(Readme, ScriptedHelixorCaseGivesTheRowsShown) {
  const std::vector<std::string> lines = readmeLines();
  size_t next = 0;
  std::string command = exampleLine(lines, "printf 'data\\r", next);
  ASSERT_FALSE(command.empty());
  EXPECT_NE(command.find("\\r 1994/07/15\\r 1994/07/21\\r"), std::string::npos)
      << "real dates, typed with their leading blank: " << command;
  TempDir dir;
  replaceAll(command, "build/", kBuild + "/");
  replaceAll(command, "week.prn", dir.file("week.prn"));
  testing_support::CommandResult r =
      testing_support::runCommand("cd " + kSource + " && " + command);
  ASSERT_EQ(r.status, 0) << r.out;

  // The shown excerpt: the indented block after the line that announces it.
  size_t k = next;
  while (k < lines.size() && lines[k].find("Among the last screens") == std::string::npos) ++k;
  ASSERT_LT(k, lines.size());
  int shown = 0;
  for (k += 2; k < lines.size() && (lines[k].empty() || lines[k].rfind("    ", 0) == 0); ++k) {
    if (lines[k].empty()) continue;
    EXPECT_NE(r.out.find("\n" + lines[k].substr(4) + "\n"), std::string::npos) << lines[k];
    ++shown;
  }
  EXPECT_GE(shown, 4);
  std::string printed = readFile(dir.file("week.prn"));
  EXPECT_NE(printed.find(" 1994/07/15  TO   1994/07/21\r\n"), std::string::npos) << printed;
}

TEST(Readme, OrbitronExampleSavesItsPlot) {
  const std::vector<std::string> lines = readmeLines();
  size_t next = 0;
  std::string command = exampleLine(lines, "mkdir -p plots", next);
  ASSERT_FALSE(command.empty());
  replaceAll(command, "build/", kBuild + "/");
  TempDir dir;
  testing_support::CommandResult r =
      testing_support::runCommand("cd " + dir.path() + " && " + command);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(readFile(dir.file("plots/plot-001-M2.png")).empty());
}

// The quick start's tide tables run as they stand, from the source tree: Brest by its name
// from the shipped catalogue, and from its station file.
TEST(Readme, QuickStartTideTableRuns) {
  const std::vector<std::string> lines = readmeLines();
  int tables = 0;
  for (const std::string& line : lines) {
    if (line.rfind("    build/helixor tide-table --station ", 0) != 0) continue;
    std::string command = line.substr(4);
    SCOPED_TRACE(command);
    const std::string month = command.substr(command.find("--month ") + 8, 7);
    replaceAll(command, "build/", kBuild + "/");
    testing_support::CommandResult r =
        testing_support::runCommand("cd " + kSource + " && " + command);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Tide table: Brest\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n" + month + "-31 "), std::string::npos) << r.out;
    ++tables;
  }
  EXPECT_EQ(tables, 2);
}

namespace {

// The Debian packages a set-up script installs: its packages=(...) list.
std::vector<std::string> packagesOf(const std::string& script) {
  const std::string text = readFile(kSource + "/.ci/" + script);
  std::vector<std::string> names;
  const size_t open = text.find("packages=(");
  if (open == std::string::npos) return names;
  std::istringstream list(text.substr(open + 10, text.find(')', open) - open - 10));
  for (std::string name; list >> name;) names.push_back(name);
  return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The README's set-up installs what a user needs to build and run the suite, and no more;
// the tests' tools come with the test command, which installs both. Every package named is
// one that Debian has.
TEST(Readme, SetUpSplitsTheBuildsPackagesFromTheTestsTools) {
  const std::vector<std::string> build = packagesOf("install-deps");
  const std::vector<std::string> tests = packagesOf("install-test-deps");
  for (const char* needed : {"g++", "cmake", "libncurses-dev", "pybind11-dev", "tzdata",
                             "console-setup-linux", "dpkg-dev"})
    EXPECT_TRUE(contains(build, needed)) << needed;
  for (const char* tool : {"libgtest-dev", "python3-pytest", "tmux", "lintian", "xvfb",
                           "clang-format", "libbenchmark-dev"}) {
    EXPECT_FALSE(contains(build, tool)) << tool << " is a tool of the tests";
    EXPECT_TRUE(contains(tests, tool)) << tool;
  }
  const std::string run = readFile(kSource + "/.ci/run");
  EXPECT_NE(run.find("\nbash .ci/install-deps\n"), std::string::npos);
  EXPECT_NE(run.find("\nbash .ci/install-test-deps\n"), std::string::npos);
  // Without the tests' tools the build is configured without its tests.
  const std::vector<std::string> lines = readmeLines();
  size_t next = 0;
  const std::string setUp = exampleLine(lines, "bash .ci/install-deps && ", next);
  EXPECT_NE(setUp.find("cmake -S . -B build -DBUILD_TESTING=OFF"), std::string::npos) << setUp;
  if (!packaging_test::have("apt-cache")) return;
  std::string all;
  for (const std::vector<std::string>* names : {&build, &tests})
    for (const std::string& name : *names) all += " " + name;
  EXPECT_EQ(packaging_test::run("apt-cache show --no-all-versions" + all + " >/dev/null").status, 0)
      << all;
}
