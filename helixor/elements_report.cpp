/*
 * Lays out the elements of one case as a full text screen and, on request, prints it by reading
 * the screen cells back instead of formatting the values again. The copy therefore has to run
 * while the report still stands on the screen. Angles arrive in radians and become degrees only as
 * they are written.
 */
#include "helixor/elements_report.h"

#include "helixor/core/astro/degrees.h"

using lib::askYesNo;
using lib::Channel;
using lib::clearScreen;
using lib::Console;
using lib::DateInterval;
using lib::formatWithTemplate;
using lib::locateCursor;
using lib::writeLine;
using lib::writeLineEnd;
using lib::writeText;
using tide::elementDegrees;
using tide::ElementsRecord;

namespace helixor {

namespace {

// Ten places before the point: 2451545 fills seven, so three blanks precede it and the points of
// both dates line up.
constexpr const char* kJdTemplate = "     ##########.##";
constexpr const char* kAngleTemplate = "     ####.######";

// The label is written without a line end, so the number continues its line; the final true ends
// it. Every angle label is 44 characters long, padding included, which keeps the numbers in one
// column: a new label needs the same length.
void angleRow(Console& con, const char* label, double radians) {
  writeText(con, Channel::screen, label);
  formatWithTemplate(con, Channel::screen, kAngleTemplate, {elementDegrees(radians)}, true);
}

void jdRow(Console& con, const char* label, double jd) {
  writeText(con, Channel::screen, label);
  formatWithTemplate(con, Channel::screen, kJdTemplate, {jd}, true);
}

}  // namespace

// Counts on the printer channel standing at column 1; from any other column the rows would break
// in the wrong places. A line end added for each row would double the spacing.
void copyElementsReportToPrinter(Console& con) {
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column)
      writeText(con, Channel::printer,
                std::string(1, static_cast<char>(con.machine.screen().screenChar(row, column))));
  writeLineEnd(con, Channel::printer);
  writeLine(con, Channel::printer, "\f");
}

// The lines take rows 1 to 23, empty ones included, and leave the cursor on row 24. Little room
// remains: further lines would run into the question on row 25 or fall outside the copied rows.
void drawElementsReport(Console& con, const std::string& titleLine, const DateInterval& iv,
                        const ElementsRecord& e) {
  clearScreen(con);
  writeLine(con, Channel::screen, titleLine);
  writeLine(con, Channel::screen);
  writeLine(con, Channel::screen, "     " + iv.startDate.text + "   TO   " + iv.endDate.text);
  jdRow(con, "     ELEMENTS EVALUATED AT START  OF INTERVAL, JD", iv.startDate.jd);
  writeLine(con, Channel::screen);
  angleRow(con, "     MEAN LONGITUDE OF MOON           (s)   ", e.s);
  angleRow(con, "     MEAN LONGITUDE OF SUN            (h)   ", e.h);
  angleRow(con, "     MEAN LONGITUDE OF LUNAR PERIGEE  (p)   ", e.p);
  angleRow(con, "     MEAN LONGITUDE OF SOLAR PERIGEE  (p1)  ", e.p1);
  writeLine(con, Channel::screen);
  jdRow(con, "     ELEMENTS EVALUATED AT MIDDLE OF INTERVAL, JD", iv.midJd);
  writeLine(con, Channel::screen);
  angleRow(con, "     LONGITUDE OF NODE OF LUNAR ORBIT (N)   ", e.N);
  angleRow(con, "     OBLIQUITY OF ECLIPTIC            (w)   ", e.w);
  angleRow(con, "     INCLINATION OF LUNAR ORBIT       (i)   ", e.i);
  writeLine(con, Channel::screen);
  angleRow(con, "     OBLIQUITY OF LUNAR ORBIT         (I)   ", e.I);
  angleRow(con, "     RT. ASC. OF INTERSECTION         (NU)  ", e.nu);
  angleRow(con, "     LONG. IN ORBIT OF INTERSECTION   (XI)  ", e.xi);
  angleRow(con, "     CONSTITUENT M1 ARGUMENT TERM     (QU)  ", e.QU);
  angleRow(con, "     CONSTITUENT L2 ARGUMENT TERM     (R)   ", e.R);
  angleRow(con, "     LUNISOLAR   K1 ARGUMENT TERM     (NU') ", e.nuPrime);
  angleRow(con, "     CONSTITUENT K2 ARGUMENT TERM     (NU'')", e.nuDoublePrime);
}

void showElementsReport(Console& con, const std::string& titleLine, const DateInterval& iv,
                        const ElementsRecord& e) {
  drawElementsReport(con, titleLine, iv, e);
  // Row 25 lies just below the 24 rows that are copied, so the question and its answer stay out of
  // the printout.
  locateCursor(con, 25, 10);
  if (askYesNo(con, "     PRINT UPDATED ELEMENTS (Y/N) ?  ", true))
    copyElementsReportToPrinter(con);
}

}  // namespace helixor
