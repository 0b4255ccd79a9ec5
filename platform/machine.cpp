#include "platform/machine.h"

#include <ctime>

namespace pc {

SystemDate systemToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return SystemDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

Machine::Machine(Backend& backend, SystemDate today, std::string printerPath)
    : backend_(backend), today_(today), printerPath_(std::move(printerPath)) {
  screen_.setObserver(backend_.observer());
}

std::string Machine::readKey() {
  return backend_.pollKey(screen_, kWaitForKey);
}

}  // namespace pc
