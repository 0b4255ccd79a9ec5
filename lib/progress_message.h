// The progress message a program shows while it computes the elements of a case: a
// cleared screen with "COMPUTING ASTRONOMICAL FACTORS", presented at once.
#pragma once

#include "lib/console.h"

namespace lib {

void showProgressMessage(Console& con);

}  // namespace lib
