// The arguments-table step of a case: latitude factors, table head, the main-constituent
// pass over TIDE3X.DAT, the shallow-water pass over TIDE3Y.DAT and the table end.
#pragma once

#include "helixor/helixor_state.h"

namespace helixor {

void buildArgumentsTable(HelixorState& st);

// Entry numbers skipped before the shallow-water constituents: 2 where the table shows
// their heading (its two lines keep the screen pause in step), else 0.
int shallowNumberGap(const BuildSettings& build);

}  // namespace helixor
