// Test support: a whole program session in the scripted back end, in process, with a key
// script, a temporary printer file and a fixed date.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/files.h"
#include "../support/text.h"
#include "platform/machine.h"
#include "platform/run.h"
#include "platform/scripted_backend.h"

namespace testing_support {

class Session {
 public:
  explicit Session(std::string keys, pc::SystemDate today = {1994, 7, 15},
                   std::string printerPath = "", pc::Disk* disk = nullptr)
      : backend_(std::move(keys), history_),
        machine_(backend_, today, printerPath.empty() ? dir_.file("LPT1.PRN") : printerPath, disk) {
  }

  int run(const std::function<int(pc::Machine&)>& body) { return pc::runSession(machine_, body); }

  pc::Machine& machine() { return machine_; }
  const pc::ScreenModel& screen() const { return machine_.screen(); }
  // Row r of the screen as 80 characters.
  std::string row(int r) const { return machine_.screen().rowText(r); }
  // Columns first..last (1-based, inclusive) of row r.
  std::string columns(int r, int first, int last) const {
    return row(r).substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1));
  }
  std::string history() const { return history_.str(); }
  std::string printed() const { return readFile(machine_.printerPath()); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::ostringstream history_;
  pc::ScriptedBackend backend_;
  pc::Machine machine_;
};

}  // namespace testing_support

namespace testing_support {

// The screens of a scripted history: each one is the rows of a screen before it was
// cleared (the last one is the final screen), rows without their trailing blanks.
inline std::vector<std::vector<std::string>> historyScreens(const std::string& history) {
  std::vector<std::vector<std::string>> screens(1);
  for (const std::string& line : splitLines(history)) {
    if (line == "\f") {
      screens.emplace_back();
    } else {
      screens.back().push_back(line);
    }
  }
  return screens;
}

// Row r (1-based) of a history screen, padded with blanks to 80 columns.
inline std::string screenRow(const std::vector<std::string>& screen, int r) {
  std::string row = r <= static_cast<int>(screen.size()) ? screen[r - 1] : "";
  if (row.size() < 80) row.resize(80, ' ');
  return row;
}

}  // namespace testing_support
