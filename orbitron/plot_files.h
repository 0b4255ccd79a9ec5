// Finished plots saved as pictures: with --save-plots DIR every plot of the graphics
// screen becomes DIR/plot-NNN-NAME.png, NNN counting on from the highest number already in
// DIR. A file is only ever made new: an existing file or link of the name is never
// replaced nor followed. Files that cannot be written are listed for the end of the run;
// they never stop the dialogue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/pc_font.h"
#include "platform/screen_model.h"

namespace orbitron {

struct PlotFiles {
  std::string directory;  // empty: plots are not saved
  int64_t plotCount = 0;  // number of the last plot file, written or not
  std::optional<pc::PcFont> font;
  std::vector<std::string>* problems = nullptr;  // one line per plot that was not written
};

// "plot-007-K1.png"; an empty name is written as "none".
std::string plotFileName(int64_t number, const std::string& constituentName);

// The highest NNN of the "plot-NNN-..." names among these, 0 when there is none.
int64_t highestPlotNumber(const std::vector<std::string>& names);

// Makes the directory when it does not exist, finds where the numbering goes on, and
// loads the font. Throws pc::StartupFailure with the reason when plots could not be
// saved at all.
void preparePlotFiles(PlotFiles& plots, pc::Disk& disk);

// Counts the plot and writes the screen as its new file; a failure is added to the
// problems.
void savePlot(PlotFiles& plots, pc::Disk& disk, const pc::ScreenModel& screen,
              const std::string& constituentName);

}  // namespace orbitron
