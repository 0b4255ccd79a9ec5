// A machine with no keyboard and no screen shown: its back end is kept inside, so that a
// layer above the platform can run a piece of a program for its printer output alone
// without reaching a back end.
#pragma once

#include <sstream>
#include <string>

#include "platform/machine.h"
#include "platform/scripted_backend.h"

namespace pc {

class HeadlessMachine {
 public:
  // A key read throws InputExhausted: there is no keyboard.
  HeadlessMachine(SystemDate today, std::string printerPath, Disk* disk = nullptr)
      : backend_(std::string(), history_),
        machine_(backend_, today, std::move(printerPath), disk) {}
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  Machine& machine() { return machine_; }

 private:
  std::ostringstream history_;
  ScriptedBackend backend_;
  Machine machine_;
};

}  // namespace pc
