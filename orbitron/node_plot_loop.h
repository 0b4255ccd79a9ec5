// The working screen of the explorer: the constituent menu, the plot of the chosen node
// vector and the key wait after it, until the user leaves with "QQ".
#pragma once

#include "orbitron/orbitron_state.h"

namespace orbitron {

// scaleFactor and interval as the driver passes them (0 already replaced by 2 and 10).
void runNodePlotLoop(OrbitronState& st, double scaleFactor, double interval);

}  // namespace orbitron
