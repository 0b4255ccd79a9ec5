/*
 * Names, numbers and writes the picture files of finished plots. preparePlotFiles has to run
 * first: it sets the last number in use and loads the font, without which savePlot does nothing. A
 * failure during preparation throws, while one in savePlot becomes a line in the problem list, so
 * the run goes on.
 */
#include "orbitron/plot_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/pc_error.h"
#include "platform/png_writer.h"

namespace orbitron {

std::string plotFileName(int64_t number, const std::string& constituentName) {
  char counter[32];
  // Three digits are a minimum width: 7 becomes "007" and 1000 stays "1000".
  std::snprintf(counter, sizeof counter, "%03lld", static_cast<long long>(number));
  return std::string("plot-") + counter + "-" +
         (constituentName.empty() ? "none" : constituentName) + ".png";
}

int64_t highestPlotNumber(const std::vector<std::string>& names) {
  int64_t highest = 0;
  for (const std::string& name : names) {
    if (name.rfind("plot-", 0) != 0) continue;
    size_t k = 5;
    int64_t n = 0;
    bool fits = true;
    while (k < name.size() && name[k] >= '0' && name[k] <= '9') {
      // Up to this limit n * 10 + 9 still fits in 64 bits. Beyond it the remaining digits are
      // skipped and the name is not counted.
      if (n > (std::numeric_limits<int64_t>::max() - 9) / 10) fits = false;
      if (fits) n = n * 10 + (name[k] - '0');
      ++k;
    }
    // At least one digit with a dash right after it is required: "plot-12-K1.png" gives 12, while
    // "plot-12.png" and "plot--K1.png" are passed over.
    if (k == 5 || k >= name.size() || name[k] != '-' || !fits) continue;
    if (n > highest) highest = n;
  }
  return highest;
}

void preparePlotFiles(PlotFiles& plots, pc::Disk& disk) {
  if (plots.directory.empty()) return;
  const std::string& dir = plots.directory;
  if (!disk.isDirectory(dir)) {
    if (int err = disk.makeDirectory(dir); err != 0) {
      throw pc::StartupFailure(err == EEXIST
                                   ? "Plots cannot be saved: \"" + dir + "\" is not a directory."
                                   : "Plots cannot be saved: the directory \"" + dir +
                                         "\" cannot be made (" + std::strerror(err) + ").");
    }
  }
  plots.plotCount = highestPlotNumber(disk.list(dir));
  std::string error;
  plots.font = pc::loadDefaultPcFont(error);
  if (!plots.font) throw pc::StartupFailure("Plots cannot be saved: " + error + ".");
}

void savePlot(PlotFiles& plots, pc::Disk& disk, const pc::ScreenModel& screen,
              const std::string& constituentName) {
  if (plots.directory.empty() || !plots.font) return;
  // Counted before the attempt, so a plot that fails uses up its number and the next one tries a
  // different name.
  ++plots.plotCount;
  const std::string path = plots.directory + "/" + plotFileName(plots.plotCount, constituentName);
  std::string bytes, error;
  int err = 0;
  if (pc::encodeScreenPng(screen, *plots.font, bytes, error)) {
    err = disk.writeNewFile(path, bytes);
    if (err == EEXIST) {
      error = path + ": a file of that name is in the way; it is left as it is";
    } else if (err != 0) {
      error = path + ": " + std::strerror(err);
    }
  } else {
    error = path + ": " + error;
    // Not an errno value, just non-zero so that the encoding failure is reported below.
    err = -1;
  }
  if (err != 0 && plots.problems)
    plots.problems->push_back("plot " + std::to_string(plots.plotCount) + " not saved: " + error);
}

}  // namespace orbitron
