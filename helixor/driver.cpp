/*
 * Carries the dialogue from start-up to exit status around one HelixorState. Start-up fills the
 * values that hold for the whole run; each pass of the case loop then overwrites the latitude,
 * interval and elements in that same state. Within a case the dates give the instants, the
 * instants give the elements, and the report and the table are built from what the state then
 * holds, so the steps cannot change places.
 */
#include "helixor/driver.h"

#include "batch/data_halt.h"
#include "helixor/arguments_table.h"
#include "helixor/core/astro/lunar_quantities.h"
#include "helixor/core/astro/mean_elements.h"
#include "helixor/elements_report.h"
#include "helixor/helixor_state.h"
#include "lib/error_report.h"
#include "lib/progress_message.h"
#include "pcbridge/ask_number.h"
#include "platform/exit_status.h"
#include "platform/pc_error.h"

using lib::askNumber;
using lib::askText;
using lib::askYesNo;
using lib::Channel;
using lib::channelColumn;
using lib::clearScreen;
using lib::DataHalt;
using lib::enterDateInterval;
using lib::initDateInterval;
using lib::openPrinterChannel;
using lib::setUpScreen;
using lib::showProgressMessage;
using lib::todayDateText;
using lib::writeErrorReport;
using lib::writeLine;
using lib::writeLineEnd;
using tide::CaseInstants;
using tide::computeMeanElements;
using tide::deriveLunarQuantities;
using tide::loadElementPolynomials;

namespace helixor {

namespace {

void writeTitle(HelixorState& st) {
  writeLine(st.con, Channel::screen, st.titleLine);
  writeLine(st.con, Channel::screen);
}

void runCase(HelixorState& st) {
  clearScreen(st.con);
  writeTitle(st);
  // A build that does not ask leaves the latitude at its initial 0.
  if (st.build.asksLatitude) st.latitude = askNumber(st.con, "LATITUDE (N+, S-) = ");
  pc::whileDoing("reading the dates", [&] { enterDateInterval(st.con, st.interval); });
  // Built only after the dates are entered; taken earlier, it would hold the instants of the
  // previous case.
  const CaseInstants when{.startJd = st.interval.startDate.jd, .middleJd = st.interval.midJd};
  pc::whileDoing("computing the astronomical elements", [&] {
    showProgressMessage(st.con);
    st.elements = computeMeanElements(st.polynomials, when);
    // Works on the mean elements just stored and replaces the record with the completed one, so it
    // must come second.
    st.elements = deriveLunarQuantities(st.elements, when);
  });
  pc::whileDoing("showing the elements report",
                 [&] { showElementsReport(st.con, st.titleLine, st.interval, st.elements); });
  pc::whileDoing("computing the arguments table", [&] { buildArgumentsTable(st); });
}

void runCases(HelixorState& st) {
  setUpScreen(st.con, true);
  writeTitle(st);
  // Asked before the loop, so this path and the print answer hold for every case.
  st.dataDirectory = askText(st.con, "ENTER PATH TO DIRECTORY WITH DATA FILES ");
  writeLine(st.con, Channel::screen);
  st.printFlag = askYesNo(st.con, "PRINT RESULTS (Y/N) ?  ");
  for (;;) {
    runCase(st);
    writeLine(st.con, Channel::screen);
    if (!askYesNo(st.con, "DO ANOTHER CASE (Y/N) ?")) break;
  }
}

}  // namespace

// The fixed part is 30 + 7 + 25 = 62 characters; the 11 of " YYYY/MM/DD" bring the line to 73.
std::string helixorTitleLine(pc::SystemDate today) {
  return std::string(30, ' ') + "HELIXOR" + std::string(25, ' ') + todayDateText(today);
}

int runHelixor(pc::Machine& machine, const BuildSettings& build) {
  HelixorState st(machine, build);
  st.interval.endInclusive = build.intervalEndInclusive;
  st.interval.textForm = build.dateTextForm;
  initDateInterval(st.interval, machine.today());
  st.polynomials = loadElementPolynomials();
  st.todayText = todayDateText(machine.today());
  st.titleLine = helixorTitleLine(machine.today());
  openPrinterChannel(st.con);
  try {
    runCases(st);
    // Closed inside the try, so a run-time error raised here still reaches the error report below.
    machine.printer().close();
    return pc::kExitNormal;
  } catch (const pc::RunTimeError& error) {
    writeErrorReport(st.con, error.number(), false);
    machine.noteAfterRun(pc::describeError(error));
    return pc::kExitErrorReport;
  } catch (const DataHalt& halt) {
    // A halt can strike in the middle of a line. At column 20, say, that line is ended first; at
    // column 1 nothing is added, which avoids an empty line.
    if (channelColumn(st.con, Channel::screen) != 1) writeLineEnd(st.con, Channel::screen);
    writeLine(st.con, Channel::screen, halt.message());
    return pc::kExitDataHalt;
  }
}

}  // namespace helixor
