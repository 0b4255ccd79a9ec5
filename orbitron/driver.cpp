/*
 * Sets up the explorer's state and repeats its passes until a negative scale factor ends them.
 * Each pass computes the elements at 2000.0, asks for the scale and the interval, and hands both
 * to the node plot loop, which works on the same OrbitronState. A pc::RunTimeError raised in a
 * pass becomes an error report and an exit status; other exceptions go through to the caller.
 */
#include "orbitron/driver.h"

#include <cstdio>

#include "helixor/core/constituents/standard_constituents.h"
#include "helixor/core/time/calendar.h"
#include "lib/error_report.h"
#include "lib/progress_message.h"
#include "orbitron/node_plot_loop.h"
#include "orbitron/orbitron_state.h"
#include "pcbridge/ask_number.h"
#include "platform/exit_status.h"
#include "platform/pc_error.h"

using lib::askNumber;
using lib::Channel;
using lib::clearScreen;
using lib::setUpScreen;
using lib::showProgressMessage;
using lib::writeErrorReport;
using lib::writeLine;
using tide::CaseInstants;
using tide::computeMeanElements;
using tide::loadElementPolynomials;
using tide::loadStandardNames;

using tide::kEpoch2000;

namespace orbitron {

namespace {

std::string orbitronTitle(pc::SystemDate today) {
  return std::string(30, ' ') + "ORBITRON" + std::string(25, ' ') +
         tide::dateText({today.year, today.month, today.day});
}

void runPasses(OrbitronState& st) {
  for (;;) {
    pc::whileDoing("computing the astronomical elements", [&] {
      showProgressMessage(st.con);
      // Computed anew in each pass because plotting leaves the record's N at the last longitude
      // drawn.
      st.elements = computeMeanElements(st.polynomials, CaseInstants::at(kEpoch2000));
    });
    clearScreen(st.con);
    writeLine(st.con, Channel::screen, st.titleLine);
    writeLine(st.con, Channel::screen);
    double scaleFactor = askNumber(st.con, "SCALE FACTOR (-1 TO END) = ");
    if (scaleFactor < 0) return;
    // An empty answer reads as 0, so Enter alone takes 2, a unit bar of 200 pixels from column 140
    // to 340.
    if (scaleFactor == 0) scaleFactor = 2;
    writeLine(st.con, Channel::screen);
    double interval = askNumber(st.con, "INTERVAL IN DEGREES FOR LONG. ASC. NODE = ");
    if (interval == 0) interval = 10;
    runNodePlotLoop(st, scaleFactor, interval);
  }
}

}  // namespace

int runOrbitron(pc::Machine& machine, const std::string& savePlotsDir,
                std::vector<std::string>& plotProblems) {
  OrbitronState st(machine);
  st.plots.directory = savePlotsDir;
  st.plots.problems = &plotProblems;
  // Needs the directory set above; it runs outside the try, so a startup failure leaves before the
  // screen is set up.
  preparePlotFiles(st.plots, machine.disk());
  setUpScreen(st.con, false);
  st.polynomials = loadElementPolynomials();
  loadStandardNames(st.table);
  st.titleLine = orbitronTitle(machine.today());
  try {
    runPasses(st);
    return pc::kExitNormal;
  } catch (const pc::RunTimeError& error) {
    writeErrorReport(st.con, error.number(), true);
    machine.noteAfterRun(pc::describeError(error));
    return pc::kExitErrorReport;
  }
}

}  // namespace orbitron
