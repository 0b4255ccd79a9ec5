// Test support for the installed suite: running a command with its standard error, the
// built programs and pages, and the scripted cases run on the installed files.
#pragma once

#include <regex>
#include <set>
#include <string>

#include "../support/e2e.h"
#include "../support/session.h"

namespace packaging_test {

inline const std::string kBuild = SUITE_BINARY_DIR;
inline const std::string kSource = SUITE_SOURCE_DIR;
inline const char* const kPrograms[] = {"helixor", "helixor-omit", "helixor-plain", "orbitron"};

// The command's standard output, with its standard error after it.
inline testing_support::CommandResult run(const std::string& command) {
  return testing_support::runCommand("(" + command + ") 2>&1");
}

inline bool have(const std::string& tool) {
  return testing_support::runCommand("command -v " + tool + " >/dev/null 2>&1 && echo yes").out ==
         "yes\n";
}

// Every long option named in a text ("--printer", "--save-plots", ...).
inline std::set<std::string> longOptions(const std::string& text) {
  std::set<std::string> found;
  static const std::regex option("--[a-z][a-z-]*[a-z]");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
    found.insert(it->str());
  return found;
}

// A whole scripted case of each program: its keys, typed dates with their leading blank.
inline std::string caseKeys(const std::string& program, const std::string& dataDir) {
  if (program == "orbitron") return "2\\r10\\rM2\\r QQ\\r-1\\r";
  std::string latitude = program == "helixor" ? "50\\r" : "";
  return dataDir + "\\ry\\r" + latitude + " 1994/07/15\\r 1994/07/21\\rn\\rn\\r";
}

// Runs the case of `program` (a path) in `dir` with the data in `dataDir`: its screen
// history, the printer file in dir/lpt, the plots in dir/plots.
inline testing_support::CommandResult runCase(const std::string& program, const std::string& name,
                                              const std::string& dataDir, const std::string& dir) {
  std::string options = name == "orbitron" ? " --save-plots plots" : " --printer lpt";
  return testing_support::runCommand("cd " + dir + " && mkdir -p plots && printf '" +
                                     caseKeys(name, dataDir) + "' | " + program +
                                     " --today 1994/07/15" + options);
}

}  // namespace packaging_test
