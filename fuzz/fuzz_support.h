// Shared by the libFuzzer harnesses: the fuzzer's bytes taken apart into pieces, and a
// scripted session whose keys are the fuzzer's, bounded so that no input runs for long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/scripted_backend.h"

namespace fuzzing {

// The bytes up to the next separator (or the end), moved past it.
inline std::string_view takeUntil(std::string_view& data, char separator) {
  size_t end = data.find(separator);
  std::string_view piece = data.substr(0, end);
  data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
  return piece;
}

template <class T>
bool take(std::string_view& data, T& value) {
  if (data.size() < sizeof(T)) return false;
  std::memcpy(&value, data.data(), sizeof(T));
  data.remove_prefix(sizeof(T));
  return true;
}

// Keys from the fuzzer; a busy loop that shows its progress more than a few times ends the
// session as if the keys had run out, so that an endless plot is not a hang of the fuzzer.
class BoundedBackend : public pc::ScriptedBackend {
 public:
  BoundedBackend(std::string keys, std::ostream& history)
      : pc::ScriptedBackend(std::move(keys), history) {}
  void present(const pc::ScreenModel& screen) override {
    if (++presents_ > 8) throw pc::InputExhausted();
    pc::ScriptedBackend::present(screen);
  }
  std::string pollKey(const pc::ScreenModel& screen, int timeoutMs) override {
    // A key wait that sees no key (an empty result) would otherwise be retried for ever.
    if (++polls_ > 100000) throw pc::InputExhausted();
    return pc::ScriptedBackend::pollKey(screen, timeoutMs);
  }

 private:
  int presents_ = 0;
  long polls_ = 0;
};

}  // namespace fuzzing
