// A whole orbitron session fed fuzzed keys; a plot that would run long ends as if the keys
// had run out. Every run must end in one of the program's own ways.
#include <sstream>
#include <vector>

#include "fuzz_support.h"
#include "orbitron/driver.h"
#include "platform/run.h"

using namespace orbitron;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::ostringstream history;
  fuzzing::BoundedBackend backend(std::string(reinterpret_cast<const char*>(data), size), history);
  pc::MemoryDisk disk;
  pc::Machine machine(backend, {2024, 3, 5}, "/dev/null", &disk);
  std::vector<std::string> problems;
  int status =
      pc::runSession(machine, [&](pc::Machine& m) { return runOrbitron(m, "", problems); });
  if (status != pc::kExitNormal && status != pc::kExitErrorReport && status != pc::kExitInputRanOut)
    __builtin_trap();
  return 0;
}
