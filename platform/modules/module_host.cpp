// Inside a back end module: the program's functions that hold the run's state (the
// signals) or live once in the program, reached through the host it was created with.
#include "platform/module_interface.h"
#include "platform/scripted_backend.h"
#include "platform/signals.h"

namespace pc {

namespace {
// Set once, when the program creates the module's back end; the program's own table, for
// the life of the process.
const BackendHost* gHost = nullptr;
}  // namespace

void setModuleHost(const BackendHost& host) {
  gHost = &host;
}

void throwIfSignalled() {
  gHost->throwIfSignalled();
}
int pendingSignal() {
  return gHost->pendingSignal();
}
void setSignalWakeFd(int fd) {
  gHost->setSignalWakeFd(fd);
}
std::string screenHistoryText(const ScreenModel& screen) {
  return gHost->screenHistoryText(screen);
}
std::optional<PcFont> loadDefaultPcFont(std::string& error) {
  return gHost->loadDefaultPcFont(error);
}

}  // namespace pc
