// What a piece of a program sends to the printer, caught as text: the piece runs on a
// machine of its own with no keyboard and no screen shown, its printer a temporary file;
// the bytes come back with CR LF line ends made LF.
#pragma once

#include <functional>
#include <string>

#include "platform/machine.h"

namespace lib {

// Runs body on the machine (body opens the printer channel itself) and returns the bytes
// printed. Errors of body pass through; the temporary file is removed in every case.
std::string printedText(pc::SystemDate today, const std::function<void(pc::Machine&)>& body);

}  // namespace lib
