#include "helixor/table_output.h"

#include "pcbridge/int16.h"

using lib::Channel;
using lib::channelColumn;
using lib::clearScreen;
using lib::Console;
using lib::formatWithTemplate;
using lib::kLineWidth;
using lib::PreparedTemplate;
using lib::toInt16;
using lib::waitForKey;
using lib::writeLine;
using lib::writeLineEnd;
using lib::writeText;
using tide::argumentSum;
using tide::ConstituentEntry;

namespace helixor {

namespace {

constexpr const char* kOmissionLine = "LATITUDE DEPENDENT SATELLITES OMITTED";

void writeColumnHead(Console& con, Channel ch) {
  for (const char* part : {"     N ", "NAME  ", "V0       ", "U        ", "V0 + U   ", "NODE FCT"})
    writeText(con, ch, part);
  writeLineEnd(con, ch);
}

// The head lines both channels share, from the title to the empty line under the column
// head; the R1/R2 line only where asked for.
void writeHeadLines(HelixorState& st, Channel ch, bool latitudeLine) {
  Console& con = st.con;
  writeLine(con, ch, st.titleLine);
  writeLine(con, ch);
  if (st.build.showsOmissionLine) {
    writeLine(con, ch, kOmissionLine);
    writeLine(con, ch);
  }
  writeLine(con, ch, st.interval.startDate.text + "  TO  " + st.interval.endDate.text);
  writeLine(con, ch);
  if (latitudeLine) {
    formatWithTemplate(con, ch, "  R1 = +#.#####,  ", {st.factors.R1}, false);
    formatWithTemplate(con, ch, "R2 = +#.#####", {st.factors.R2}, true);
    writeLine(con, ch);
  }
  writeColumnHead(con, ch);
  writeLine(con, ch);
}

// The items of a row, formatted once for both channels, and the whole row.
struct RowItems {
  std::string item[6];
  std::string joined;
};

RowItems rowItems(int k, const ConstituentEntry& e) {
  // The row's templates, scanned once for the whole run.
  static const PreparedTemplate number("   ### "), name("\\  \\  "), angle("###.###  "),
      factor("##.####");
  RowItems row{{number.apply({toInt16(k)}), name.apply({e.name}), angle.apply({e.V0}),
                angle.apply({e.u}), angle.apply({argumentSum(e)}), factor.apply({e.f})},
               {}};
  row.joined.reserve(64);
  for (const std::string& item : row.item) row.joined += item;
  return row;
}

void writeRow(Console& con, Channel ch, const RowItems& row) {
  // Items that all fit the line from its start get no line end between them: the same
  // text as one write.
  if (channelColumn(con, ch) == 1 && row.joined.size() <= kLineWidth) {
    writeText(con, ch, row.joined);
  } else {
    for (const std::string& item : row.item) writeText(con, ch, item);
  }
  writeLineEnd(con, ch);
}

}  // namespace

void writeTableHead(HelixorState& st) {
  clearScreen(st.con);
  writeHeadLines(st, Channel::screen, st.build.showsLatitudeFactors);
  if (st.printFlag) writeHeadLines(st, Channel::printer, false);
}

void writeTableRow(HelixorState& st, int k) {
  const RowItems row = rowItems(k, st.table.entry[k]);
  writeRow(st.con, Channel::screen, row);
  if (st.printFlag) writeRow(st.con, Channel::printer, row);
  // Row k stands on screen line k + 8: a pause after each screenful of 22 new lines.
  if (st.build.pausesScreen && !st.printFlag && (k + 8) % 22 == 0) waitForKey(st.con);
}

void writeShallowWaterHeading(HelixorState& st) {
  writeLine(st.con, Channel::screen);
  writeLine(st.con, Channel::screen, "    SHALLOW WATER CONSTITUENTS");
}

void writeTableEnd(HelixorState& st) {
  if (st.printFlag) writeLine(st.con, Channel::printer, "\f");
}

}  // namespace helixor
