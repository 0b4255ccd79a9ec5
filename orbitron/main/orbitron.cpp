// The orbitron executable: the node-factor explorer, with its plots optionally saved.
#include <cstdio>
#include <string>
#include <vector>

#include "orbitron/batch_command.h"
#include "orbitron/driver.h"
#include "platform/run.h"

using orbitron::isOrbitronBatchCommand;
using orbitron::orbitronBatchHelp;
using orbitron::runOrbitron;
using orbitron::runOrbitronBatch;

int main(int argc, char** argv) {
  if (argc > 1 && isOrbitronBatchCommand(argv[1])) return runOrbitronBatch(argc, argv);
  pc::ProgramInfo info{
      .name = "orbitron",
      .summary =
          "Node factors f and nodal corrections u of 37 standard tidal constituents by\n"
          "their formulas, as numbers or plotted over a revolution of the lunar node.\n"
          "Tide predictions, tide tables and harmonic analysis: see helixor --help.",
      .commandsHelp = orbitronBatchHelp(),
      .dialogueSummary =
          "a constituent's node vector f (cos u, sin u) plotted over every longitude\n"
          "of the lunar node, on the PC's graphics screen.\n",
      .usesPrinter = false,
      .savesPlots = true,
      .drawsGraphics = true};
  std::vector<std::string> plotProblems;
  return pc::runProgram(
      argc, argv, info,
      [&](pc::Machine& machine, const pc::RunOptions& o) {
        return runOrbitron(machine, o.savePlotsDir, plotProblems);
      },
      [&](int status) {
        // Told once the terminal is given back, so the dialogue on the screen stays as it
        // was; a run that went to its end without every plot saved says so in its status.
        for (const std::string& problem : plotProblems)
          std::fprintf(stderr, "orbitron: %s\n", problem.c_str());
        return status == pc::kExitNormal && !plotProblems.empty() ? pc::kExitPlotNotSaved : status;
      });
}
