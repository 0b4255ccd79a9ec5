// The emulated PC as the programs see it: screen, keyboard, printer device and the
// system date, behind one back end.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

  // One non-blocking key read; when no key is waiting the back end sleeps on its input a
  // few milliseconds, so a program polling in a loop uses no measurable CPU.
  std::string readKey();

  // A line for standard error, told once the run is over and the terminal given back, so
  // the dialogue on the screen stays exactly as it was.
  void noteAfterRun(std::string line) { notesAfterRun_.push_back(std::move(line)); }
  const std::vector<std::string>& notesAfterRun() const { return notesAfterRun_; }

 private:
  Backend& backend_;
  ScreenModel screen_;
  Printer printer_;
  SystemDate today_;
  std::string printerPath_;
  std::vector<std::string> notesAfterRun_;
};

}  // namespace pc
