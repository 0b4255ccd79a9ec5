// The node-factor explorer's driver: start-up, the epoch 2000.0, the scale and interval
// questions of each pass, the program-wide error report and the normal end.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"

namespace orbitron {

// Runs the whole program on the machine; returns the exit status (0 normal end, 1 error
// report, 4 when plots cannot be saved at all). With a savePlotsDir every finished plot is
// written there; the plots that could not be written are added to plotProblems. Scripted
// input running out and signals pass through as exceptions.
int runOrbitron(pc::Machine& machine, const std::string& savePlotsDir,
                std::vector<std::string>& plotProblems);

}  // namespace orbitron
