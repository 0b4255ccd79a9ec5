/*
 * Repeats menu, plot and key wait until the answer leaves the menu. The geometry is computed once,
 * ahead of the first menu, so a scale factor out of range fails before any menu is shown. The
 * selection k lives across rounds, which lets an empty answer step to the next constituent.
 */
#include "orbitron/node_plot_loop.h"

#include "orbitron/node_menu.h"
#include "orbitron/node_plot.h"
#include "platform/pc_error.h"

using lib::askText;
using lib::waitForKey;

namespace orbitron {

void runNodePlotLoop(OrbitronState& st, double scaleFactor, double interval) {
  const PlotGeometry geometry =
      pc::whileDoing("scaling the plot", [&] { return plotGeometry(scaleFactor); });
  int16_t k = 0;
  for (;;) {
    showNodeMenu(st.con, st.titleLine, st.table);
    const std::string answer = upperCase(askText(st.con, "CONSTITUENT NAME OR NO. = "));
    if (leavesNodeMenu(answer)) return;
    k = pc::whileDoing("reading the constituent number",
                       [&] { return chooseConstituent(answer, st.table, k); });
    // A negative number is refused like one above the last entry.
    if (k > kLastStandardEntry || k < 0) {
      // An empty answer after entry 37 also ends up here; from 0 the next empty answer selects
      // entry 1.
      k = 0;
      continue;
    }
    pc::whileDoing("drawing the node-vector plot",
                   [&] { plotNodeVector(st.con, st.elements, st.table, geometry, interval, k); });
    // Saved before the next round, whose menu clears the screen.
    savePlot(st.plots, st.con.machine.disk(), st.con.machine.screen(), st.table.entry[k].name);
    waitForKey(st.con);
  }
}

}  // namespace orbitron
