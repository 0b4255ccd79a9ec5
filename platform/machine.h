// The emulated PC as the programs see it: screen, keyboard, printer device and the
// system date, behind one back end.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/printer.h"
#include "platform/screen_model.h"

namespace pc {

struct SystemDate {
  int year = 1970, month = 1, day = 1;
};

// Today's date from the system clock.
SystemDate systemToday();

class Machine {
 public:
  Machine(Backend& backend, SystemDate today, std::string printerPath);

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }
  Printer& printer() { return printer_; }
  const std::string& printerPath() const { return printerPath_; }
  SystemDate today() const { return today_; }
  Backend& backend() { return backend_; }

  // The next key result; the back end sleeps on its input until a key, a signal or a
  // resize comes ("" for a resize or a key the programs do not know), so a program
  // waiting for a key uses no CPU.
  std::string readKey();

 private:
  Backend& backend_;
  ScreenModel screen_;
  Printer printer_;
  SystemDate today_;
  std::string printerPath_;
};

}  // namespace pc
