// The command line of every program: arguments split at NUL bytes.
#include <cstdio>
#include <vector>

#include "fuzz_support.h"
#include "platform/run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // --help and --version print on standard output (the usage messages on standard
  // error stay: libFuzzer reports there too).
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args{"prog"};
  while (!in.empty() && args.size() < 32) args.emplace_back(fuzzing::takeUntil(in, '\0'));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pc::ProgramInfo infos[] = {
      {.name = "helixor", .summary = "s", .usesPrinter = true, .savesPlots = false},
      {.name = "orbitron", .summary = "s", .usesPrinter = false, .savesPlots = true}};
  for (const pc::ProgramInfo& info : infos) {
    pc::RunOptions options;
    std::optional<int> end =
        pc::parseRunOptions(static_cast<int>(args.size()), argv.data(), info, options);
    if (end && *end != pc::kExitNormal && *end != pc::kExitUsage) __builtin_trap();
    if (!end && options.printerPath.empty()) __builtin_trap();
    if (!end && options.today &&
        (options.today->month < 1 || options.today->month > 12 || options.today->day < 1))
      __builtin_trap();
  }
  return 0;
}
