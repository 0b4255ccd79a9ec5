/*
 * Reads a command line into a map from option name to value in one pass from left to right, so the
 * first fault or help request met decides the outcome.
 */
#include "batch/batch_options.h"

#include <algorithm>

namespace lib {

BatchOptions readBatchOptions(int argc, char** argv, int first,
                              const std::vector<std::string>& known,
                              const std::function<std::string(const std::string&)>& refusal) {
  BatchOptions options;
  for (int k = first; k < argc; ++k) {
    std::string arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      break;
    }
    std::string value;
    bool hasValue = false;
    // Split at the first '=' only: "--from=a=b" gives the name "--from" and the value "a=b".
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    if (std::find(known.begin(), known.end(), arg) == known.end()) {
      std::string message = refusal ? refusal(arg) : std::string();
      throw BatchUsageError{message.empty() ? "unknown argument '" + arg + "'" : message};
    }
    if (!hasValue) {
      // The next argument is taken whatever it looks like, so "--output --help" stores "--help" as
      // the value.
      if (k + 1 >= argc) throw BatchUsageError{arg + " needs a value"};
      value = argv[++k];
    }
    if (options.values.count(arg)) throw BatchUsageError{arg + " is given twice"};
    options.values[arg] = value;
  }
  // "--output -" is standard output, as without --output.
  if (auto it = options.values.find("--output"); it != options.values.end() && it->second == "-")
    options.values.erase(it);
  return options;
}

}  // namespace lib
