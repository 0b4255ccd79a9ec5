/*
 * Ties the screen model to the back end, which gets it at each key wait and progress display, with
 * a signal check before and after the call.
 */
#include "platform/machine.h"

#include <ctime>

#include "platform/signals.h"

namespace pc {

SystemDate systemToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return SystemDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string Keyboard::readKey() {
  throwIfSignalled();
  // The signal may arrive during this wait, hence the second check before the key is returned.
  std::string key = backend_.pollKey(screen_, Backend::kWaitForKey);
  throwIfSignalled();
  return key;
}

void Keyboard::showProgress() {
  throwIfSignalled();
  backend_.present(screen_);
  throwIfSignalled();
}

Machine::Machine(Backend& backend, SystemDate today, std::string printerPath, Disk* disk)
    : backend_(backend),
      keyboard_(backend, screen_),
      today_(today),
      printerPath_(std::move(printerPath)),
      disk_(disk ? disk : &hostDisk_) {
  screen_.setObserver(backend_.observer());
}

}  // namespace pc
