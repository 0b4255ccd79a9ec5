// The last resort of a batch process: an exception that nothing caught (one thrown while
// another unwinds, memory running out in a destructor) would end the process with abort()
// and a core. Instead the process says it in words on standard error, removes its
// registered temporary files (cleanup_signals.h) and ends with status 1.
#pragma once

namespace pc {

// Installs the handler for the rest of the process; `program` ("helixor predict", kept
// in a buffer of its own, cut at 127 bytes) begins the message.
void endUncaughtInWords(const char* program);

}  // namespace pc
