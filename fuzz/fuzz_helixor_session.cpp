// A whole helixor session fed fuzzed keys, in one of the three builds (the first byte),
// with data files on an in-memory disk at "d" and the printer at /dev/null. Every run must
// end in one of the program's own ways.
#include <fstream>
#include <sstream>

#include "fuzz_support.h"
#include "helixor/build_settings.h"
#include "helixor/driver.h"
#include "platform/run.h"

using namespace helixor;

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

pc::MemoryDisk* gDisk = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The fixtures are read once, from the source tree's test data.
  static pc::MemoryDisk disk;
  const std::string fixtures = SUITE_SOURCE_DIR "/tests/helixor/fixtures/";
  disk.addDirectory("d");
  disk.addFile("d/TIDE3X.DAT", fileText(fixtures + "minimal/TIDE3X.DAT"));
  disk.addFile("d/TIDE3Y.DAT", fileText(fixtures + "minimal/TIDE3Y.DAT"));
  disk.addDirectory("r");
  disk.addFile("r/tide3x.dat", fileText(fixtures + "rules/TIDE3X.DAT"));
  disk.addFile("r/TIDE3Y.DAT", fileText(fixtures + "rules/TIDE3Y.DAT"));
  gDisk = &disk;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const BuildSettings* builds[] = {&kHelixor, &kHelixorOmit, &kHelixorPlain};
  const BuildSettings& build = *builds[data[0] % 3];
  std::ostringstream history;
  fuzzing::BoundedBackend backend(std::string(reinterpret_cast<const char*>(data) + 1, size - 1),
                                  history);
  pc::Machine machine(backend, {1994, 7, 15}, "/dev/null", gDisk);
  int status = pc::runSession(machine, [&](pc::Machine& m) { return runHelixor(m, build); });
  if (status != pc::kExitNormal && status != pc::kExitErrorReport && status != pc::kExitDataHalt &&
      status != pc::kExitInputRanOut)
    __builtin_trap();
  return 0;
}
