// Finished plots saved as pictures: with --save-plots DIR every plot of the graphics
// screen becomes DIR/plot-NNN-NAME.png, numbered from 001 in the run. Files that cannot be
// written are listed for the end of the run; they never stop the dialogue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/pc_font.h"
#include "platform/screen_model.h"

struct PlotFiles {
  std::string directory;  // empty: plots are not saved
  int plotCount = 0;      // plots finished so far, written or not
  std::optional<pc::PcFont> font;
  std::vector<std::string>* problems = nullptr;  // one line per plot that was not written
};

// "plot-007-K1.png"; an empty name is written as "none".
std::string plotFileName(int number, const std::string& constituentName);

// Makes the directory when it does not exist and loads the font. Throws
// pc::StartupFailure with the reason when plots could not be saved at all.
void preparePlotFiles(PlotFiles& plots);

// Counts the plot and writes the screen as its file; a failure is added to the problems.
void savePlot(PlotFiles& plots, const pc::ScreenModel& screen, const std::string& constituentName);
