#include "orbitron/plot_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pc_error.h"
#include "platform/png_writer.h"

std::string plotFileName(int number, const std::string& constituentName) {
  char counter[16];
  std::snprintf(counter, sizeof counter, "%03d", number);
  return std::string("plot-") + counter + "-" +
         (constituentName.empty() ? "none" : constituentName) + ".png";
}

void preparePlotFiles(PlotFiles& plots) {
  if (plots.directory.empty()) return;
  const std::string& dir = plots.directory;
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    if (errno != ENOENT || ::mkdir(dir.c_str(), 0777) != 0)
      throw pc::StartupFailure("Plots cannot be saved: the directory \"" + dir +
                               "\" cannot be made (" + std::strerror(errno) + ").");
  } else if (!S_ISDIR(info.st_mode)) {
    throw pc::StartupFailure("Plots cannot be saved: \"" + dir + "\" is not a directory.");
  }
  std::string error;
  plots.font = pc::loadDefaultPcFont(error);
  if (!plots.font) throw pc::StartupFailure("Plots cannot be saved: " + error + ".");
}

void savePlot(PlotFiles& plots, const pc::ScreenModel& screen, const std::string& constituentName) {
  if (plots.directory.empty() || !plots.font) return;
  ++plots.plotCount;
  const std::string path = plots.directory + "/" + plotFileName(plots.plotCount, constituentName);
  std::string error;
  if (!pc::writeScreenPng(screen, *plots.font, path, error) && plots.problems)
    plots.problems->push_back("plot " + std::to_string(plots.plotCount) + " not saved: " + error);
}
