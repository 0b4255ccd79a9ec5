// The helixor executable: the argument program with its own build settings.
#include "helixor/batch_command.h"
#include "helixor/driver.h"
#include "platform/run.h"

using helixor::helixorBatchHelp;
using helixor::isHelixorBatchCommand;
using helixor::kHelixor;
using helixor::runHelixor;
using helixor::runHelixorBatch;

// A batch command returns its own status before any Machine is involved; every other command line,
// an empty one included, goes to runProgram.
int main(int argc, char** argv) {
  // The argc test comes first because without arguments argv[1] is a null pointer.
  if (argc > 1 && isHelixorBatchCommand(argv[1])) return runHelixorBatch(argc, argv, kHelixor);
  pc::ProgramInfo info{
      .name = "helixor",
      .summary =
          "Tide predictions, tide tables, high and low waters and datums of a station from\n"
          "its harmonic constants; harmonic analysis of a record of heights; the\n"
          "astronomical arguments V0, u and node factors f of the tidal constituents.",
      .commandsHelp = helixorBatchHelp(kHelixor),
      .dialogueSummary =
          "V0, u, V0 + u and f of every constituent of the data files for a date interval,\n"
          "with the latitude factors R1, R2 of a station latitude asked in each case.\n",
      .haltsOnData = true};
  // HelixorState keeps a reference to the settings, not a copy; kHelixor is a namespace constant
  // and so outlives the run.
  return pc::runProgram(argc, argv, info, [](pc::Machine& machine, const pc::RunOptions&) {
    return runHelixor(machine, kHelixor);
  });
}
