// The man pages: clean for groff, and naming exactly the options and exit statuses that the
// programs' --help gives; --help itself fits the terminal and --version shows the version.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "packaging.h"

using packaging_test::kBuild;
using packaging_test::run;

namespace {

struct Page {
  std::string file;
  std::vector<std::string> programs;
};

const Page kPages[] = {{"helixor.1", {"helixor", "helixor-omit", "helixor-plain"}},
                       {"orbitron.1", {"orbitron"}}};

std::string rendered(const std::string& page) {
  return run("groff -man -Tutf8 -P-cbou " + kBuild + "/man/" + page).out;
}

std::string help(const std::string& program) {
  return run(kBuild + "/" + program + " --help").out;
}

// The help of the program and of every subcommand it points to ("See 'helixor table --help'").
std::string helpWithSubcommands(const std::string& program) {
  const std::string text = help(program);
  const std::regex pointer("'" + program + " ([a-z]+) --help'");
  std::string all = text;
  for (std::sregex_iterator it(text.begin(), text.end(), pointer), end; it != end; ++it)
    all += run(kBuild + "/" + program + " " + (*it)[1].str() + " --help").out;
  return all;
}

// The text between two section headings of a rendered page.
std::string section(const std::string& text, const std::string& from, const std::string& to) {
  size_t a = text.find("\n" + from + "\n"), b = text.find("\n" + to + "\n");
  if (a == std::string::npos || b == std::string::npos || b < a) return "";
  return text.substr(a, b - a);
}

// The exit statuses a text lists, each at the start of an indented line ("  64", "128+n").
std::set<std::string> exitStatuses(const std::string& text) {
  std::set<std::string> found;
  static const std::regex status("^ +(128\\+n|[0-9]+) ");
  std::istringstream lines(text);
  std::smatch m;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, m, status)) found.insert(m[1]);
  return found;
}

}  // namespace

TEST(ManPages, GroffFindsNothingToWarnAbout) {
  if (!packaging_test::have("groff")) GTEST_SKIP() << "groff is not installed";
  for (const Page& page : kPages) {
    testing_support::CommandResult r =
        run("groff -man -Tutf8 -ww -z " + kBuild + "/man/" + page.file);
    EXPECT_EQ(r.status, 0) << page.file;
    EXPECT_EQ(r.out, "") << page.file;
  }
}

// The pages' NAME lines (what whatis and apropos show) and helixor's description lead with
// what the suite does for a user: predictions, tide tables, analysis.
TEST(ManPages, NameLinesLeadWithTheTideWork) {
  if (!packaging_test::have("groff")) GTEST_SKIP() << "groff is not installed";
  // A section's text with every run of blanks and line ends as one blank.
  const auto words = [](const std::string& page, const std::string& from, const std::string& to) {
    return std::regex_replace(section(rendered(page), from, to), std::regex("\\s+"), " ");
  };
  const std::string name = words("helixor.1", "NAME", "SYNOPSIS");
  EXPECT_NE(name.find("tide predictions, tide tables and harmonic analysis"), std::string::npos)
      << name;
  const std::string description = words("helixor.1", "DESCRIPTION", "THE DIALOGUE");
  EXPECT_LT(description.find("predicts the tide"), description.find("PC console program"))
      << description;
  const std::string orbitron = words("orbitron.1", "NAME", "SYNOPSIS");
  EXPECT_NE(orbitron.find("as numbers"), std::string::npos) << orbitron;
}

TEST(ManPages, OptionsAndExitStatusesAreThoseOfHelp) {
  if (!packaging_test::have("groff")) GTEST_SKIP() << "groff is not installed";
  for (const Page& page : kPages) {
    SCOPED_TRACE(page.file);
    const std::string text = rendered(page.file);
    ASSERT_NE(text.find("EXIT STATUS"), std::string::npos) << text;
    std::set<std::string> helpOptions, helpStatuses;
    for (const std::string& program : page.programs) {
      const std::string h = help(program);
      helpOptions.merge(packaging_test::longOptions(helpWithSubcommands(program)));
      helpStatuses.merge(exitStatuses(h.substr(h.find("Exit status"))));
    }
    EXPECT_EQ(packaging_test::longOptions(text), helpOptions);
    EXPECT_EQ(exitStatuses(section(text, "EXIT STATUS", "ERRORS")), helpStatuses);
  }
}

TEST(ManPages, HelpLinesFitAndVersionIsTheProjects) {
  for (const char* program : packaging_test::kPrograms) {
    SCOPED_TRACE(program);
    std::istringstream lines(helpWithSubcommands(program));
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    EXPECT_EQ(run(kBuild + "/" + program + " --version").out,
              std::string(program) + " " + SUITE_VERSION + "\n");
  }
  EXPECT_NE(help("orbitron").find("80 x 30"), std::string::npos);
  EXPECT_EQ(help("orbitron").find("data halt"), std::string::npos);
  EXPECT_NE(help("helixor").find("data halt"), std::string::npos);
}
