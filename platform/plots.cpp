/*
 * Checks a plot request, has the plots module render it into memory, and writes the bytes out as a
 * file. Both public draw functions go through drawPlot and differ only in the plot type, the
 * function type and the symbol looked up. The cheap checks of name, size and output path come
 * before the module is opened.
 */
#include "platform/plots.h"

#include "platform/module_interface.h"
#include "platform/modules.h"
#include "platform/output_file.h"

namespace pc {

namespace {

// Only s is folded to lower case, and only A to Z, so end must be given in lower case: "TIDE.SVG"
// matches ".svg".
bool endsWith(const std::string& s, const std::string& end) {
  if (s.size() < end.size()) return false;
  for (size_t k = 0; k < end.size(); ++k) {
    char c = s[s.size() - end.size() + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[k]) return false;
  }
  return true;
}

// Render must be the exact function type behind symbol, because the cast below is not checked by
// the compiler.
template <typename Plot, typename Render>
bool drawPlot(const Plot& plot, const std::string& path, const char* symbol, std::string& reason,
              PlotLayout* layout) {
  const bool svg = endsWith(path, ".svg");
  if (!isPlotFileName(path)) {
    reason = "cannot write " + path + ": a plot is a .png or a .svg file, named by its extension";
    return false;
  }
  if (plot.width < 200 || plot.height < 150 || plot.width > 20000 || plot.height > 20000) {
    reason = "cannot draw " + path + ": a plot is 200 x 150 to 20000 x 20000 pixels, not " +
             std::to_string(plot.width) + " x " + std::to_string(plot.height);
    return false;
  }
  if (!checkOutputPath(path, {}, reason)) return false;
  std::string error;
  auto render = reinterpret_cast<Render>(moduleSymbol(kPlotsModule, symbol, error));
  if (!render) {
    reason = "cannot draw " + path + ": plots cannot be drawn: " + error;
    return false;
  }
  std::string bytes;
  PlotLayout where;
  if (!render(plot, svg, bytes, where, error)) {
    reason = "cannot draw " + path + ": " + error;
    return false;
  }
  if (!writeOutputFile(path, bytes, {}, reason)) return false;
  // Copied only after the file is written, so a failed call leaves the caller's layout untouched.
  if (layout) *layout = where;
  return true;
}

}  // namespace

bool isPlotFileName(const std::string& path) {
  return endsWith(path, ".svg") || endsWith(path, ".png");
}

bool drawCurve(const CurvePlot& plot, const std::string& path, std::string& reason,
               PlotLayout* layout) {
  return drawPlot<CurvePlot, RenderCurveFunction>(plot, path, kRenderCurveSymbol, reason, layout);
}

bool drawAmplitudes(const AmplitudePlot& plot, const std::string& path, std::string& reason,
                    PlotLayout* layout) {
  return drawPlot<AmplitudePlot, RenderAmplitudesFunction>(plot, path, kRenderAmplitudesSymbol,
                                                           reason, layout);
}

}  // namespace pc
