// The batch commands' command lines: arguments split at NUL bytes, the first naming the
// program (helixor, helixor-omit, helixor-plain or orbitron), the rest its argv from the
// command on. The option reader must keep to its contract, and each command must end with
// one of its documented statuses, leaving its output complete or absent and nothing else
// behind. Files are written only into a directory of the harness's own.
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/batch_options.h"
#include "fuzz_support.h"
#include "helixor/batch_command.h"
#include "helixor/build_settings.h"
#include "orbitron/batch_command.h"

namespace {

std::string outputDirectory;  // made once, emptied after every run

// The names in a directory.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.emplace_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Points every --output of the command line (as the option reader takes the arguments
// apart) into outputDirectory and every relative --data into the source tree; empty values
// stay, for the commands to refuse. Returns the node range's number of longitudes, or 0.
double confine(std::vector<std::string>& args) {
  const std::string out = outputDirectory + "/out";
  double nodes = 0;
  for (size_t k = 2; k < args.size(); ++k) {
    std::string& arg = args[k];
    if (arg == "--help" || arg == "-h") break;
    std::string name = arg;
    std::string* value = nullptr;
    std::string inlineValue;
    const size_t eq = arg.find('=');
    const bool inlined = arg.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlined) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
      value = &inlineValue;
    } else if (k + 1 < args.size() && name.rfind("--", 0) == 0) {
      value = &args[++k];
    }
    if (!value || value->empty()) continue;
    if (name == "--output") *value = out;
    if (name == "--data" && (*value)[0] != '/') *value = SUITE_SOURCE_DIR "/" + *value;
    if (name == "--node") {
      double from = 0, to = 0, step = 0;
      if (std::sscanf(value->c_str(), "%lf:%lf:%lf", &from, &to, &step) == 3 && step != 0)
        nodes = std::floor((to - from) / step) + 1;
    }
    if (inlined) arg = name + "=" + inlineValue;
  }
  return nodes;
}

int runCommand(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());
  if (program == "orbitron") {
    if (!orbitron::isOrbitronBatchCommand(argv[1])) return -1;
    const int status = orbitron::runOrbitronBatch(argc, argv.data());
    if (status != 0 && status != 4 && status != 64) __builtin_trap();
    return status;
  }
  const helixor::BuildSettings* builds[] = {&helixor::kHelixor, &helixor::kHelixorOmit,
                                            &helixor::kHelixorPlain};
  for (const helixor::BuildSettings* b : builds) {
    if (program != b->programName) continue;
    if (!helixor::isHelixorBatchCommand(argv[1])) return -1;
    const int status = helixor::runHelixorBatch(argc, argv.data(), *b);
    if (status != 0 && status != 1 && status != 2 && status != 4 && status != 64) __builtin_trap();
    return status;
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The commands' output and messages go nowhere; libFuzzer and the sanitizers keep
  // standard error (they write to it by their own handles).
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  if (FILE* null = std::fopen("/dev/null", "w")) stderr = null;
  char dir[] = "/tmp/fuzz-batch-options-XXXXXX";
  if (mkdtemp(dir)) outputDirectory = dir;
  std::atexit([] {
    for (const std::string& name : entriesOf(outputDirectory))
      std::remove((outputDirectory + "/" + name).c_str());
    rmdir(outputDirectory.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (outputDirectory.empty()) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  while (!in.empty() && args.size() < 32) args.emplace_back(fuzzing::takeUntil(in, '\0'));
  if (args.size() < 2) return 0;
  const std::string program = args[0];

  // The option reader alone, with the names of every command.
  {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    const std::vector<std::string> known = {"--from",  "--to",          "--format",   "--output",
                                            "--today", "--data",        "--latitude", "--date",
                                            "--node",  "--constituents"};
    try {
      lib::BatchOptions o =
          lib::readBatchOptions(static_cast<int>(argv.size()), argv.data(), 1, known);
      for (const auto& [name, value] : o.values) {
        bool isKnown = false;
        for (const std::string& k : known) isKnown = isKnown || k == name;
        if (!isKnown) __builtin_trap();
      }
    } catch (const lib::BatchUsageError& e) {
      if (e.message.empty()) __builtin_trap();
    }
  }

  // The commands themselves. What only computes for long is left out: a node range of
  // many longitudes (streamed, with no row limit), the commands whose work grows with
  // the span or the years asked (their refusals have end-to-end tests of their own), and
  // the service, which serves until it is told to stop (its requests have a harness of
  // their own, its command line end-to-end tests).
  const double nodes = confine(args);
  if (nodes > 2000) return 0;
  for (const char* longRunning :
       {"arguments", "yearly", "predict", "extremes", "tide-table", "datums", "analyse", "serve"})
    if (args[1] == longRunning) return 0;
  for (const std::string& a : args)
    if (a.rfind("--intervals", 0) == 0) return 0;
  const int status = runCommand(program, args);
  if (status < 0) return 0;
  const std::vector<std::string> left = entriesOf(outputDirectory);
  for (const std::string& name : left) {
    if (name != "out" || status != 0) __builtin_trap();  // half-written or left behind
    std::remove((outputDirectory + "/" + name).c_str());
  }
  return 0;
}
