#include "orbitron/node_plot.h"

#include <cmath>

#include "lib/int16.h"
#include "lib/trigfnct.h"
#include "orbitron/epoch.h"

PlotGeometry plotGeometry(double scaleFactor) {
  PlotGeometry g;
  g.pixelScale = toInt16(100 * scaleFactor);
  g.x0 = toInt16(240 - g.pixelScale / 2.0);
  return g;
}

bool nodeVectorPixel(const PlotGeometry& g, double f, double u, int& x, int& y) {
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

namespace {

void writeHeader(Console& con, int16_t k, const std::string& name) {
  moveCursor(con, 10, 1);
  formatWithTemplate(con, Channel::screen, "CONSTITUENT NO: ##", {k}, false);
  formatWithTemplate(con, Channel::screen, ", \\    \\                ", {name}, true);
}

}  // namespace

int64_t plotNodeVector(Console& con, ElementsRecord& e, StandardConstituentTable& table,
                       const PlotGeometry& g, double interval, int16_t k) {
  pc::ScreenModel& screen = con.pc.screen();
  screen.setGraphicsMode();
  screen.drawLine(g.x0, g.y0, g.x0 + g.pixelScale, g.y0, screen.foreground());
  writeHeader(con, k, table.entry[k].name);

  const double bound = 360 - interval, step = interval;
  int64_t plotted = 0;  // 2^31 points are within reach of a tiny interval
  // The longitude advances by repeated addition of the step, never from a count.
  for (double longitude = 0; step >= 0 ? longitude <= bound : longitude >= bound;
       longitude += step) {
    computeStandardFactorsAtNode(table, e, longitude, kEpoch2000);
    int x, y;
    if (nodeVectorPixel(g, table.entry[k].f, table.entry[k].u, x, y))
      screen.setPixel(x, y, screen.foreground());
    // A tiny interval makes a very long loop (or an endless one, once the addition no
    // longer changes the longitude): show the progress and let Ctrl-C through.
    if (++plotted % 4096 == 0) con.pc.keyboard().showProgress();
  }
  return plotted;
}
