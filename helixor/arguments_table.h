// The arguments-table step of a case: latitude factors, table head, the main-constituent
// pass over TIDE3X.DAT, the shallow-water pass over TIDE3Y.DAT and the table end.
#pragma once

#include "helixor/helixor_state.h"

void buildArgumentsTable(HelixorState& st);
