// The command line of a batch command: options "--name VALUE" or "--name=VALUE" after the
// subcommand's name, read in order, with "--help" answered where it stands.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lib {

// A bad command line of a batch command, in words (exit status 64).
struct BatchUsageError {
  std::string message;
};

struct BatchOptions {
  std::map<std::string, std::string> values;  // option name ("--from") to its value as given
  bool help = false;                          // "--help" or "-h" came before any fault
};

// Given argc and argv, the index of the first option and the option names the command
// knows, returns the options. "--help" or "-h" ends the reading with help set, so a fault
// before it is told and one after it is not. Throws BatchUsageError for a name not in
// known (the message refusal(name) where refusal is given and says something, otherwise
// "unknown argument 'NAME'"), for a name without its value ("NAME needs a value") and for
// a name given twice ("NAME is given twice"). A value may be empty ("--output=").
// "--output -" means standard output: it is left out of the values, as if not given.
BatchOptions readBatchOptions(int argc, char** argv, int first,
                              const std::vector<std::string>& known,
                              const std::function<std::string(const std::string&)>& refusal = {});

}  // namespace lib
