// A numeric answer of the dialogue, read as the PC's BASIC read a typed number: blanks, one
// number, blanks; an empty answer is 0; anything else is refused with "Redo from start".
#pragma once

#include <string_view>

#include "lib/console.h"

namespace lib {

double askNumber(Console& con, std::string_view prompt);

}  // namespace lib
