/*
 * Builds a case's table in the state and writes each row through a callback as its record is read,
 * so the printed order is the file order. The main pass returns its last entry number, from which
 * the shallow-water pass goes on.
 */
#include "helixor/arguments_table.h"

#include "batch/core_errors.h"
#include "batch/pc_data_files.h"
#include "helixor/core/constituents/main_constituents.h"
#include "helixor/core/constituents/shallow_water.h"
#include "helixor/table_output.h"
#include "pcbridge/pc_table.h"

using tide::latitudeFactors;
using tide::Nodal;
using tide::readMainConstituentRecords;
using tide::readShallowWaterRecords;

namespace helixor {

namespace {

int readMainConstituents(HelixorState& st) {
  lib::PcDataFile file(st.con.machine.disk(), st.dataDirectory, "TIDE3X.DAT");
  return readMainConstituentRecords(
      file, st.table, st.elements, st.factors, st.build.satellites,
      [&](int k) { writeTableRow(st, k); }, lib::kPcTableLimits);
}

void readShallowWaterConstituents(HelixorState& st, int last) {
  // The heading goes out before TIDE3Y.DAT is opened, so it is already written if the opening
  // fails.
  if (st.build.showsShallowHeading) writeShallowWaterHeading(st);
  last += shallowNumberGap(st.build);
  lib::PcDataFile file(st.con.machine.disk(), st.dataDirectory, "TIDE3Y.DAT");
  readShallowWaterRecords(
      file, st.table, last, [&](int k) { writeTableRow(st, k); }, lib::kPcTableLimits);
}

}  // namespace

int shallowNumberGap(const BuildSettings& build) {
  return batch::caseBuildOf(build.satellites).shallowNumberGap;
}

void buildArgumentsTable(HelixorState& st) {
  // Each case sees only what it computes itself: nothing of an earlier case's table.
  st.table.clear();
  lib::inPcTerms([&] {
    lib::inPcTable([&] {
      // The factors must be in the state before the main pass, which receives them; a treatment
      // other than satellites does not use st.latitude here.
      if (st.build.satellites == Nodal::satellites) st.factors = latitudeFactors(st.latitude);
      writeTableHead(st);
      int last = readMainConstituents(st);
      readShallowWaterConstituents(st, last);
    });
  });
  writeTableEnd(st);
}

}  // namespace helixor
