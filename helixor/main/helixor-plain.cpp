// The helixor-plain executable: the argument program with its own build settings.
#include "helixor/batch_command.h"
#include "helixor/driver.h"
#include "platform/run.h"

using helixor::helixorBatchHelp;
using helixor::isHelixorBatchCommand;
using helixor::kHelixorPlain;
using helixor::runHelixor;
using helixor::runHelixorBatch;

int main(int argc, char** argv) {
  // argc > 1 must be tested first, because argv[1] is a null pointer when the program is started
  // without arguments. The settings constant given here, to the help and to runHelixor has to be
  // the same one, or batch and dialogue runs would differ.
  if (argc > 1 && isHelixorBatchCommand(argv[1])) return runHelixorBatch(argc, argv, kHelixorPlain);
  pc::ProgramInfo info{
      .name = "helixor-plain",
      .summary =
          "Astronomical arguments V0, u and node factors f of the tidal constituents,\n"
          "with the fixed latitude factors of latitude 50 degrees.",
      .haltsOnData = true,
      .moreHelp = helixorBatchHelp(kHelixorPlain)};
  return pc::runProgram(argc, argv, info, [](pc::Machine& machine, const pc::RunOptions&) {
    return runHelixor(machine, kHelixorPlain);
  });
}
