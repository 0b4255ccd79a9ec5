// The scripted back end's key decoder on any byte stream: every key result is "", one
// character, or a zero byte and an extended code, and the stream is used up.
#include <sstream>

#include "platform/scripted_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ostringstream history;
  pc::ScriptedBackend backend(std::string(reinterpret_cast<const char*>(data), size), history);
  pc::ScreenModel screen;
  size_t keys = 0;
  try {
    for (;;) {
      std::string k = backend.pollKey(screen, 0);
      if (k.size() > 2 || (k.size() == 2 && k[0] != '\0')) __builtin_trap();
      if (++keys > size + 1) __builtin_trap();  // each key takes at least one byte
    }
  } catch (const pc::InputExhausted&) {
  }
  return 0;
}
