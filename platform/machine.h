// The emulated PC as the programs see it: its devices only. The screen, the keyboard
// (with the call a busy program makes to show its progress), the printer device, the
// system clock's date and the disk. The back end behind screen and keyboard stays hidden;
// only the session that runs the program (run.cpp) finishes it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/disk.h"
#include "platform/printer.h"
#include "platform/screen_model.h"

namespace pc {

struct SystemDate {
  int year = 1970, month = 1, day = 1;
};

// Today's date from the system clock.
SystemDate systemToday();

class Keyboard {
 public:
  Keyboard(Backend& backend, const ScreenModel& screen) : backend_(backend), screen_(screen) {}
  // One key read: the back end sleeps until a key, a signal or a resize comes, so a
  // program waiting for a key uses no CPU. "" when the wait ended without a key, one
  // character, or "\0" and an extended code. A signal that arrived ends the run here
  // (Interrupted is thrown).
  std::string readKey();
  // A program busy computing calls this now and then: the screen as it stands is shown,
  // and a signal that arrived ends the run here (Interrupted is thrown).
  void showProgress();

 private:
  Backend& backend_;
  const ScreenModel& screen_;
};

class Machine {
 public:
  // The disk is the host's file system unless one is given.
  Machine(Backend& backend, SystemDate today, std::string printerPath, Disk* disk = nullptr);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Printer& printer() { return printer_; }
  const std::string& printerPath() const { return printerPath_; }
  SystemDate today() const { return today_; }
  Disk& disk() { return *disk_; }

  // The keyboard's readKey.
  std::string readKey() { return keyboard_.readKey(); }

  // A line for standard error, told once the run is over and the terminal given back, so
  // the dialogue on the screen stays exactly as it was.
  void noteAfterRun(std::string line) { notesAfterRun_.push_back(std::move(line)); }
  const std::vector<std::string>& notesAfterRun() const { return notesAfterRun_; }

 private:
  friend int runSession(Machine& machine, const std::function<int(Machine&)>& body,
                        const std::string& programName);
  Backend& backend_;
  ScreenModel screen_;
  Keyboard keyboard_;
  Printer printer_;
  SystemDate today_;
  std::string printerPath_;
  HostDisk hostDisk_;
  Disk* disk_;
  std::vector<std::string> notesAfterRun_;
};

}  // namespace pc
