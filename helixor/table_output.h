// The arguments table on the screen and, with the print flag, on the printer: the head,
// one row per constituent as soon as it is computed (with the screen pause), the
// shallow-water heading and the closing form feed.
#pragma once

#include "helixor/helixor_state.h"

namespace helixor {

void writeTableHead(HelixorState& st);
void writeTableRow(HelixorState& st, int k);
void writeShallowWaterHeading(HelixorState& st);
void writeTableEnd(HelixorState& st);

}  // namespace helixor
