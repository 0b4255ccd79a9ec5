#include "orbitron/node_plot.h"

#include <cmath>

#include "helixor/core/astro/angles.h"
#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/nodal/detail/node_sweep.h"
#include "pcbridge/int16.h"

using lib::Channel;
using lib::Console;
using lib::formatWithTemplate;
using lib::locateCursor;
using lib::toInt16;
using tide::computeStandardFactorsAtNode;
using tide::ElementsRecord;
using tide::NodeFactor;
using tide::NodeSweep;
using tide::StandardConstituentTable;

using tide::kEpoch2000;

namespace orbitron {

PlotGeometry plotGeometry(double scaleFactor) {
  PlotGeometry g;
  g.pixelScale = toInt16(100 * scaleFactor);
  g.x0 = toInt16(240 - g.pixelScale / 2.0);
  return g;
}

namespace {

// The geometry in doubles, as the pixel formula converts it.
struct PlotFrame {
  double x0, y0, pixelScale;
};

PlotFrame plotFrame(const PlotGeometry& g) {
  return PlotFrame{static_cast<double>(g.x0), static_cast<double>(g.y0),
                   static_cast<double>(g.pixelScale)};
}

[[gnu::always_inline]] inline bool pixelOf(const PlotFrame& g, double f, double u, int& x, int& y) {
  const float px = static_cast<float>(g.x0 + g.pixelScale * f * std::cos(u));
  const float py = static_cast<float>(g.y0 + g.pixelScale * f * std::sin(u));
  const float rx = std::nearbyint(px), ry = std::nearbyint(py);
  // Written so that a NaN coordinate is outside too.
  if (!(rx >= 0 && rx < pc::ScreenModel::kPixelWidth && ry >= 0 &&
        ry < pc::ScreenModel::kPixelHeight))
    return false;
  x = static_cast<int>(rx);
  y = static_cast<int>(ry);
  return true;
}

}  // namespace

bool nodeVectorPixel(const PlotGeometry& g, double f, double u, int& x, int& y) {
  return pixelOf(plotFrame(g), f, u, x, y);
}

namespace {

void writeHeader(Console& con, int16_t k, const std::string& name) {
  locateCursor(con, 10, 1);
  formatWithTemplate(con, Channel::screen, "CONSTITUENT NO: ##", {k}, false);
  formatWithTemplate(con, Channel::screen, ", \\    \\                ", {name}, true);
}

}  // namespace

int64_t plotNodeVector(Console& con, ElementsRecord& e, StandardConstituentTable& table,
                       const PlotGeometry& g, double interval, int16_t k) {
  pc::ScreenModel& screen = con.machine.screen();
  screen.setGraphicsMode();
  screen.drawLine(g.x0, g.y0, g.x0 + g.pixelScale, g.y0, screen.foreground());
  writeHeader(con, k, table.entry[k].name);

  const double bound = 360 - interval, step = interval;
  int64_t plotted = 0;  // 2^31 points are within reach of a tiny interval
  // The longitude advances by repeated addition of the step, never from a count.
  double last = 0;
  // Only what the drawn constituent's f and u need; entry 0 is never computed.
  const NodeSweep sweep(k == 0 ? 1 : k, e, kEpoch2000);
  const PlotFrame frame = plotFrame(g);
  // Neighbouring longitudes mostly fall on one pixel: the pixel set last is not set again
  // (forgotten at each progress call, which may let the screen be drawn).
  int lastX = -1, lastY = -1;
  for (double longitude = 0; step >= 0 ? longitude <= bound : longitude >= bound;
       longitude += step) {
    const NodeFactor v =
        k == 0 ? NodeFactor{table.entry[0].f, table.entry[0].u} : sweep.at(e, longitude);
    last = longitude;
    int x, y;
    if (pixelOf(frame, v.f, v.u, x, y) && (x != lastX || y != lastY)) {
      screen.setPixel(x, y, screen.foreground());
      lastX = x;
      lastY = y;
    }
    // A tiny interval makes a very long loop (or an endless one, once the addition no
    // longer changes the longitude): show the progress and let Ctrl-C through.
    if (++plotted % 4096 == 0) {
      con.machine.keyboard().showProgress();
      lastX = -1;
    }
  }
  // The record and the whole table as of the last longitude plotted.
  if (plotted > 0) computeStandardFactorsAtNode(table, e, last, kEpoch2000);
  return plotted;
}

}  // namespace orbitron
